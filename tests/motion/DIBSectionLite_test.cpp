/*
 * Checks CDIBSectionLite, which loads BMP files into a pixel section, sizes the colour table,
 * builds sections from memory and paints them scaled. Each test writes a file with BmpBuilder into
 * a TempDir, then calls LoadBmp or CreateSection. It then reads the public fields m_Info, m_pBits,
 * m_nSectionSize and m_nColorEntries directly. Where the picture matters, it compares what
 * DrawStretched paints against Qt's own BMP decoding of the same file. A section must be loaded
 * before drawing; a failed load either keeps the earlier picture or empties the holder, depending
 * on where it failed.
 */
#include "motion/DIBSectionLite.h"

#include "support/BmpBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QPainter>

using kcvtest::BmpBuilder;

namespace {

// The holder's picture drawn 1:1, as a plain RGB image.
QImage drawn(CDIBSectionLite& dib)
{
    // Every file these tests load is bottom-up with a positive height, so the header's width and
    // height give the image size directly.
    const int w = dib.m_Info.bmiHeader.biWidth;
    const int h = dib.m_Info.bmiHeader.biHeight;
    QImage out(w, h, QImage::Format_RGB32);
    // Magenta marks any pixel DrawStretched leaves unpainted, so it shows up as a colour mismatch
    // against Qt's decode.
    out.fill(Qt::magenta);
    QPainter p(&out);
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(dib.DrawStretched(&p, 0, 0, w, h));
    return out;
}

QByteArray sectionBytes(const CDIBSectionLite& dib)
{
    // Copies exactly m_nSectionSize bytes, so comparisons cover row padding and any zero-filled
    // tail as well as the pixels.
    return QByteArray(reinterpret_cast<const char*>(dib.m_pBits), dib.m_nSectionSize);
}

}  // namespace

TEST(DIBSectionLite, ColorTableEntries)
{
    struct Case {
        WORD bits;
        DWORD clrUsed;
        DWORD compression;
        int expected;
    } cases[] = {
        {1, 0, 0, 2},   {4, 0, 0, 16},  {8, 0, 0, 256}, {8, 16, 0, 16}, {8, 300, 0, 256}, {8, 256, 0, 256},
        {4, 17, 0, 16}, {16, 0, 0, 0},  {16, 0, 3, 3},  {32, 0, 3, 3},  {32, 2, 3, 2},    {32, 5, 0, 0},
        {24, 0, 0, 0},  {24, 12, 0, 0}, {24, 0, 3, 0},  {2, 0, 0, 0},   {0, 0, 0, 0},
    };
    // Worked cases: 8 bits with biClrUsed 16 gives 16, and 300 is capped at 256. 4 bits with 17 is
    // capped at 16 = 1 << 4. 16 and 32 bits get 3 mask entries only with compression 3, or
    // biClrUsed when it is set, as with 2. 24 bits and the unsupported depths 2 and 0 always give
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(CDIBSectionLite::ColorTableEntries(c.bits, c.clrUsed, c.compression), c.expected)
            << c.bits << " " << c.clrUsed << " " << c.compression;
}

TEST(DIBSectionLite, LoadsWellFormedFilesOfEveryDepthAsQtReadsThem)
{
    kcvtest::TempDir dir;
    struct Case {
        const char* name;
        BmpBuilder bmp;
    } cases[] = {
        {"1", BmpBuilder(13, 5, 1).color(0, 200, 10, 10).color(1, 10, 220, 30)},
        {"4", BmpBuilder(7, 3, 4)},
        {"8", BmpBuilder(9, 4, 8).color(37, 1, 2, 3)},
        {"16", BmpBuilder(5, 3, 16)},
        {"16-565", BmpBuilder(5, 3, 16).compression(3).colorEntries(3)},
        {"24", BmpBuilder(7, 3, 24)},
        {"32", BmpBuilder(3, 2, 32)},
    };
    // BI_BITFIELDS 5-6-5 masks in the three colour entries.
    cases[4].bmp.color(0, 0, 0xF8, 0).color(1, 0, 0x07, 0xE0).color(2, 0, 0, 0x1F);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name) + ".bmp");
        ASSERT_TRUE(c.bmp.write(path));
        CDIBSectionLite dib;
        ASSERT_TRUE(dib.LoadBmp(path));
        // Qt's reader is the reference decoding; converting to RGB32 makes both images comparable
        // pixel by pixel.
        const QImage expected = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        const QImage ours = drawn(dib);
        ASSERT_EQ(ours.size(), expected.size());
        // Qt widens 5- and 6-bit channels by shifting, we scale them to the full 0..255: full red is 255.
        const int tolerance = dib.m_Info.bmiHeader.biBitCount == 16 ? 7 : 0;
        // Every pixel is compared, channel by channel, so a wrong row order or palette lookup
        // fails at the first differing point.
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                ASSERT_LE(qAbs(qRed(a) - qRed(b)), tolerance) << x << "," << y;
                ASSERT_LE(qAbs(qGreen(a) - qGreen(b)), tolerance) << x << "," << y;
                ASSERT_LE(qAbs(qBlue(a) - qBlue(b)), tolerance) << x << "," << y;
            }
        }
    }
}

TEST(DIBSectionLite, HeaderColourTableAndPixelsAsTheFileSays)
{
    kcvtest::TempDir dir;
    // 24 bits at offset 54 whose bfSize covers all its pixels: no colour table, biSizeImage filled in.
    BmpBuilder plain(10, 3, 24);
    ASSERT_TRUE(plain.write(dir.file("a.bmp")));
    CDIBSectionLite dib;
    ASSERT_TRUE(dib.LoadBmp(dir.file("a.bmp")));
    // A 24-bit file carries no colour table.
    EXPECT_EQ(dib.m_nColorEntries, 0);
    // Ten pixels of 3 bytes make 30 bytes, rounded up to a 4-byte stride of 32; times 3 rows that
    // is 96.
    EXPECT_EQ(dib.m_Info.bmiHeader.biSizeImage, DWORD(32 * 3));
    EXPECT_EQ(sectionBytes(dib), plain.pixelBytes());

    // biClrUsed 16 reads 16 entries and the pixels follow at bfOffBits.
    BmpBuilder sixteen = BmpBuilder(4, 2, 8).clrUsed(16).color(15, 9, 8, 7);
    ASSERT_TRUE(sixteen.write(dir.file("b.bmp")));
    ASSERT_TRUE(dib.LoadBmp(dir.file("b.bmp")));
    EXPECT_EQ(dib.m_nColorEntries, 16);
    EXPECT_EQ(dib.m_Info.bmiColors[15].rgbRed, 9);
    // Entry 16 lies past the 16 read from the file and stays zero, even though this holder earlier
    // loaded another file.
    EXPECT_EQ(dib.m_Info.bmiColors[16].rgbRed, 0);
    EXPECT_EQ(sectionBytes(dib), sixteen.pixelBytes());

    // biClrUsed 300 reads 256.
    ASSERT_TRUE(BmpBuilder(4, 2, 8).clrUsed(300).colorEntries(256).write(dir.file("c.bmp")));
    // The builder writes all 256 entries, so the file is long enough for the capped count.
    ASSERT_TRUE(dib.LoadBmp(dir.file("c.bmp")));
    EXPECT_EQ(dib.m_nColorEntries, 256);

    // A bfSize short of the pixels loads bfSize - bfOffBits bytes; the rest of the section stays zero.
    BmpBuilder shortSize(4, 4, 24);
    // Pixels of a 4 x 4 24-bit picture need a 12-byte stride, 48 bytes in all; bfSize allows only
    // 20 of them.
    shortSize.fileSize(54 + 20);
    ASSERT_TRUE(shortSize.write(dir.file("d.bmp")));
    ASSERT_TRUE(dib.LoadBmp(dir.file("d.bmp")));
    EXPECT_EQ(dib.m_Info.bmiHeader.biSizeImage, DWORD(20));
    // The section is still sized from width and height (12 x 4 = 48), not from the shortened
    // biSizeImage.
    EXPECT_EQ(dib.m_nSectionSize, 48);
    EXPECT_EQ(sectionBytes(dib), shortSize.pixelBytes().left(20) + QByteArray(28, '\0'));
}

TEST(DIBSectionLite, RefusedFilesKeepThePictureHeldBefore)
{
    kcvtest::TempDir dir;
    BmpBuilder good(6, 2, 24);
    ASSERT_TRUE(good.write(dir.file("good.bmp")));

    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"missing", {}},
        {"not BM", BmpBuilder(6, 2, 24).type(0x4142).build()},
        {"cut in file header", BmpBuilder(6, 2, 24).build().left(10)},
        {"cut in info header", BmpBuilder(6, 2, 24).build().left(40)},
        {"info header 108", BmpBuilder(6, 2, 24).infoSize(108).build()},
        {"info header 124", BmpBuilder(6, 2, 24).infoSize(124).build()},
        {"colour table cut", BmpBuilder(6, 2, 8).build().left(54 + 100)},
        {"top-down", BmpBuilder(6, -2, 24).build()},
        {"bfSize below bfOffBits", BmpBuilder(6, 2, 24).fileSize(40).build()},
        {"pixels cut short", BmpBuilder(6, 2, 24).fileSize(54 + 48).truncatePixels(30).build()},
        {"size 0", BmpBuilder(6, 2, 24).fileSize(54).build()},
        {"zero height", BmpBuilder(6, 0, 24).build()},
        {"negative width and height", BmpBuilder(-6, -2, 24).build()},
        {"huge width",
         BmpBuilder(0x7FFFFFFF, 2, 32).fileSize(0xFFFFFFFF).pixels(QByteArray(64, 'x')).build()},
        {"huge offset", BmpBuilder(6, 2, 24).offBits(0xFFFFFF00u).fileSize(0xFFFFFFFFu).build().left(200)},
        {"past the cap", BmpBuilder(20000, 1, 8).build()},
        {"wrapping in 32 bits",
         BmpBuilder(0x08000001, 1, 32).fileSize(0xFFFFFFFF).pixels(QByteArray(64, 'x')).build()},
    };
    // Each case first loads the good 6 x 2 file, then tries the bad one in the same holder. This
    // shows that a refusal at the file checks leaves width, depth and pixels exactly as they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIBSectionLite dib;
        ASSERT_TRUE(dib.LoadBmp(dir.file("good.bmp")));
        const QString path = dir.file("bad.bmp");
        // Removing the file first lets the "missing" case, whose bytes are null, find no file at
        // all.
        QFile::remove(path);
        if (!c.bytes.isNull())
            dir.write("bad.bmp", c.bytes);
        EXPECT_FALSE(dib.LoadBmp(path));
        EXPECT_EQ(dib.m_Info.bmiHeader.biWidth, 6);
        EXPECT_EQ(dib.m_Info.bmiHeader.biBitCount, 24);
        // The good picture's 18-byte rows pad to 20, so 40 bytes are compared.
        EXPECT_EQ(sectionBytes(dib), good.pixelBytes());
    }
}

TEST(DIBSectionLite, AFailedSectionEmptiesTheHolderAndEmptyDrawsNothing)
{
    kcvtest::TempDir dir;
    ASSERT_TRUE(BmpBuilder(6, 2, 24).write(dir.file("good.bmp")));
    // Run-length compression passes the file checks but makes no section.
    ASSERT_TRUE(BmpBuilder(6, 2, 8).compression(1).write(dir.file("rle.bmp")));
    CDIBSectionLite dib;
    ASSERT_TRUE(dib.LoadBmp(dir.file("good.bmp")));
    // Run-length data passes the file checks but fails when the section is made. Unlike the
    // refusals above, this empties the holder: no bits, zero width, no colour entries.
    EXPECT_FALSE(dib.LoadBmp(dir.file("rle.bmp")));
    EXPECT_EQ(dib.m_pBits, nullptr);
    EXPECT_EQ(dib.m_Info.bmiHeader.biWidth, 0);
    EXPECT_EQ(dib.m_nColorEntries, 0);

    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    // With no section, drawing returns false and paints nothing, so the white fill survives.
    EXPECT_FALSE(dib.DrawStretched(&p, 0, 0, 8, 8));
    p.end();
    EXPECT_EQ(target.pixel(4, 4), qRgb(255, 255, 255));
    // There is no memory device context without a section, yet releasing one still reports
    // success.
    EXPECT_EQ(dib.AcquireMemDC(), nullptr);
    EXPECT_TRUE(dib.ReleaseMemDC());
}

TEST(DIBSectionLite, CreateSectionCopiesNoMoreThanTheSectionHolds)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    // biSizeImage claims 1000 bytes, but a 2 x 2 24-bit section has 6-byte rows padded to 8, so 16
    // bytes; only those 16 are copied.
    info.bmiHeader.biSizeImage = 1000;
    const QByteArray bits(1000, '\x5A');
    CDIBSectionLite dib;
    ASSERT_TRUE(dib.CreateSection(&info, bits.constData()));
    EXPECT_EQ(dib.m_nSectionSize, 16);
    EXPECT_EQ(sectionBytes(dib), QByteArray(16, '\x5A'));
    // A null header fails, and the failure drops the section made just before.
    EXPECT_FALSE(dib.CreateSection(nullptr, nullptr));
    EXPECT_EQ(dib.m_pBits, nullptr);
    // Without pixel bytes the section is zero-filled and biSizeImage becomes stride x height.
    info.bmiHeader.biSizeImage = 0;
    // Null pixel data with biSizeImage 0 still makes a section.
    ASSERT_TRUE(dib.CreateSection(&info, nullptr));
    EXPECT_EQ(dib.m_Info.bmiHeader.biSizeImage, DWORD(16));
    EXPECT_EQ(sectionBytes(dib), QByteArray(16, '\0'));
}

TEST(DIBSectionLite, DrawsStretchedWithoutSmoothing)
{
    kcvtest::TempDir dir;
    // Two pixels: black left, white right.
    BmpBuilder bmp(2, 1, 24);
    // A black pixel, a white pixel, then two padding bytes that bring the row to its 8-byte
    // stride.
    bmp.pixels(QByteArray("\x00\x00\x00\xFF\xFF\xFF\x00\x00", 8));
    ASSERT_TRUE(bmp.write(dir.file("two.bmp")));
    CDIBSectionLite dib;
    ASSERT_TRUE(dib.LoadBmp(dir.file("two.bmp")));
    QImage target(20, 4, QImage::Format_RGB32);
    target.fill(Qt::red);
    QPainter p(&target);
    // Smoothing is switched on deliberately. DrawStretched still scales without blending, so
    // stretching 2 columns to 20 gives a hard edge at x = 10 with no grey between.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    ASSERT_TRUE(dib.DrawStretched(&p, 0, 0, 20, 4));
    p.end();
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(target.pixel(x, 2), x < 10 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x;
}
