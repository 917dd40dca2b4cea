/*
 * Checks the motion-settings record for each model code. A layout table gives file and record
 * sizes and the offsets of the masks and the rectangle. The path to the settings file depends on
 * the model, masks are stored little-endian, and rectangles pack two channels into eight
 * interleaved bytes. ReadMotionRecord reports a status code. The globals g_SourceRoot and
 * g_CardRoot pick the folders, so each test sets them before reading.
 */
#include "motion/MotionRecord.h"

#include "common/ProgramState.h"
#include "settings/SetupFile.h"
#include "settings/StructSetup.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <vector>

// -1 marks a field the model's record does not have. Codes 302 and 304 hold 179 bytes in memory
// but fewer in the file.
TEST(MotionRecord, LayoutPerModel)
{
    struct Row {
        int code, fileBytes, recordBytes, front, rear, rect;
    } rows[] = {
        {201, 30, 30, 22, -1, -1},   {202, 37, 37, 29, -1, -1}, {203, 155, 155, 40, -1, -1},
        {204, 38, 38, 30, -1, -1},   {205, 40, 40, 32, -1, -1}, {206, 146, 146, 31, -1, -1},
        {207, 42, 42, 34, -1, -1},   {301, 44, 44, 28, 36, -1}, {302, 129, 179, 105, 113, -1},
        {304, 89, 179, -1, -1, 159}, {305, 88, 88, -1, -1, 69}, {306, 88, 88, -1, -1, 69},
    };
    for (const Row& r : rows) {
        const MotionRecordLayout* l = MotionRecordLayoutOf(r.code);
        ASSERT_NE(l, nullptr) << r.code;
        EXPECT_EQ(l->fileBytes, r.fileBytes) << r.code;
        EXPECT_EQ(l->recordBytes, r.recordBytes) << r.code;
        EXPECT_EQ(l->frontMask, r.front) << r.code;
        EXPECT_EQ(l->rearMask, r.rear) << r.code;
        EXPECT_EQ(l->rect, r.rect) << r.code;
        EXPECT_EQ(IsMotionRectModel(r.code), r.rect >= 0) << r.code;
    }
    // Codes without a layout give a null pointer.
    for (int code : {0, 101, 102, 303})
        EXPECT_EQ(MotionRecordLayoutOf(code), nullptr) << code;
}

TEST(MotionRecord, PathsFollowTheModel)
{
    g_SourceRoot = "/media/card/DCIM";
    g_CardRoot = "/media/card";
    // Codes 302 and 101 resolve under g_SourceRoot, while 305 resolves under g_CardRoot.
    EXPECT_EQ(MotionSetupPath(302), "/media/card/DCIM/Setup/setup.bin");
    EXPECT_EQ(MotionSetupPath(101), "/media/card/DCIM/Setup/setup.bin");
    EXPECT_EQ(MotionSetupPath(305), "/media/card/Setup/setup.bin");
}

TEST(MotionRecord, MasksAreLittleEndian)
{
    std::vector<BYTE> record(129, 0xEE);
    // The eight mask bytes go to offsets 105 to 112, lowest byte first; bytes 104 and 113 keep
    // their 0xEE.
    WriteMotionMask(record.data(), 105, 0x0102030405060708ULL);
    EXPECT_EQ(record[105], 0x08);
    EXPECT_EQ(record[112], 0x01);
    EXPECT_EQ(record[104], 0xEE);
    EXPECT_EQ(record[113], 0xEE);
    EXPECT_EQ(ReadMotionMask(record.data(), 105), 0x0102030405060708ULL);
}

TEST(MotionRecord, RectanglesInterleaveTheChannelsAndAreBroughtIntoTheGrid)
{
    struct Case {
        const char* name;
        BYTE bytes[8];
        int front[4];
        int rear[4];
    } cases[] = {
        {"both", {1, 8, 2, 0, 3, 6, 4, 7}, {1, 2, 4, 6}, {2, 0, 6, 7}},
        {"rear whole picture", {0, 6, 0, 0, 6, 6, 8, 8}, {0, 0, 6, 8}, {0, 0, 6, 8}},
        {"damaged", {255, 255, 9, 200, 255, 3, 255, 255}, {6, 8, 6, 8}, {6, 8, 6, 8}},
        {"rear start below 6", {0, 2, 0, 0, 1, 6, 1, 1}, {0, 0, 1, 1}, {0, 0, 2, 1}},
    };
    // Front bytes sit at even positions and rear bytes at odd ones. Front bytes 1, 2, 3, 4 give
    // left 1, top 2, right 1 + 3 = 4 and bottom 2 + 4 = 6. Values past the 6 x 8 grid, as in the
    // damaged case, end on its far corner.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> record(88, 0);
        std::copy(std::begin(c.bytes), std::end(c.bytes), record.begin() + 69);
        int sel[4];
        // Channel 1 reads the front rectangle and channel 2 the rear.
        MotionRectFromRecord(record.data(), 69, 1, sel);
        EXPECT_EQ(std::vector<int>(sel, sel + 4), std::vector<int>(c.front, c.front + 4));
        MotionRectFromRecord(record.data(), 69, 2, sel);
        EXPECT_EQ(std::vector<int>(sel, sel + 4), std::vector<int>(c.rear, c.rear + 4));
    }

    // The rear selection (0, 0, 6, 7) is stored as x start 6, y start 0, x span 6, y span 7, and comes
    // back as it went; the front bytes are untouched.
    std::vector<BYTE> record(179, 0xAB);
    const int rear[4] = {0, 0, 6, 7};
    // Writing one channel touches only its four interleaved bytes.
    MotionRectToRecord(record.data(), 159, 2, rear);
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 159, record.begin() + 167),
              (std::vector<BYTE>{0xAB, 6, 0xAB, 0, 0xAB, 6, 0xAB, 7}));
    const int front[4] = {2, 3, 5, 7};
    // Front (2, 3, 5, 7) is stored as starts 2 and 3 and spans 5 - 2 = 3 and 7 - 3 = 4.
    MotionRectToRecord(record.data(), 159, 1, front);
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 159, record.begin() + 167),
              (std::vector<BYTE>{2, 6, 3, 0, 3, 6, 4, 7}));
    int sel[4];
    MotionRectFromRecord(record.data(), 159, 2, sel);
    EXPECT_EQ(std::vector<int>(sel, sel + 4), (std::vector<int>{0, 0, 6, 7}));
    // The bytes just outside the eight-byte block are untouched.
    EXPECT_EQ(record[158], 0xAB);
    EXPECT_EQ(record[167], 0xAB);
}

namespace {

// A card whose settings file holds the store's default record of the code, in its file form.
QString writeDefaultSetup(const kcvtest::TempDir& card, int code, int extraBytes = 0)
{
    // The 179-byte buffer fits the largest in-memory record; only the store's default size for the
    // code is copied, and WriteSetupFile writes the file form.
    CStructSetup store;
    std::vector<BYTE> record(179, 0);
    const BYTE* source = InitDefaultOf(store, code);
    std::copy(source, source + SetupRecordMemorySize(code), record.begin());
    const QString path = card.file("Setup/setup.bin");
    QDir().mkpath(card.file("Setup"));
    EXPECT_TRUE(WriteSetupFile(path, code, record.data(), false).ok);
    // Extra bytes appended after the record let a test make the file longer than its layout.
    if (extraBytes > 0) {
        QFile f(path);
        f.open(QIODevice::Append);
        f.write(QByteArray(extraBytes, '\x77'));
    }
    return path;
}

}  // namespace

TEST(MotionRecord, ReadRefusesMissingShortAndInKoreaLongerFiles)
{
    for (int code : {201, 302, 304, 305}) {
        SCOPED_TRACE(code);
        kcvtest::TempDir card;
        g_SourceRoot = g_CardRoot = card.path();
        // No file gives status 685, a short file 669, and a long file 670 only for country 82. A
        // good file gives 0 with its path and bytes.
        EXPECT_EQ(ReadMotionRecord(code, 1).status, 685);

        const QString path = writeDefaultSetup(card, code);
        const QByteArray bytes = kcvtest::readAll(path);
        MotionRecordRead read = ReadMotionRecord(code, 82);
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.path, path);
        const MotionRecordLayout* layout = MotionRecordLayoutOf(code);
        // Code 304 is left out of the byte comparison.
        if (code != 304) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.record.data()), layout->fileBytes),
                      bytes);
        }

        // A shorter file would leave the record partly unset: refused in every country.
        card.write("Setup/setup.bin", bytes.left(bytes.size() - 1));
        EXPECT_EQ(ReadMotionRecord(code, 1).status, 669);
        EXPECT_EQ(ReadMotionRecord(code, 82).status, 669);
        // A longer one only in country 82.
        card.write("Setup/setup.bin", bytes + "xy");
        EXPECT_EQ(ReadMotionRecord(code, 1).status, 0);
        EXPECT_EQ(ReadMotionRecord(code, 82).status, 670);
    }
}

TEST(MotionRecord, ReadFindsTheFileInAnyCaseAndOnlyOpensItForOtherModels)
{
    kcvtest::TempDir card;
    g_SourceRoot = card.file("DCIM");
    g_CardRoot = card.path();
    EXPECT_EQ(ReadMotionRecord(101, 1).status, 685);
    card.write("DCIM/SETUP/SETUP.BIN", "anything");
    // SETUP/SETUP.BIN is found for Setup/setup.bin. Codes without a layout return 0 once the file
    // opens, with an empty record.
    EXPECT_EQ(ReadMotionRecord(101, 82).status, 0);
    EXPECT_EQ(ReadMotionRecord(303, 82).status, 0);
    const MotionRecordRead read = ReadMotionRecord(0, 82);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.path, card.file("DCIM/SETUP/SETUP.BIN"));
    EXPECT_TRUE(read.record.empty());
    // The rectangle models read the card root's file, not the source folder's.
    EXPECT_EQ(ReadMotionRecord(305, 1).status, 685);
}
