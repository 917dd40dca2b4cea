/*
 * Checks reading and writing of the card's user image file, which holds up to four indexed 480 x
 * 272 pictures with names, and of the separate flag file that holds one byte per slot. Each Card
 * points the global g_CardRoot at a fresh temporary folder, so UserImageFilePath resolves against
 * the most recently made Card. makeHeader and makeBody build files byte by byte to probe counts,
 * sizes and damage, and fillSlot gives slots seeded random content to round-trip. Faults injected
 * through AtomicFileFaults and FileSizeLimit check that failed writes leave both files on the card
 * unchanged.
 */
#include "content/UserImageFile.h"
#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <cerrno>
#include <random>

namespace {

// Because the constructor sets g_CardRoot, each Card made later takes over. imagePath and flagPath
// always give the lower-case names under Setup.
struct Card {
    kcvtest::TempDir dir;
    Card() { g_CardRoot = dir.path() + "/"; }
    QString imagePath() const { return dir.path() + "/Setup/kcv_userimage.bin"; }
    QString flagPath() const { return dir.path() + "/Setup/kcv_imageflag.bin"; }
};

void fillSlot(UserImageSlot& slot, int seed)
{
    // Seeding with seed makes each slot's bytes repeatable and different from its neighbours'; the
    // flag 0x10 + seed also tells slots apart.
    std::mt19937 random(seed);
    for (BYTE& b : slot.pixels)
        b = BYTE(random());
    for (BYTE& b : slot.palette)
        b = BYTE(random());
    slot.name = QStringLiteral("사용자 이미지 %1").arg(seed);
    slot.flag = BYTE(0x10 + seed);
}

// A header as the device files hold it; names are UTF-16 code units, little-endian.
QByteArray makeHeader(int count15, int count16, int width = 480, int height = 272, QByteArray magic = "KSV")
{
    // The header is UserImageHeaderSize zero bytes apart from the fields set below. Width and
    // height are stored low byte first, so 480 becomes 0xE0 then 0x01.
    QByteArray h(UserImageHeaderSize, '\0');
    h.replace(0, 3, magic);
    h[4] = 8;
    h[5] = char(width & 0xFF);
    h[6] = char(width >> 8);
    h[7] = char(height & 0xFF);
    h[8] = char(height >> 8);
    // Bytes 15 and 16 both carry a count; the cases further down show that the reader uses byte
    // 16.
    h[15] = char(count15);
    h[16] = char(count16);
    return h;
}

QByteArray makeBody(BYTE index)
{
    // One picture's body: 768 palette bytes, three per entry and all 5, then one index per pixel,
    // all equal to index.
    return QByteArray(768, '\x05') + QByteArray(UserImageSlot::PixelCount, char(index));
}

}  // namespace

TEST(UserImageFile, RoundTripOfOneToFourPictures)
{
    // n runs through every count the format allows, one to four.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        Card card;
        QDir().mkpath(card.dir.path() + "/Setup");
        UserImageSlots written;
        for (int i = 0; i < 4; ++i)
            fillSlot(written[i], n * 10 + i);
        // All four slots are filled, but only the first n are written.
        ASSERT_TRUE(WriteUserImages(written, n, UserImageFilePath()));
        // Each picture adds 768 palette bytes plus 480 * 272 = 130560 indices, 131328 in all,
        // after the 533-byte header; n = 2 gives 263189.
        EXPECT_EQ(QFileInfo(card.imagePath()).size(), 533 + n * 131328);
        const char flags[4] = {char(written[0].flag), char(written[1].flag), char(written[2].flag),
                               char(written[3].flag)};
        // The flag file holds the flags of all four slots, including those beyond n.
        EXPECT_EQ(kcvtest::readAll(card.flagPath()), QByteArray(flags, 4));

        UserImageSlots read;
        // Putting 0x77 in every palette byte shows which bytes the read leaves untouched.
        for (auto& slot : read)
            std::fill(slot.palette.begin(), slot.palette.end(), BYTE(0x77));
        int count = 0;
        ASSERT_TRUE(ReadUserImages(read, count, UserImageFilePath()));
        EXPECT_EQ(count, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(read[i].name, written[i].name);
            EXPECT_EQ(read[i].flag, written[i].flag);
            EXPECT_EQ(read[i].pixels, written[i].pixels);
            for (int e = 0; e < 256; ++e) {
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(read[i].palette[4 * e + c], written[i].palette[4 * e + c]) << "entry " << e;
                // Only three bytes per entry come back from the file, so the fourth keeps its
                // 0x77.
                ASSERT_EQ(read[i].palette[4 * e + 3], 0x77) << "the reserved byte is not stored";
            }
        }
    }
}

TEST(UserImageFile, FileLayout)
{
    Card card;
    QDir().mkpath(card.dir.path() + "/Setup");
    UserImageSlots images;
    // Seventy units, six more than the name field holds.
    images[0].name = QString(70, QChar(u'가'));
    images[0].flag = 3;
    images[0].palette[0] = 1;                             // blue
    images[0].palette[1] = 2;                             // green
    images[0].palette[2] = 3;                             // red
    // In memory, the first pixel is the bottom-left one.
    images[0].pixels[0] = 9;                              // bottom row, left
    images[0].pixels[UserImageSlot::PixelCount - 1] = 8;  // top row, right
    ASSERT_TRUE(WriteUserImages(images, 1, UserImageFilePath()));

    const QByteArray file = kcvtest::readAll(card.imagePath());
    ASSERT_EQ(file.size(), 533 + 131328);
    EXPECT_EQ(file.left(17), QByteArray("KSV\0\x08\xe0\x01\x10\x01\0\0\0\0\0\0\x01\x01", 17));
    // Byte 17 holds slot 0's flag, 3. Bytes 18 to 20 are zero because only one picture is written.
    EXPECT_EQ(file.mid(17, 4), QByteArray("\x03\0\0\0", 4));
    // The name keeps 64 of its 70 units and has no terminator; the next field starts empty.
    for (int u = 0; u < 64; ++u)
        ASSERT_EQ(file.mid(21 + 2 * u, 2), QByteArray("\0\xac", 2)) << u;
    // The 384 bytes from offset 149 up to the end of the 533-byte header stay zero here.
    EXPECT_EQ(file.mid(21 + 128, 384), QByteArray(384, '\0'));
    // The palette is stored red, green, blue, the reverse of the in-memory order.
    EXPECT_EQ(file.mid(533, 3), QByteArray("\x03\x02\x01"));
    // Rows are stored top first, so byte 533 + 768 + 479 is the last pixel of the first stored
    // row, the top-right one.
    EXPECT_EQ(file[533 + 768 + 479], 8);  // top row first
    // The bottom-left pixel begins the last 480-byte row.
    EXPECT_EQ(file[file.size() - 480], 9);

    UserImageSlots read;
    int count = 0;
    ASSERT_TRUE(ReadUserImages(read, count, UserImageFilePath()));
    // Reading gives back only the 64 units that were stored.
    EXPECT_EQ(read[0].name, QString(64, QChar(u'가')));
}

TEST(UserImageFile, HeaderCountsAndTheFlagFile)
{
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray flagFile;  // null: none
        int count;
        BYTE flags[4];
    };
    // Bytes 17 and 18 hold the header flags for slots 0 and 1.
    QByteArray twoInHeader = makeHeader(2, 2);
    twoInHeader[17] = 1;
    twoInHeader[18] = 2;
    // Every slot starts at flag 0xEE, so a 0xEE left afterwards marks a flag the read did not set.
    // A header count of 3 beside a byte 16 of 1 reads one body. A six-byte flag file supplies the
    // first four flags. A three-byte flag file is ignored, leaving the header's two flags in
    // place.
    const std::vector<Case> cases = {
        {"byte 16 is the count", makeHeader(3, 1) + makeBody(1), {}, 1, {0, 0xEE, 0xEE, 0xEE}},
        {"count 0 is accepted and the flag file read",
         makeHeader(0, 0),
         QByteArray("\x01\x02\x03\x04"),
         0,
         {1, 2, 3, 4}},
        {"flag file wins over the header, for all images",
         twoInHeader + makeBody(1) + makeBody(2),
         QByteArray("\x09\x08\x07\x06\x05\x04"),
         2,
         {9, 8, 7, 6}},
        {"a flag file of 3 bytes is passed over",
         twoInHeader + makeBody(1) + makeBody(2),
         QByteArray("\x09\x08\x07"),
         2,
         {1, 2, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        card.dir.write("Setup/kcv_userimage.bin", c.file);
        if (!c.flagFile.isNull())
            card.dir.write("Setup/kcv_imageflag.bin", c.flagFile);
        UserImageSlots images;
        for (auto& slot : images)
            slot.flag = 0xEE;
        // count starts at -1, so a read that never sets it would show up.
        int count = -1;
        ASSERT_TRUE(ReadUserImages(images, count, card.imagePath()));
        EXPECT_EQ(count, c.count);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(images[i].flag, c.flags[i]) << "slot " << i;
    }
}

TEST(UserImageFile, DamagedFilesAreRefusedWhole)
{
    struct Case {
        const char* what;
        QByteArray file;
    };
    // A valid two-picture file; each case below breaks one thing in a copy of it or in a file
    // built the same way.
    const QByteArray good = makeHeader(2, 2) + makeBody(1) + makeBody(2);
    // The header is cut to 532 bytes, one short of 533. Width 481 comes with a body padded by 272
    // bytes, exactly the extra pixels of 481 x 272, so only the size field is wrong.
    const std::vector<Case> cases = {
        {"header cut short", good.left(532)},
        {"one letter of the magic", makeHeader(1, 1, 480, 272, "KXX") + makeBody(1)},
        {"two letters of the magic", makeHeader(1, 1, 480, 272, "KSX") + makeBody(1)},
        {"five pictures",
         makeHeader(5, 5) + makeBody(1) + makeBody(1) + makeBody(1) + makeBody(1) + makeBody(1)},
        {"pictures of another size", makeHeader(1, 1, 481, 272) + makeBody(1) + QByteArray(272, '\0')},
        {"body shorter than its pictures", good.left(good.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        card.dir.write("Setup/kcv_userimage.bin", c.file);
        card.dir.write("Setup/kcv_imageflag.bin", "\x01\x02\x03\x04");
        UserImageSlots images;
        fillSlot(images[0], 1);
        // A copy of slot 0 to compare with after the refused read.
        const UserImageSlot before = images[0];
        // count starts at 3 and must come back unchanged, as must slot 0 and its flag, even though
        // a valid flag file is present.
        int count = 3;
        QString reason;
        EXPECT_FALSE(ReadUserImages(images, count, card.imagePath(), &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(count, 3);
        EXPECT_EQ(images[0].name, before.name);
        EXPECT_EQ(images[0].flag, before.flag);
        EXPECT_EQ(images[0].pixels, before.pixels);
        EXPECT_EQ(images[0].palette, before.palette);
    }
    // With no file on the card at all, the read fails as well.
    Card empty;
    int count = 0;
    UserImageSlots images;
    EXPECT_FALSE(ReadUserImages(images, count, empty.imagePath()));
}

TEST(UserImageFile, FailedWritesLeaveTheCardAsItWas)
{
    Card card;
    const QByteArray old = makeHeader(1, 1) + makeBody(7);
    card.dir.write("Setup/kcv_userimage.bin", old);
    UserImageSlots images;
    fillSlot(images[0], 1);
    QString reason;
    // Counts 0 and 5 fall outside one to four and are refused.
    EXPECT_FALSE(WriteUserImages(images, 0, card.imagePath(), &reason));
    EXPECT_FALSE(WriteUserImages(images, 5, card.imagePath(), &reason));
    {
        // A limit of 4096 bytes is far below the 533 + 131328 = 131861 bytes that one picture
        // needs, so this write fails.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteUserImages(images, 1, card.imagePath(), &reason));
    }
    EXPECT_FALSE(reason.isEmpty());
    // The old bytes remain, no flag file appears, and the listing, hidden files included, shows
    // nothing but the original file.
    EXPECT_EQ(kcvtest::readAll(card.imagePath()), old);
    EXPECT_FALSE(QFile::exists(card.flagPath()));
    EXPECT_EQ(QDir(card.dir.path() + "/Setup").entryList(QDir::Files | QDir::Hidden),
              QStringList{"kcv_userimage.bin"});
}

// The pictures and their flags change together or not at all, whichever step of the two files fails.
TEST(UserImageFile, PicturesAndFlagsAreWrittenTogetherOrNotAtAll)
{
    using Step = AtomicFileFaults::Step;
    // nth counts the calls of a step; as the named files show, the first call belongs to the
    // picture file and the second to the flag file. Each fault makes its step fail with ENOSPC.
    const struct {
        Step step;
        int nth;
        const char* file;  // the file the reason names
    } faults[] = {
        {Step::Create, 1, "kcv_userimage.bin"}, {Step::Write, 1, "kcv_userimage.bin"},
        {Step::Flush, 1, "kcv_userimage.bin"},  {Step::Create, 2, "kcv_imageflag.bin"},
        {Step::Write, 2, "kcv_imageflag.bin"},  {Step::Flush, 2, "kcv_imageflag.bin"},
        {Step::Rename, 1, "kcv_userimage.bin"}, {Step::Rename, 2, "kcv_imageflag.bin"},
    };
    // Every fault is tried both with old files present and with an empty Setup folder.
    for (bool hadFiles : {true, false}) {
        for (const auto& f : faults) {
            SCOPED_TRACE(testing::Message()
                         << "step " << int(f.step) << " #" << f.nth << " old files " << hadFiles);
            Card card;
            QDir().mkpath(card.dir.file("Setup"));
            if (hadFiles) {
                card.dir.write("Setup/kcv_userimage.bin", makeHeader(1, 1) + makeBody(7));
                card.dir.write("Setup/kcv_imageflag.bin", QByteArray(MaxUserImages, '\x01'));
            }
            const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card.dir.path());
            UserImageSlots images;
            fillSlot(images[0], 1);
            fillSlot(images[1], 2);
            QString reason;
            // Clearing before and after confines the injected fault to this one WriteUserImages
            // call.
            AtomicFileFaults::clear();
            AtomicFileFaults::failAt(f.step, f.nth, ENOSPC);
            EXPECT_FALSE(WriteUserImages(images, 2, card.imagePath(), &reason));
            AtomicFileFaults::clear();
            // The reason names the file whose step failed, and treeDifferences against the earlier
            // snapshot must be empty.
            EXPECT_TRUE(reason.contains(f.file)) << reason.toStdString();
            EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card.dir.path())), QString());
        }
    }
}

TEST(UserImageFile, CardNamesMatchInAnyCase)
{
    Card card;
    // Both files exist only under upper-case names.
    card.dir.write("SETUP/KCV_USERIMAGE.BIN", makeHeader(1, 1) + makeBody(4));
    card.dir.write("SETUP/KCV_IMAGEFLAG.BIN", "\x05\x06\x07\x08");
    // The path found is the existing upper-case one.
    EXPECT_EQ(UserImageFilePath(), card.dir.path() + "/SETUP/KCV_USERIMAGE.BIN");
    UserImageSlots images;
    int count = 0;
    ASSERT_TRUE(ReadUserImages(images, count, card.imagePath()));
    EXPECT_EQ(count, 1);
    // Slot 3's flag comes from the fourth byte of the upper-case flag file.
    EXPECT_EQ(images[3].flag, 8);

    ASSERT_TRUE(WriteUserImages(images, 1, UserImageFilePath()));
    // Writing reuses both upper-case names, and no lower-case copies appear beside them.
    EXPECT_EQ(QDir(card.dir.path() + "/SETUP").entryList(QDir::Files),
              (QStringList{"KCV_IMAGEFLAG.BIN", "KCV_USERIMAGE.BIN"}));

    // A card without the files gets them under their usual names, in the Setup folder found there.
    Card fresh;
    // The folder here is a lower-case setup; the file name takes its usual lower case inside it.
    QDir().mkpath(fresh.dir.path() + "/setup");
    EXPECT_EQ(UserImageFilePath(), fresh.dir.path() + "/setup/kcv_userimage.bin");
}
