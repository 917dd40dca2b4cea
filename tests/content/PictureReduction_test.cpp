/*
 * Checks the colour reduction that turns a picture into a 256-entry palette with one index byte
 * per pixel, the scaling of a picture file to the 480 x 272 preview, the content-based check of
 * which picture files are accepted, and the control that paints an indexed preview. The helper
 * reduce hands QuantizePicture an RGB888 copy and collects its palette and bottom-up index rows in
 * a Reduced. paletteColor and indexAt read those results back in QImage terms. ScalePicture and
 * IsSupportedPicture are driven through files written into a TempDir. The control tests either
 * load a picture through LoadPreview or give SetIndexedImage ready indices, then read the painted
 * pixels back with grab.
 */
#include "content/PictureReduction.h"
#include "content/Quantizer.h"
#include "content/ui/BitmapStaticCtrl.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <random>

namespace {

// Each palette entry takes four bytes, stored blue, green, red; this helper never reads the
// fourth. Entry 2, for example, sits at bytes 8 to 11, with its red at byte 10.
QRgb paletteColor(const BYTE* palette, int entry)
{
    return qRgb(palette[4 * entry + 2], palette[4 * entry + 1], palette[4 * entry]);
}

// The index of the pixel at (x, y), y counted from the top as QImage does.
int indexAt(const BYTE* indices, int x, int y)
{
    // Example: (0, 0) reads row PreviewHeight - 1, the last stored row, while (x, PreviewHeight -
    // 1) reads the first stored row at offset x.
    return indices[(PreviewHeight - 1 - y) * PreviewWidth + x];
}

// Room for one reduction: 256 palette entries of four bytes each, and one index per preview pixel.
struct Reduced {
    BYTE palette[1024];
    std::vector<BYTE> indices = std::vector<BYTE>(PreviewWidth * PreviewHeight);
};

Reduced reduce(const QImage& picture)
{
    Reduced r;
    // QuantizePicture always receives an RGB888 copy, whatever format the test built. A false
    // return fails the check, but the Reduced is still returned and examined.
    EXPECT_TRUE(QuantizePicture(r.palette, picture.convertToFormat(QImage::Format_RGB888), r.indices.data()));
    return r;
}

// Entries 252 to 255 must hold these four colours after every reduction, whatever colours the
// picture contains.
void expectFixedEntries(const BYTE* palette)
{
    EXPECT_EQ(paletteColor(palette, 252), qRgb(143, 143, 144));
    EXPECT_EQ(paletteColor(palette, 253), qRgb(247, 255, 255));
    EXPECT_EQ(paletteColor(palette, 254), qRgb(6, 6, 6));
    EXPECT_EQ(paletteColor(palette, 255), qRgb(0, 16, 60));
}

// Writes the image under name in the temporary folder in the given format, and returns the path so
// the code under test can open it.
QString savePicture(const kcvtest::TempDir& dir, const QString& name, const QImage& image, const char* format)
{
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

}  // namespace

TEST(ColourReduction, FewColoursAreKeptInInterleavedBitOrder)
{
    // Ordered by the bits red 7, green 7, blue 7, red 6, ...: F (000), A (001), B (010), E (011),
    // then D before C, which share 100 and differ in red bit 6.
    const QRgb F = qRgb(10, 20, 30), A = qRgb(0, 0, 255), B = qRgb(0, 255, 0), E = qRgb(0, 128, 128),
               D = qRgb(128, 0, 0), C = qRgb(255, 0, 0);
    QImage picture(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
    picture.fill(C);
    picture.setPixel(0, 0, A);
    picture.setPixel(479, 271, B);
    picture.setPixel(5, 100, D);
    picture.setPixel(200, 7, E);
    picture.setPixel(300, 271, F);

    const Reduced r = reduce(picture);
    const QRgb expected[] = {F, A, B, E, D, C};
    for (int e = 0; e < 6; ++e)
        EXPECT_EQ(paletteColor(r.palette, e), expected[e]) << "entry " << e;
    // With only six colours in use, every entry from 6 up to the fixed ones stays black.
    for (int e = 6; e < 252; ++e)
        ASSERT_EQ(paletteColor(r.palette, e), qRgb(0, 0, 0)) << "entry " << e;
    expectFixedEntries(r.palette);
    // Nothing was merged, so each pixel's index must lead back to its exact colour.
    for (int y = 0; y < PreviewHeight; ++y)
        for (int x = 0; x < PreviewWidth; ++x)
            ASSERT_EQ(paletteColor(r.palette, indexAt(r.indices.data(), x, y)), picture.pixel(x, y))
                << x << "," << y;
}

TEST(ColourReduction, OneColourTooManyMergesTheNewestDeepestNodes)
{
    // Reds 0 to 252 along the bottom row, which is taken first. Red 252 makes the 253rd leaf: the
    // newest level-7 node (252's own, one child) merges without gain, then the next newest, 250
    // with 251, whose mean is (250 + 251) / 2 = 250.
    QImage picture(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
    // The fill is also red 252, so every pixel outside the run of reds on the bottom row falls
    // into the same leaf as (252, 0, 0).
    picture.fill(qRgb(252, 0, 0));
    for (int k = 0; k <= 252; ++k)
        picture.setPixel(k, PreviewHeight - 1, qRgb(k, 0, 0));

    const Reduced r = reduce(picture);
    for (int e = 0; e < 250; ++e)
        ASSERT_EQ(paletteColor(r.palette, e), qRgb(e, 0, 0)) << "entry " << e;
    EXPECT_EQ(paletteColor(r.palette, 250), qRgb(250, 0, 0));
    // After the merge, reds 250 and 252 sit in adjacent entries 250 and 251, which gives 252
    // reduced entries ahead of the fixed ones.
    EXPECT_EQ(paletteColor(r.palette, 251), qRgb(252, 0, 0));
    expectFixedEntries(r.palette);

    const BYTE* bottom = r.indices.data();
    EXPECT_EQ(bottom[249], 249);
    EXPECT_EQ(bottom[250], 250);
    EXPECT_EQ(bottom[251], 250);  // as near to entry 250 as to 251: the first entry wins
    EXPECT_EQ(bottom[252], 251);
    // The top-left pixel is fill colour, red 252, and so maps to entry 251.
    EXPECT_EQ(indexAt(r.indices.data(), 0, 0), 251);
}

TEST(ColourReduction, FixedEntriesAreNeverUsedByPixels)
{
    // The fixed seed keeps the picture the same on every run. Up to 16 * 12 * 10 = 1920 colours
    // can appear, far more than the 252 free entries, so the reduction has to merge.
    std::mt19937 random(7);
    QImage picture(PreviewWidth, PreviewHeight, QImage::Format_RGB32);
    for (int y = 0; y < PreviewHeight; ++y)
        for (int x = 0; x < PreviewWidth; ++x)
            picture.setPixel(x, y,
                             qRgb(int(random() % 16) * 17, int(random() % 12) * 23, int(random() % 10) * 28));
    // Blocks of the four fixed colours exactly.
    const QRgb fixed[] = {qRgb(143, 143, 144), qRgb(247, 255, 255), qRgb(6, 6, 6), qRgb(0, 16, 60)};
    // Four 20 x 20 blocks, placed 30 pixels apart along the top, each hold one fixed colour
    // exactly.
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                picture.setPixel(30 * i + x, y, fixed[i]);

    const Reduced r = reduce(picture);
    expectFixedEntries(r.palette);
    // Even exact matches must map to one of entries 0 to 251, never to 252 to 255.
    EXPECT_TRUE(std::all_of(r.indices.begin(), r.indices.end(), [](BYTE i) { return i < 252; }));
}

TEST(ColourReduction, PortraitIsStretchedWholeToLandscape)
{
    kcvtest::TempDir dir;
    // In the 100 x 200 source, the quarters meet at x 50 and y 100.
    QImage portrait(100, 200, QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               yellow = qRgb(255, 255, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 100; ++x)
            portrait.setPixel(x, y, y < 100 ? (x < 50 ? red : green) : (x < 50 ? blue : yellow));
    QImage scaled;
    ASSERT_TRUE(ScalePicture(savePicture(dir, "portrait.png", portrait, "PNG"), scaled));
    // Stretching scales x by 4.8 and y by 1.36, so the quarter borders land at x 240 and y 136.
    // The corner checks below probe each border from both sides.
    ASSERT_EQ(scaled.size(), QSize(480, 272));
    ASSERT_EQ(scaled.format(), QImage::Format_RGB888);
    // No crop and no border: each quarter of the source fills a quarter of the result.
    EXPECT_EQ(scaled.pixel(0, 0), red);
    EXPECT_EQ(scaled.pixel(239, 135), red);
    EXPECT_EQ(scaled.pixel(240, 0), green);
    EXPECT_EQ(scaled.pixel(479, 135), green);
    EXPECT_EQ(scaled.pixel(0, 136), blue);
    EXPECT_EQ(scaled.pixel(239, 271), blue);
    EXPECT_EQ(scaled.pixel(240, 136), yellow);
    EXPECT_EQ(scaled.pixel(479, 271), yellow);
    QSet<QRgb> colors;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x)
            colors.insert(scaled.pixel(x, y));
    EXPECT_EQ(colors.size(), 4) << "stretching must not blend colours";
}

TEST(ColourReduction, TransparencyIsDroppedKeepingStoredColours)
{
    kcvtest::TempDir dir;
    QImage picture(2, 1, QImage::Format_ARGB32);
    // The first pixel is fully transparent and the second half transparent; only their colour
    // channels must survive.
    picture.setPixel(0, 0, qRgba(10, 200, 30, 0));
    picture.setPixel(1, 0, qRgba(90, 80, 70, 128));
    QImage scaled;
    ASSERT_TRUE(ScalePicture(savePicture(dir, "alpha.png", picture, "PNG"), scaled));
    EXPECT_EQ(scaled.pixel(0, 0), qRgb(10, 200, 30));
    // Each of the two source pixels covers one half of the 480-wide result, so (0, 0) comes from
    // the left pixel and (479, 271) from the right one.
    EXPECT_EQ(scaled.pixel(479, 271), qRgb(90, 80, 70));
}

TEST(IsSupportedPicture, DecidesByContent)
{
    kcvtest::TempDir dir;
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    const QString jpeg = savePicture(dir, "photo.jpg", image, "JPEG");
    const QByteArray gif = QByteArray::fromHex(
        "474946383961010001008000000000FFFFFF21F90401000000002C00000000010001000002024401003B");
    // The PNG bytes are kept so that a copy cut to 40 bytes can be tested further down.
    const QByteArray png = kcvtest::readAll(savePicture(dir, "full.png", image, "PNG"));
    struct Case {
        QString name;
        QByteArray bytes;
        BOOL supported;
    };
    // Names and contents are paired crosswise. A JPEG named .png and a BMP named .gif are
    // accepted, while GIF bytes named .png are refused.
    const std::vector<Case> cases = {
        {"picture.bmp", kcvtest::readAll(savePicture(dir, "a.bmp", image, "BMP")), TRUE},
        {"picture.jpeg", kcvtest::readAll(jpeg), TRUE},
        {"picture.png", png, TRUE},
        {"jpeg-named.png", kcvtest::readAll(jpeg), TRUE},
        {"bmp-named.gif", kcvtest::readAll(dir.file("a.bmp")), TRUE},
        {"picture.gif", gif, FALSE},
        {"gif-named.png", gif, FALSE},
        {"picture.tif", QByteArray::fromHex("49492A000800000000000000"), FALSE},
        {"notes.png", "just some text\n", FALSE},
        {"empty.bmp", "", FALSE},
        {"cut.png", png.left(40), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSupportedPicture(dir.write("cases/" + c.name, c.bytes)), c.supported)
            << c.name.toStdString();
    // A path with no file behind it also yields FALSE.
    EXPECT_FALSE(IsSupportedPicture(dir.file("missing.png")));
}

TEST(BitmapStaticCtrl, ShowsEmptyColourWithoutPicture)
{
    kcvtest::TempDir dir;
    CBitmapStaticCtrl ctrl;
    ctrl.resize(480, 272);
    // The colour painted while the control holds no picture.
    const QRgb emptyColor = qRgb(0x2F, 0x66, 0xFF);
    EXPECT_EQ(ctrl.grab().toImage().pixel(100, 100), emptyColor);

    QImage picture(48, 27, QImage::Format_RGB32);
    picture.fill(qRgb(20, 40, 60));
    // The 48 x 27 picture is scaled up to the full 480 x 272 preview before it is reduced, as
    // m_width and m_height show.
    ASSERT_TRUE(ctrl.LoadPreview(savePicture(dir, "p.bmp", picture, "BMP")));
    EXPECT_EQ(ctrl.m_width, 480);
    EXPECT_EQ(ctrl.m_height, 272);
    ASSERT_TRUE(ctrl.m_indices && ctrl.m_palette);
    // A single-colour picture reduces to one used entry, so the first index is 0 and entry 0 holds
    // that colour.
    EXPECT_EQ(ctrl.m_indices[0], 0);
    EXPECT_EQ(paletteColor(ctrl.m_palette.get(), 0), qRgb(20, 40, 60));
    EXPECT_EQ(ctrl.grab().toImage().pixel(100, 100), qRgb(20, 40, 60));

    const QString gif = dir.write(
        "p.gif", QByteArray::fromHex(
                     "474946383961010001008000000000FFFFFF21F90401000000002C00000000010001000002024401003B"));
    // The GIF is refused, and the picture loaded earlier is dropped with it, so the control falls
    // back to the empty colour.
    EXPECT_FALSE(ctrl.LoadPreview(gif));
    EXPECT_FALSE(ctrl.HasBitmap());
    EXPECT_EQ(ctrl.grab().toImage().pixel(100, 100), emptyColor);
}

TEST(BitmapStaticCtrl, ShowsIndicesBottomRowFirst)
{
    CBitmapStaticCtrl ctrl;
    ctrl.resize(480, 272);
    std::vector<BYTE> indices(480 * 272, 0);
    std::fill_n(indices.begin(), 480, BYTE(1));  // the first row stored is the bottom one
    BYTE palette[1024] = {};
    palette[0] = 255;      // entry 0 blue
    palette[4 + 2] = 255;  // entry 1 red
    // The height comes first and the width third. The indices use the same bottom-row-first layout
    // that QuantizePicture writes.
    ctrl.SetIndexedImage(272, indices.data(), 480, palette);
    const QImage shown = ctrl.grab().toImage();
    // Row 271, the bottom of the control, shows the first stored row in red; every row above it is
    // entry 0, blue.
    EXPECT_EQ(shown.pixel(10, 271), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(10, 270), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(10, 0), qRgb(0, 0, 255));

    QImage target(4, 4, QImage::Format_RGB32);
    // With a null palette DrawIndexedImage returns 0; target is not inspected.
    EXPECT_EQ(DrawIndexedImage(indices.data(), nullptr, &target, 4, 4), 0);
}
