/*
 * Checks ReadMotionSnapshot, which reads an 8- or 24-bit BMP into a MotionSnapshot's header,
 * colour table and pixel bytes. It deletes the file only after a successful read; a refused file
 * stays on disk and the snapshot keeps its earlier pixels. MotionSnapshotImage then paints the
 * snapshot onto a canvas of the size it is given.
 */
#include "motion/MotionSnapshot.h"

#include "support/BmpBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

using kcvtest::BmpBuilder;

TEST(MotionSnapshot, ReadsEightAndTwentyFourBitFilesAndDeletesThem)
{
    kcvtest::TempDir dir;
    const QString path = dir.file("Image1.bmp");

    BmpBuilder eight(9, 4, 8);
    eight.color(200, 10, 20, 30);
    ASSERT_TRUE(eight.write(path));
    MotionSnapshot s;
    ASSERT_TRUE(ReadMotionSnapshot(path, s));
    // A successful read deletes the file.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(s.pixels, eight.pixelBytes());
    EXPECT_EQ(s.info.bmiColors[200].rgbGreen, 20);
    EXPECT_EQ(s.info.bmiHeader.biWidth, 9);

    // The pixel count is the file length after the headers, whatever bfOffBits says.
    BmpBuilder color(5, 3, 24);
    // With bfOffBits 0 the pixels are still the bytes after the 54 header bytes, since a 24-bit
    // file has no colour table.
    color.offBits(0);
    ASSERT_TRUE(color.write(path));
    ASSERT_TRUE(ReadMotionSnapshot(path, s));
    EXPECT_EQ(s.pixels, color.pixelBytes());
    // Reading a 24-bit file clears the colour table left by the 8-bit read.
    EXPECT_EQ(s.info.bmiColors[200].rgbGreen, 0);

    // Drawn onto the owner's W x H: the picture from the top-left, the rest black.
    const QImage image = MotionSnapshotImage(s, 7, 4);
    const QImage expected = QImage::fromData(color.build(), "BMP").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), expected.pixel(0, 0));
    EXPECT_EQ(image.pixel(4, 2), expected.pixel(4, 2));
    // The canvas is 7 x 4 and the picture 5 x 3, so column 6 and row 3 stay black.
    EXPECT_EQ(image.pixel(6, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(0, 3), qRgb(0, 0, 0));
    // A zero canvas width gives a null image.
    EXPECT_TRUE(MotionSnapshotImage(s, 0, 4).isNull());
}

TEST(MotionSnapshot, RefusesDamagedFilesAndKeepsThem)
{
    kcvtest::TempDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"32 bits", BmpBuilder(4, 2, 32).build()},
        {"16 bits", BmpBuilder(4, 2, 16).build()},
        {"not BM", BmpBuilder(4, 2, 24).type(0x5A5A).build()},
        {"shorter than the file header", QByteArray("BM\x10\0", 4)},
        {"shorter than the info header", BmpBuilder(4, 2, 24).build().left(30)},
        {"shorter than the colour table", BmpBuilder(4, 2, 8).build().left(54 + 512)},
        {"pixels short of the rows", BmpBuilder(4, 2, 24).truncatePixels(23).build()},
        {"eight-bit pixels short", BmpBuilder(8, 8, 8).truncatePixels(63).build()},
        {"zero width", BmpBuilder(0, 2, 24).pixels(QByteArray(16, 'x')).build()},
        {"zero height", BmpBuilder(4, 0, 24).pixels(QByteArray(16, 'x')).build()},
        {"huge", BmpBuilder(100000, 100000, 24).pixels(QByteArray(16, 'x')).build()},
    };
    // Each refusal keeps the file on disk and the snapshot's "kept" pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write("Image2.bmp", c.bytes);
        MotionSnapshot s;
        s.pixels = "kept";
        EXPECT_FALSE(ReadMotionSnapshot(path, s));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(s.pixels, QByteArray("kept"));
    }
    MotionSnapshot s;
    EXPECT_FALSE(ReadMotionSnapshot(dir.file("missing.bmp"), s));
    // Top-down files are whole pictures too.
    const QString path = dir.write("Image2.bmp", BmpBuilder(4, -2, 24).build());
    EXPECT_TRUE(ReadMotionSnapshot(path, s));
}
