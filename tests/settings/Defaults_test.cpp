// Every factory default against its bytes as the record layouts list them, written out by hand.

#include "ExpectedBytes.h"

#include "common/ProgramState.h"
#include "platform/Registry.h"
#include "settings/CreateSetup.h"
#include "settings/StructSetup.h"

#include <QtCore/QBuffer>

#include <vector>

namespace {

// clang-format off
#define MASK_CELLS_0_43 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0
// MASK_302 fills the two eight-byte mask fields at offsets 105 and 113 of the 302 and 304 memory
// records.
#define MASK_302 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0
// 12.4, 12.4, 12.2, then 12.0 eight times, then 12.2 as IEEE singles.
#define VOLTS_12V \
    0x66, 0x66, 0x46, 0x41,  0x66, 0x66, 0x46, 0x41,  0x33, 0x33, 0x43, 0x41, \
    0, 0, 0x40, 0x41,  0, 0, 0x40, 0x41,  0, 0, 0x40, 0x41,  0, 0, 0x40, 0x41, \
    0, 0, 0x40, 0x41,  0, 0, 0x40, 0x41,  0, 0, 0x40, 0x41,  0, 0, 0x40, 0x41, \
    0x33, 0x33, 0x43, 0x41
// 124, 124, 122, then 120 eight times, then 122 as 16-bit codes.
#define CODES_12V 124, 0, 124, 0, 122, 0, 120, 0, 120, 0, 120, 0, 120, 0, 120, 0, 120, 0, 120, 0, 120, 0, 122, 0
// clang-format on

template <typename Record>
QByteArray bytesOf(const Record& r)
{
    // Copies the whole object, sizeof(Record) bytes including any padding, so the expected layouts
    // describe the struct's full memory image.
    return rawBytes(&r, int(sizeof(Record)));
}

// Builds the 48-byte record shared by every 101 and 102 variant; the arguments land at offsets 10,
// 11 and 37 (index 13 of the block at 24), e.g. KCV-15 passes 12, 2 and 3.
QByteArray vgaDefault(int fwMajorPlus10, int fwMinor, int recordingMode)
{
    return expectedBytes(
        48,
        {{0, {3, 1, 1, 1, 2, 3, 1, 1, 2, 2, fwMajorPlus10, fwMinor, 79}},
         {16, {0, 0, 0x80, 0x3F}},
         {24, {1, 1, 2, 1, 1, 0, 0xDB, 0x07, 1, 1, 0, 0, 4, recordingMode, 0, 0, 3, 0, 1, 2, 2, 2, 1, 0}}});
}

// The strings go into fixed text fields of the 155-byte 203 record; those at 102 and 138 are the
// client and hotspot passwords the Wi-Fi test below overwrites.
QByteArray default203()
{
    QByteArray b =
        expectedBytes(155, {{0, {1, 2, 0, 76, 1, 2, 2, 0, 2, 0, 0, 3, 0, 1, 30, 40, 30, 1}},
                            {18, {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
                            {40, {MASK_CELLS_0_43}},
                            {48, {1, 0}},
                            {119, {0, 1}}});
    putText(b, 85, "KCV-110_000000");
    putText(b, 102, "7391048265");
    putText(b, 121, "KCV110SPW");
    putText(b, 138, "5938412076");
    return b;
}

// Same four strings as 203, each field 9 bytes earlier: 76 against 85, 93 against 102, 112 against
// 121, 129 against 138.
QByteArray default206()
{
    QByteArray b = expectedBytes(146, {{0, {1, 5, 0, 76, 1, 2, 2, 1, 1, 0, 0, 1, 0, 1, 30, 40, 30, 0}},
                                       {18, {25, 0, 0xDC, 0x07, 1, 1, 0, 0, 0, 1, 0, 0, 0}},
                                       {31, {MASK_CELLS_0_43}},
                                       {110, {0, 1}}});
    putText(b, 76, "KCV-260_000000");
    putText(b, 93, "7391048265");
    putText(b, 112, "KCV110SPW");
    putText(b, 129, "5938412076");
    return b;
}

// 301 passes firmware 1 and 2, 301B 2 and 1; the same cell mask sits at 28 and 36.
QByteArray default301(int fwMajor, int fwMinor)
{
    return expectedBytes(44, {{0, {fwMajor, fwMinor, 0, 76, 1, 2, 2, 0, 1, 0, 0, 1, 0, 1, 30, 40, 30, 1}},
                              {18, {0, 50, 0, 0xDC, 0x07, 1, 1, 0, 0, 1}},
                              {28, {MASK_CELLS_0_43}},
                              {36, {MASK_CELLS_0_43}}});
}

// The 179-byte memory form; button 153 writes only its first 129 bytes to file.
QByteArray default302()
{
    return expectedBytes(179, {{0, {2,    0,    0, 0, 2, 2, 2, 0, 2, 0, 0, 2, 0, 1, 30, 40, 30, 1, 0, 200, 0,
                                    0xDD, 0x07, 1, 1, 1, 1, 0, 0, 1, 0, 0, 2, 3, 1, 0,  90, 2,  1, 0, 1}},
                               {41, {9, 0, 0, 0}},
                               {53, {1, 0, 0, 0}},
                               {57, {VOLTS_12V}},
                               {105, {MASK_302}},
                               {113, {MASK_302}},
                               {121, {1, 0, 0, 0}}});
}

// Same 179-byte length as 302 but with more fields: the twelve 16-bit codes start at 133, four
// bytes into the block at 129, and run to 156, just before the tail block at 157.
QByteArray default304Memory()
{
    return expectedBytes(179, {{0, {1,    0,    0, 9, 2, 2, 2, 0, 2, 0, 0, 1, 0, 1, 40, 30, 30, 1, 0, 77, 0,
                                    0xDD, 0x07, 1, 1, 1, 1, 0, 0, 2, 0, 0, 2, 3, 3, 0,  90, 1,  3, 1, 1}},
                               {41, {9, 0, 0, 0}},
                               {49, {10, 0, 0, 0}},
                               {53, {1, 0, 0, 0}},
                               {57, {VOLTS_12V}},
                               {105, {MASK_302}},
                               {113, {MASK_302}},
                               {121, {1, 0, 0, 0}},
                               {129, {1, 1, 0, 0, CODES_12V}},
                               {157, {0, 0, 0, 6, 0, 0, 6, 6, 7, 7, 1, 1, 0, 1, 0, 2, 2, 0, 2, 2, 0, 0}}});
}

// The 89-byte file form repeats the memory form's first 33 bytes, then puts the codes at 43 to 66
// and the 22-byte tail at 67 to 88.
QByteArray default304File()
{
    return expectedBytes(89, {{0, {1, 0, 0,  9, 2,    2,    2, 0, 2, 0, 0, 1, 0, 1, 40, 30, 30,
                                   1, 0, 77, 0, 0xDD, 0x07, 1, 1, 1, 1, 0, 0, 2, 0, 0,  2}},
                              {33, {3, 0, 1, 3, 1, 1, 1, 1, 0, 0, CODES_12V}},
                              {67, {0, 0, 0, 6, 0, 0, 6, 6, 7, 7, 1, 1, 0, 1, 0, 2, 2, 0, 2, 2, 0, 0}}});
}

// Bytes 44 to 47 hold kDefault303Reserved44 in little-endian order, lowest byte first.
QByteArray default303()
{
    return expectedBytes(
        48, {{0, {1,  0,  1,  21, 90, 1, 0,  0,   1,  0, 0, 1, 0, 0, 30, 40, 30, 0, 7,   210, 0xDE, 0x07,
                  10, 30, 11, 15, 0,  1, 30, 120, 24, 0, 2, 0, 0, 3, 0,  0,  0,  0, 'Q', '7', 'B',  'B'}},
             {44,
              {int(kDefault303Reserved44 & 0xFF), int((kDefault303Reserved44 >> 8) & 0xFF),
               int((kDefault303Reserved44 >> 16) & 0xFF), int(kDefault303Reserved44 >> 24)}}});
}

// Shared by 305, 306 and the 1187 file; the arguments land at offsets 7, 19, 30 and 38, e.g. 306
// gives 1, 51, 0, 3, and the 1187 file differs from it by 81 at offset 19.
QByteArray default305Family(int byte7, int modelId, int fwPatch, int protectedFiles)
{
    return expectedBytes(88, {{0, {1, 0,  0,  9,  2,       2, 2,       byte7, 2, 0, 0, 1, 0,
                                   1, 40, 30, 30, 1,       0, modelId, 0,     0, 0, 0, 0, 0,
                                   0, 0,  0,  2,  fwPatch, 0, 0,       3,     0, 1, 3, 1, protectedFiles}},
                              {44, {CODES_12V}},
                              {68, {0, 0, 6, 0, 0, 6, 6, 7, 7, 1, 1, 0, 0, 2, 2, 0, 2, 0, 0, 0}}});
}

// Compares every default, and each current record that has a layout helper, byte for byte; the
// remaining current records are checked afterwards against their own defaults, which they must
// equal exactly.
TEST(SettingsDefaults, EveryDefaultAndCurrentRecordMatchesItsLayout)
{
    const CStructSetup s;
    struct Case {
        const char* name;
        QByteArray actual;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"101 KCV-15", bytesOf(s.m_Default101[0]), vgaDefault(12, 2, 3)},
        {"101 KCV-15G", bytesOf(s.m_Default101[1]), vgaDefault(11, 2, 3)},
        {"101 KCV-17", bytesOf(s.m_Default101[2]), vgaDefault(13, 2, 2)},
        {"101 KCV-17G", bytesOf(s.m_Default101[3]), vgaDefault(12, 2, 2)},
        {"102", bytesOf(s.m_Default102), vgaDefault(1, 4, 2)},
        {"102 Intl", bytesOf(s.m_Default102Intl), vgaDefault(1, 4, 2)},
        {"201", bytesOf(s.m_Default201),
         expectedBytes(30, {{0, {2, 4, 0, 76, 1, 2, 2, 0, 1, 0, 0, 1, 0, 1, 30, 40, 30, 1, 1, 0, 0, 0}},
                            {22, {MASK_CELLS_0_43}}})},
        {"202", bytesOf(s.m_Default202),
         expectedBytes(37, {{0, {1, 5, 0, 76, 1, 2, 2, 0, 1, 0, 0, 1, 0, 1, 30, 40, 30, 1}},
                            {18, {10, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0}},
                            {29, {MASK_CELLS_0_43}}})},
        {"203", bytesOf(s.m_Default203), default203()},
        {"204", bytesOf(s.m_Default204),
         expectedBytes(38, {{0, {1, 3, 0, 76, 1, 2, 2, 1, 1, 0, 0, 1, 0, 1, 30, 40, 30, 1}},
                            {18, {20, 0, 0xDC, 0x07, 1, 1, 0, 0, 1, 0, 0, 0}},
                            {30, {MASK_CELLS_0_43}}})},
        {"205", bytesOf(s.m_Default205),
         expectedBytes(40, {{0, {1, 3, 0,  9, 1,    2,    2, 0, 2, 0, 2, 1, 1, 30, 40, 30,
                                 2, 0, 21, 0, 0xDE, 0x07, 0, 0, 1, 1, 0, 0, 1, 0,  0,  0}},
                            {32, {MASK_CELLS_0_43}}})},
        {"206", bytesOf(s.m_Default206), default206()},
        {"207", bytesOf(s.m_Default207),
         expectedBytes(42, {{0, {1, 3, 0, 76, 1, 2, 2, 0, 1, 0, 0, 1, 0, 1, 30, 40, 30, 1}},
                            {18, {11, 0, 1, 0, 0xDD, 0x07, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0}},
                            {34, {MASK_CELLS_0_43}}})},
        {"301", bytesOf(s.m_Default301), default301(1, 2)},
        {"301B", bytesOf(s.m_Default301B), default301(2, 1)},
        {"302", bytesOf(s.m_Default302), default302()},
        {"303", bytesOf(s.m_Default303), default303()},
        {"304", bytesOf(s.m_Default304), default304Memory()},
        {"305", bytesOf(s.m_Default305), default305Family(0, 55, 4, 3)},
        {"306", bytesOf(s.m_Default306), default305Family(1, 51, 0, 3)},
        // Every current record starts as its default; 101 as KCV-15, 304 shares 302's.
        {"current 101", bytesOf(s.m_Current101), vgaDefault(12, 2, 3)},
        {"current 102", bytesOf(s.m_Current102), vgaDefault(1, 4, 2)},
        {"current 102 Intl", bytesOf(s.m_Current102Intl), vgaDefault(1, 4, 2)},
        {"current 203", bytesOf(s.m_Current203), default203()},
        {"current 206", bytesOf(s.m_Current206), default206()},
        {"current 301", bytesOf(s.m_Current301), default301(1, 2)},
        {"current 302", bytesOf(s.m_Current302), default302()},
        {"current 303", bytesOf(s.m_Current303), default303()},
        {"current 305", bytesOf(s.m_Current305), default305Family(0, 55, 4, 3)},
        {"current 306", bytesOf(s.m_Current306), default305Family(1, 51, 0, 3)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameBytes(c.actual, c.expected)) << c.name;
    EXPECT_EQ(bytesOf(s.m_Current201), bytesOf(s.m_Default201));
    EXPECT_EQ(bytesOf(s.m_Current202), bytesOf(s.m_Default202));
    EXPECT_EQ(bytesOf(s.m_Current204), bytesOf(s.m_Default204));
    EXPECT_EQ(bytesOf(s.m_Current205), bytesOf(s.m_Default205));
    EXPECT_EQ(bytesOf(s.m_Current207), bytesOf(s.m_Default207));
}

// protectedFiles at offset 38 is fixed when the store is built: 0 with the QHD flag set, 3
// otherwise, in both the default and the current 306 record.
TEST(SettingsDefaults, Store306DependsOnQhdAtConstruction)
{
    g_IsQhdModel = TRUE;
    const CStructSetup qhd;
    EXPECT_TRUE(sameBytes(bytesOf(qhd.m_Default306), default305Family(1, 51, 0, 0)));
    EXPECT_TRUE(sameBytes(bytesOf(qhd.m_Current306), default305Family(1, 51, 0, 0)));
    g_IsQhdModel = FALSE;
    // Clearing the flag before the next construction brings 3 back, so the value follows the flag
    // rather than staying with the first store built.
    EXPECT_EQ(CStructSetup().m_Default306.protectedFiles, 3);
}

TEST(SettingsDefaults, FileFormsOf302And304)
{
    const CStructSetup s;
    // Button 153 writes the first 129 bytes of the 302 record, and 1021 writes the 89-byte file
    // form of the 304 record.
    EXPECT_TRUE(sameBytes(CreateSetupBytes(s, 153), default302().left(129)));
    EXPECT_TRUE(sameBytes(CreateSetupBytes(s, 1021), default304File()));
    // Serialising works on a copy: the store's 304 default stays in memory form.
    EXPECT_TRUE(sameBytes(bytesOf(s.m_Default304), default304Memory()));

    g_IsQhdModel = FALSE;
    QByteArray qhdCreate = default305Family(1, 81, 0, 3);
    // Each call builds a fresh store after setting the flag, so the 1187 file carries model id 81
    // and a protectedFiles byte of 3 or 0 according to the flag at that moment.
    EXPECT_TRUE(sameBytes(CreateSetupBytes(CStructSetup(), 1187), qhdCreate));
    g_IsQhdModel = TRUE;
    EXPECT_TRUE(sameBytes(CreateSetupBytes(CStructSetup(), 1187), default305Family(1, 81, 0, 0)));
}

// The store reads both passwords from the player registry key when it is constructed and copies
// them into the 203 and 206 defaults; the rest of the 203 record must stay factory.
TEST(SettingsDefaults, WifiPasswordsComeFromPlayerSettings)
{
    const QString key = QString::fromLatin1(kPlayerRegistryKey);
    ASSERT_TRUE(RegSetString(key, kWifiClientPasswordSetting, "1234567890"));
    ASSERT_TRUE(RegSetString(key, kWifiHotspotPasswordSetting, "0987654321"));
    const CStructSetup s;
    EXPECT_EQ(ReadSetupText(s.m_Default203.clientPassword), "1234567890");
    EXPECT_EQ(ReadSetupText(s.m_Default203.hotspotPassword), "0987654321");
    EXPECT_EQ(ReadSetupText(s.m_Default206.clientPassword), "1234567890");
    EXPECT_EQ(ReadSetupText(s.m_Default206.hotspotPassword), "0987654321");
    // The rest of both records is the factory default.
    QByteArray expected = default203();
    putText(expected, 102, "1234567890");
    putText(expected, 138, "0987654321");
    EXPECT_TRUE(sameBytes(bytesOf(s.m_Default203), expected));

    // Cleanup for other tests in this process: the next store sees the factory values again.
    ASSERT_TRUE(RegSetString(key, kWifiClientPasswordSetting, "7391048265"));
    ASSERT_TRUE(RegSetString(key, kWifiHotspotPasswordSetting, "5938412076"));
}

}  // namespace
