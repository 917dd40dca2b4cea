// The settings dialog's rules without its window: layout, page table, Wi-Fi take-over, saves.

#include "ExpectedBytes.h"
#include "settings/DeviceTime.h"
#include "support/FileSizeLimit.h"

#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/OptionDialogCore.h"
#include "settings/OptionPages.h"
#include "settings/StructSetup.h"
#include "support/TempDir.h"

#include <cstring>

namespace {

// In every case the left and top come from the placeholder. Right and bottom are the client's far
// edges less half the spare room, halved toward zero. In the second case the client is 101 wide
// and the page 90, so 11 spare halves to 5 and the right is 96; the height leaves 11, halves to 5,
// and the bottom is 46. In the fourth case the client runs from 10 to 110, so the right is 110 −
// (100 − 80) / 2 = 100.
TEST(OptionDialogCore, TabControlLaidOutAroundThePage)
{
    struct Case {
        RECT placeholder, client, page, expected;
    } const cases[] = {
        // The page leaves 13 px left and right and 40 px above and below.
        {{11, 11, 89, 68}, {0, 0, 848, 504}, {0, 0, 821, 423}, {11, 11, 835, 464}},
        // Odd spare room is halved toward zero.
        {{10, 10, 20, 20}, {0, 0, 101, 51}, {0, 0, 90, 40}, {10, 10, 96, 46}},
        // A page larger than the client: the edges stay on the far side of the centre.
        {{5, 5, 10, 10}, {0, 0, 100, 80}, {0, 0, 140, 100}, {5, 5, 120, 90}},
        // A client not at the origin.
        {{12, 14, 20, 20}, {10, 10, 110, 60}, {0, 0, 80, 30}, {12, 14, 100, 50}},
    };
    for (const Case& c : cases) {
        const RECT r = LayoutTabControlRect(c.placeholder, c.client, c.page);
        // RECT is printed field by field so that a failing case shows its actual edges.
        EXPECT_EQ(r, c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(OptionDialogCore, OkAndCancelCentredWhenInitIsHidden)
{
    // Template places in pixels: Init 119, OK 231, Cancel 343 (92 x 15 dialog units).
    const RECT init{179, 468, 317, 492};
    const RECT ok{347, 468, 485, 492};
    const RECT cancel{515, 468, 653, 492};
    // 852 is the dialog's width, and its middle m = 426 is where the buttons meet.
    const OkCancelPlaces places = CenterOkCancel(init, ok, cancel, 852);
    // h = 15, m = 426, w = 138.
    EXPECT_EQ(places.ok, (RECT{273, 468, 411, 492}));
    EXPECT_EQ(places.cancel, (RECT{441, 468, 579, 492}));
    EXPECT_EQ(426 - places.ok.right, places.cancel.left - 426);

    // Odd width 101 gives m = 50, so OK ends at 48 and Cancel starts at 52. Cancel takes OK's
    // width 11 rather than its own 10 but keeps its own top and bottom.
    const OkCancelPlaces odd = CenterOkCancel(RECT{0, 0, 10, 5}, RECT{15, 1, 26, 6}, RECT{40, 2, 50, 9}, 101);
    EXPECT_EQ(odd.ok, (RECT{37, 1, 48, 6}));  // h = 2, m = 50, w = 11
    EXPECT_EQ(odd.cancel, (RECT{52, 2, 63, 9}));
}

// One letter per page index, '.' where the model has no such page. Each string must stay
// OPTION_PAGE_COUNT long, because the loop reads c.pages[i] for every index.
TEST(OptionDialogCore, PagesPerModelAndTheModelRules)
{
    struct Case {
        int code;
        const char* pages;  // D P G W V A
        bool init;
        UINT question;
        bool time;
    } const cases[] = {
        {101, "DPG...", false, 686, false}, {102, "DPG...", false, 686, false},
        {201, "DPG...", true, 686, false},  {202, "DPG...", true, 686, false},
        {203, "DPGW..", true, 687, false},  {204, "DPG...", true, 686, true},
        {205, "DPG...", true, 686, true},   {206, "DPGW..", true, 687, true},
        {207, "DPG...", true, 686, true},   {301, "DPG...", true, 686, true},
        {302, "DPG.V.", true, 686, false},  {303, "DPG...", true, 686, false},
        {304, "DPG.VA", true, 686, false},  {305, "DPG.VA", true, 686, false},
        {306, "DPG.VA", true, 686, false},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < OPTION_PAGE_COUNT; ++i)
            EXPECT_EQ(OptionPageForModel(i, c.code), c.pages[i] != '.') << c.code << " page " << i;
        EXPECT_EQ(OptionHasInit(c.code), c.init) << c.code;
        // The two Wi-Fi models, 203 and 206, are the only ones asked question 687.
        EXPECT_EQ(OptionInitQuestionId(c.code), c.question) << c.code;
        EXPECT_EQ(OptionAppliesTimeSetting(c.code), c.time) << c.code;
    }

    // The page table row at each index, in the same order as the pages letters above.
    struct Row {
        const char* className;
        UINT templateId, windowId, titleId;
    } const rows[] = {
        {"CDlgTabOption1", 114, 3011, 899},    {"CDlgTabOption2", 115, 3012, 901},
        {"CDlgTabOption3", 116, 3013, 900},    {"CDlgTabOptionWifi", 113, 3014, 903},
        {"CDlgTabOptionVolt", 112, 3015, 902}, {"CDlgTabOption4", 117, 3016, 898},
    };
    for (int i = 0; i < OPTION_PAGE_COUNT; ++i) {
        const OptionPageRow& row = OptionPageRowAt(i);
        EXPECT_STREQ(row.className, rows[i].className);
        EXPECT_EQ(row.templateId, rows[i].templateId);
        EXPECT_EQ(row.windowId, rows[i].windowId);
        EXPECT_EQ(row.titleId, rows[i].titleId);
    }
}

// The client number and hotspot number must both be exactly ten digits, or the result is 765. The
// SSID must be one to ten English letters or digits, or the result is 764. The checks run client,
// then SSID, then hotspot: {"0123456789", "", ""} fails two checks and gets the SSID's 764.
TEST(OptionDialogCore, WifiTextsCheckedInOrder)
{
    struct Case {
        const char* client;
        const char* ssid;
        const char* hotspot;
        UINT expected;
    } const cases[] = {
        {"0123456789", "Car01", "9876543210", 0},
        {"0123456789", "a", "9876543210", 0},
        {"0123456789", "ABCDEFGHIJ", "9876543210", 0},
        {"012345678", "Car01", "9876543210", 765},    // nine digits
        {"01234567890", "Car01", "9876543210", 765},  // eleven
        {"01234a6789", "Car01", "9876543210", 765},   // a letter
        {"", "Car01", "9876543210", 765},
        {"0123456789", "ABCDEFGHIJK", "9876543210", 764},  // eleven characters
        {"0123456789", "Car_01", "9876543210", 764},
        {"0123456789", "", "9876543210", 764},
        {"0123456789", "Car 01", "9876543210", 764},
        {"0123456789", "Caré", "9876543210", 764},  // not an English letter
        {"0123456789", "Car01", "987654321", 765},
        {"0123456789", "Car01", "98765x3210", 765},
        // The first failure in check order is the one reported.
        {"1", "", "", 765},
        {"0123456789", "", "", 764},
    };
    for (const Case& c : cases) {
        const WifiTexts texts{QString::fromUtf8(c.client), QString::fromUtf8(c.ssid),
                              QString::fromUtf8(c.hotspot)};
        EXPECT_EQ(CheckWifiTexts(texts), c.expected) << c.client << " / " << c.ssid << " / " << c.hotspot;
    }
    // The comparison is case-sensitive and length-sensitive, and an empty field differs from a
    // non-empty one.
    EXPECT_FALSE(FieldDiffers("abc", "abc"));
    EXPECT_TRUE(FieldDiffers("abc", "ABC"));
    EXPECT_TRUE(FieldDiffers("abc", "abcd"));
    EXPECT_TRUE(FieldDiffers("", "a"));
}

// Offsets of the Wi-Fi bytes in the two records.
struct WifiLayout {
    int code;
    int clientChanged, clientSsid, clientPassword, hotspotChanged, hotspotSsid, hotspotPassword;
};
// The same fields sit 9 bytes earlier in the 206 record than in the 203 record.
constexpr WifiLayout kLayouts[] = {{203, 84, 85, 102, 119, 121, 138}, {206, 75, 76, 93, 110, 112, 129}};

// Each text field is 17 bytes: the field is zeroed, then the text is copied without its NUL. Texts
// of up to 16 characters therefore keep a zero after them.
void putField(BYTE* record, int offset, const char* text)
{
    std::memset(record + offset, 0, 17);
    std::memcpy(record + offset, text, std::strlen(text));
}

// Only the client password, hotspot SSID and hotspot password are rewritten. The client SSID is
// left untouched. A group's flag is set to 1 only when one of its texts changed, and a flag
// already read as 1 stays 1. A change of case alone ("hotspot") counts as a change.
TEST(OptionDialogCore, WifiTakeOverSetsOnlyTheFlagsOfChangedGroups)
{
    struct Case {
        const char* name;
        WifiTexts texts;
        BYTE flagsRead;  // both flags as the file holds them
        BYTE clientAfter, hotspotAfter;
    } const cases[] = {
        {"unchanged", {"1111111111", "HotSpot", "2222222222"}, 0, 0, 0},
        {"unchanged, flags read as 1 stay", {"1111111111", "HotSpot", "2222222222"}, 1, 1, 1},
        {"client password", {"1111111112", "HotSpot", "2222222222"}, 0, 1, 0},
        {"hotspot password alone", {"1111111111", "HotSpot", "2222222223"}, 0, 0, 1},
        {"hotspot SSID case", {"1111111111", "hotspot", "2222222222"}, 0, 0, 1},
        {"everything", {"3333333333", "Other1", "4444444444"}, 0, 1, 1},
    };
    for (const WifiLayout& layout : kLayouts) {
        for (const Case& c : cases) {
            // A fresh store per case, so flags set by one case cannot be read by the next.
            CStructSetup store;
            BYTE* record = CurrentRecordOf(store, layout.code);
            // A long client SSID that the dialog never edits, and long texts whose tails the new
            // shorter ones must zero.
            putField(record, layout.clientSsid, "ClientNetwork123");
            putField(record, layout.clientPassword, "1111111111");
            putField(record, layout.hotspotSsid, "HotSpot");
            putField(record, layout.hotspotPassword, "2222222222");
            record[layout.clientChanged] = c.flagsRead;
            record[layout.hotspotChanged] = c.flagsRead;
            // The whole file-sized record is snapshotted, so a write outside the expected fields
            // shows up as a differing byte.
            const QByteArray before = rawBytes(record, SetupFileSize(layout.code));

            ASSERT_EQ(TakeOverWifiTexts(store, layout.code, c.texts), 0u) << c.name;

            QByteArray expected = before;
            expected[layout.clientChanged] = char(c.clientAfter);
            expected[layout.hotspotChanged] = char(c.hotspotAfter);
            // The expected fields are cleared in full before the new texts go in, so leftover
            // tails of the longer old texts must be gone.
            expected.replace(layout.clientPassword, 17, QByteArray(17, '\0'));
            expected.replace(layout.hotspotSsid, 17, QByteArray(17, '\0'));
            expected.replace(layout.hotspotPassword, 17, QByteArray(17, '\0'));
            putText(expected, layout.clientPassword, c.texts.clientPassword.toLatin1().constData());
            putText(expected, layout.hotspotSsid, c.texts.hotspotSsid.toLatin1().constData());
            putText(expected, layout.hotspotPassword, c.texts.hotspotPassword.toLatin1().constData());
            EXPECT_TRUE(sameBytes(rawBytes(record, SetupFileSize(layout.code)), expected))
                << layout.code << " " << c.name;
        }
    }
}

// A refused take-over (764, the underscore SSID) leaves every byte as it was. An accepted one
// writes each text followed by zeros to the end of its 17 bytes and sets both flags.
TEST(OptionDialogCore, WifiTakeOverZeroPadsAndRefusesWithoutWriting)
{
    for (const WifiLayout& layout : kLayouts) {
        CStructSetup store;
        BYTE* record = CurrentRecordOf(store, layout.code);
        // Sixteen characters each: the new ten-character texts must clear the six after them.
        putField(record, layout.clientPassword, "ABCDEFGHIJKLMNOP");
        putField(record, layout.hotspotSsid, "abcdefghijklmnop");
        putField(record, layout.hotspotPassword, "0123456789012345");
        const QByteArray before = rawBytes(record, SetupFileSize(layout.code));

        EXPECT_EQ(TakeOverWifiTexts(store, layout.code, {"0123456789", "Car_01", "0123456789"}), 764u);
        EXPECT_TRUE(sameBytes(rawBytes(record, SetupFileSize(layout.code)), before)) << layout.code;

        ASSERT_EQ(TakeOverWifiTexts(store, layout.code, {"5555555555", "Z", "6666666666"}), 0u);
        const QByteArray after = rawBytes(record, SetupFileSize(layout.code));
        // Ten characters and seven zeros make up the whole 17-byte field.
        EXPECT_EQ(after.mid(layout.clientPassword, 17), QByteArray("5555555555") + QByteArray(7, '\0'));
        EXPECT_EQ(after.mid(layout.hotspotSsid, 17), QByteArray("Z") + QByteArray(16, '\0'));
        EXPECT_EQ(after.mid(layout.hotspotPassword, 17), QByteArray("6666666666") + QByteArray(7, '\0'));
        EXPECT_EQ(after[layout.clientChanged], 1);
        EXPECT_EQ(after[layout.hotspotChanged], 1);
    }
    // Other models have no Wi-Fi fields: nothing to refuse, nothing written.
    CStructSetup store;
    // 201 has no Wi-Fi layout; its first 30 bytes are compared before and after the call.
    const QByteArray before = rawBytes(CurrentRecordOf(store, 201), 30);
    EXPECT_EQ(TakeOverWifiTexts(store, 201, {"", "", ""}), 0u);
    EXPECT_EQ(rawBytes(CurrentRecordOf(store, 201), 30), before);
}

TEST(OptionDialogCore, OpeningNeedsAModelAndAWritableFile)
{
    kcvtest::TempDir card;
    ASSERT_TRUE(CreateSetupFile(card.path(), 150).ok);
    CStructSetup store;

    // Set first, so the test can tell which failures leave the flag alone.
    g_TimeChangeConfirmed = TRUE;
    g_ModelCode = 0;
    // Model code 0 fails to open, and like the missing file and the folder below it leaves
    // g_TimeChangeConfirmed TRUE.
    EXPECT_FALSE(OpenOptionRecord(store, 0).ok);
    EXPECT_TRUE(g_TimeChangeConfirmed);

    QFile::remove(g_SetupPath);
    EXPECT_FALSE(OpenOptionRecord(store, 201).ok);
    QDir().mkpath(g_SetupPath);  // a folder in the file's place
    EXPECT_FALSE(OpenOptionRecord(store, 201).ok);
    EXPECT_TRUE(g_TimeChangeConfirmed);

    QDir(g_SetupPath).removeRecursively();
    kcvtest::TempDir other;
    // A 30-byte file of 0x05 bytes: a successful open copies it into 201's record byte for byte
    // and clears g_TimeChangeConfirmed.
    QByteArray file(30, '\x05');
    other.write("Setup/setup.bin", file);
    g_SetupPath = other.file("Setup/setup.bin");
    const SetupFileResult read = OpenOptionRecord(store, 201);
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(g_TimeChangeConfirmed);
    EXPECT_EQ(rawBytes(CurrentRecordOf(store, 201), 30), file);
}

// A failed save leaves the card's file and the record as they were, so that the dialog can stay
// open; a 304 record in particular must not be left in its file form.
TEST(OptionDialogCore, FailedSaveKeepsFileAndRecord)
{
    g_TimeLapseMode = TRUE;  // no local copy of the 304 file
    // Each button makes CreateSetupFile set up a different model, read back from g_ModelCode. The
    // Wi-Fi branch below runs only for 203.
    for (UINT button : {UINT(150), UINT(1021), UINT(152)}) {
        kcvtest::TempDir card;
        ASSERT_TRUE(CreateSetupFile(card.path(), button).ok);
        const int code = g_ModelCode;
        const QByteArray onCard = kcvtest::readAll(SetupPathOf(code));
        CStructSetup store;
        ASSERT_TRUE(OpenOptionRecord(store, code).ok);
        BYTE* record = CurrentRecordOf(store, code);
        record[3] = 7;  // an edit of a page
        const QByteArray edited = rawBytes(record, SetupRecordMemorySize(code));
        const WifiTexts wifi{"0123456789", "Edited", "0123456789"};
        {
            // While the limit is in scope, writes past 16 bytes fail with EFBIG, so both the save
            // and the init fail on the file write rather than on a refusal.
            FileSizeLimit limit(16);
            const OptionSaveResult ok = SaveOptionRecord(store, code, code == 203 ? &wifi : nullptr);
            EXPECT_FALSE(ok.saved()) << code;
            // refusedId 0 shows the failure came from the file, with no refusal id, and errorText
            // carries its reason.
            EXPECT_EQ(ok.refusedId, 0u);
            EXPECT_FALSE(ok.file.errorText.isEmpty());
            EXPECT_EQ(rawBytes(record, SetupRecordMemorySize(code)), edited) << code;

            // Init also fails under the limit and, like the save, leaves the edited record as it
            // was.
            const SetupFileResult init = InitOptionRecord(store, code);
            EXPECT_FALSE(init.ok) << code;
            EXPECT_EQ(rawBytes(record, SetupRecordMemorySize(code)), edited) << code;
        }
        // Checked after the limit is lifted: the card's file holds what it held before the failed
        // calls.
        EXPECT_EQ(kcvtest::readAll(SetupPathOf(code)), onCard) << code;

        // Saved once the card takes the write: the same bytes as a save straight after the edit.
        CStructSetup fresh;
        // A separate store is given the edited bytes and, for 203, the same Wi-Fi take-over. Its
        // directly written file is the reference for the retried save.
        std::memcpy(CurrentRecordOf(fresh, code), edited.constData(), std::size_t(edited.size()));
        if (code == 203) {
            ASSERT_EQ(TakeOverWifiTexts(fresh, code, wifi), 0u);
        }
        kcvtest::TempDir expectedCard;
        ASSERT_TRUE(WriteSetupFile(expectedCard.file("x.bin"), code, CurrentRecordOf(fresh, code), false).ok);
        // The retry on the first store must give the same file, so the failed attempts left
        // nothing in it that changes a later save.
        ASSERT_TRUE(SaveOptionRecord(store, code, code == 203 ? &wifi : nullptr).saved()) << code;
        EXPECT_TRUE(
            sameBytes(kcvtest::readAll(SetupPathOf(code)), kcvtest::readAll(expectedCard.file("x.bin"))))
            << code;
    }
}

// The path and error are joined by a newline, and the whole text is cut to 500 characters. With no
// path, the error text stands alone.
TEST(OptionDialogCore, FailureTextNamesTheFileAndIsCut)
{
    SetupFileResult result;
    result.path = "/media/card/Setup/setup.bin";
    result.errorText = "No space left on device";
    EXPECT_EQ(SetupFailureText(result), "/media/card/Setup/setup.bin\nNo space left on device");
    result.errorText = QString(600, 'x');
    EXPECT_EQ(SetupFailureText(result).size(), 500);
    result.path.clear();
    result.errorText = "Permission denied";
    EXPECT_EQ(SetupFailureText(result), "Permission denied");
}

}  // namespace
