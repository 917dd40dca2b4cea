/*
 * Drives ImageConverterCore the way its window would: it loads a picture, paints into a 981 x 379
 * client image, sends keys, mouse moves and button changes, and then saves. It checks the pane
 * colours, the fitted crop frame and limits, the zoom text the core rewrites, and the 480 x 320
 * result bitmap. Expected colours come from the position picture at computed coordinates. Paint
 * sets m_cropLimit, so key and drag moves do nothing until the first Paint. OnMessage resizes the
 * frame from m_zoomText, and Save writes the result bitmap or reports why it did not.
 */
#include "content/ImageConverterCore.h"

#include "ImageConverterFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>

using convertertest::positionColor;
using convertertest::positionPicture;
using convertertest::savePicture;

namespace {

// Distinct background and pane colours let each pixel check tell which of the two was painted.
constexpr COLORREF kBack = RGB(1, 2, 3);
constexpr COLORREF kPane = RGB(200, 201, 202);

QImage paint(ImageConverterCore& core)
{
    // The left pane spans x 10..489, background shows at x 495, and the result pane runs from x
    // 500 to 979.
    QImage client(981, 379, QImage::Format_RGB32);
    core.Paint(client, kBack, kPane);
    return client;
}

QRgb rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRgb inverted(QRgb c)
{
    return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
}

// A failed load is reported through EXPECT but the test goes on, with the core returned as it
// stands.
ImageConverterCore opened(const QString& path)
{
    ImageConverterCore core;
    core.m_picturePath = path;
    EXPECT_TRUE(core.LoadPicture(path));
    return core;
}

}  // namespace

TEST(ImageConverterCore, PlainPanesUntilAPictureIsRead)
{
    ImageConverterCore core;
    const QImage client = paint(core);
    EXPECT_EQ(client.pixel(5, 5), rgb(kBack));
    EXPECT_EQ(client.pixel(10, 10), rgb(kPane));
    EXPECT_EQ(client.pixel(489, 329), rgb(kPane));
    EXPECT_EQ(client.pixel(495, 100), rgb(kBack));
    EXPECT_EQ(client.pixel(979, 329), rgb(kPane));
    // With no picture there is no result, so Save reports NothingToSave instead of trying the
    // unwritable path.
    EXPECT_TRUE(core.m_resultBitmap.isNull());
    EXPECT_EQ(core.Save("/nonexistent/picture.bmp"), ImageConverterCore::SaveResult::NothingToSave);
}

TEST(ImageConverterCore, PicturesOfEveryKindAreFittedAsTwentyFourBitOnes)
{
    kcvtest::TempDir dir;
    // An 8-bit picture and one with transparency are fitted like any other.
    QImage indexed = positionPicture(960, 640).convertToFormat(QImage::Format_Indexed8);
    QImage alpha(960, 640, QImage::Format_ARGB32);
    alpha.fill(qRgba(40, 80, 120, 0));
    for (const QString& path : {savePicture(dir, "a.gif", indexed, "GIF"), savePicture(dir, "b.png", alpha),
                                savePicture(dir, "c.bmp", indexed, "BMP")}) {
        if (!QFileInfo::exists(path))
            continue;  // no GIF writer in this Qt
        SCOPED_TRACE(path.toStdString());
        ImageConverterCore core = opened(path);
        // Every input is converted to RGB888 on load, whatever its format or alpha.
        EXPECT_EQ(core.Picture().format(), QImage::Format_RGB888);
        paint(core);
        ASSERT_FALSE(core.m_resultBitmap.isNull());
        // 960 x 640 at scale 0.5 displays as 480 x 320, so the limits are 10 + 480 and 10 + 320.
        EXPECT_EQ(core.m_cropLimit.x, 490);
        EXPECT_EQ(core.m_cropLimit.y, 330);
    }
    ImageConverterCore clear = opened(dir.file("b.png"));
    paint(clear);
    // A fully transparent pixel keeps its colour and loses its alpha.
    EXPECT_EQ(clear.m_resultBitmap.pixel(100, 100), qRgb(40, 80, 120));
}

TEST(ImageConverterCore, DrawingFitsCutsZoomOutlinesAndCrops)
{
    kcvtest::TempDir dir;
    ImageConverterCore core = opened(savePicture(dir, "wide.png", positionPicture(1920, 1080)));
    core.m_zoomText = "100";
    QImage client = paint(core);
    // 1920 x 1080 spans 270 pane rows: the zoom is cut to 84.
    EXPECT_EQ(core.m_zoomText, "84");
    EXPECT_EQ(core.m_cropLimit.x, 490);
    EXPECT_EQ(core.m_cropLimit.y, 280);
    // At zoom 84 the frame is 480 * 0.84 = 403 by 320 * 0.84 = 268 from (10, 10), ending inside
    // the 280 limit.
    EXPECT_EQ(core.m_crop, (RECT{10, 10, 413, 278}));

    // The pane shows the picture at a quarter; the frame's outline is inverted once at each
    // corner and along each side, the pixel inside it is not.
    EXPECT_EQ(client.pixel(300, 200), positionColor(1162, 762) | 0xFF000000);
    for (const QPoint corner : {QPoint(10, 10), QPoint(10, 278), QPoint(413, 278), QPoint(413, 10)}) {
        SCOPED_TRACE(testing::Message() << corner.x() << "," << corner.y());
        // At scale 0.25 each pane pixel maps to picture pixel (x - 10) * 4 + 2, the middle of its
        // 4 x 4 block; for example, (300, 200) gives (1162, 762).
        const QPoint picture((corner.x() - 10) * 4 + 2, (corner.y() - 10) * 4 + 2);
        const QRgb under = picture.y() < 1080 ? positionColor(picture.x(), picture.y()) : qRgb(0, 0, 0);
        EXPECT_EQ(client.pixel(corner), inverted(under));
    }
    EXPECT_EQ(client.pixel(200, 10), inverted(positionColor(762, 2)));
    // Only the outline is inverted; the pixel just inside the corner shows the picture unchanged.
    EXPECT_EQ(client.pixel(11, 11), positionColor(6, 6) | 0xFF000000);
    // Below the picture the pane shows black.
    EXPECT_EQ(client.pixel(100, 300), qRgb(0, 0, 0));

    // The result is the framed part, as the result pane shows it.
    EXPECT_EQ(core.m_resultBitmap.size(), QSize(480, 320));
    // The result pane shows the result bitmap unscaled from (500, 10).
    EXPECT_EQ(core.m_resultBitmap.pixel(0, 0), client.pixel(500, 10));
    EXPECT_EQ(core.m_resultBitmap.pixel(479, 319), client.pixel(979, 329));
    EXPECT_EQ(core.m_resultBitmap.pixel(0, 0), positionColor(1, 1) | 0xFF000000);
}

TEST(ImageConverterCore, ThinPortraitKeepsZoomOneAndFrameRulesFollowTheMessages)
{
    kcvtest::TempDir dir;
    ImageConverterCore thin = opened(savePicture(dir, "thin.png", positionPicture(4, 1000)));
    paint(thin);
    // 4 x 1000 displays one column wide, and the zoom stays at 1 rather than dropping to 0, so the
    // limit is 10 + 1.
    EXPECT_EQ(thin.m_zoomText, "1");
    EXPECT_EQ(thin.m_cropLimit.x, 11);

    ImageConverterCore core = opened(savePicture(dir, "exact.png", positionPicture(960, 640)));
    // Before the first drawing: the frame starts at the pane's corner, Right and Down do nothing.
    core.OnMessage();
    EXPECT_EQ(core.m_crop, (RECT{10, 10, 250, 170}));
    EXPECT_FALSE(core.OnArrowKey(CropStep::Right));
    EXPECT_FALSE(core.OnMouseMove(POINT{200, 200}));
    paint(core);
    EXPECT_TRUE(core.OnArrowKey(CropStep::Right));
    EXPECT_TRUE(core.OnArrowKey(CropStep::Down));
    EXPECT_EQ(core.m_crop, (RECT{11, 11, 251, 171}));
    // A move without the button held does nothing; with it the frame is centred and clamped.
    EXPECT_FALSE(core.OnMouseMove(POINT{300, 200}));
    core.OnLeftButton(true);
    EXPECT_TRUE(core.OnMouseMove(POINT{300, 200}));
    // Centred on (300, 200): left 300 - 120 = 180, top 200 - 80 = 120.
    EXPECT_EQ(core.m_crop, (RECT{180, 120, 420, 280}));
    EXPECT_TRUE(core.OnMouseMove(POINT{480, 320}));
    // Centring on (480, 320) would end at (600, 400), so the frame is clamped back to the 490 x
    // 330 limit.
    EXPECT_EQ(core.m_crop, (RECT{250, 170, 490, 330}));
    core.OnLeftButton(false);
    EXPECT_FALSE(core.OnMouseMove(POINT{100, 100}));
    paint(core);
    // A frame at (250, 170) at scale 0.5 starts at picture pixel (480, 320), one picture pixel to
    // a result pixel.
    EXPECT_EQ(core.m_resultBitmap.pixel(0, 0), positionColor(480, 320) | 0xFF000000);
    EXPECT_EQ(core.m_resultBitmap.pixel(479, 319), positionColor(959, 639) | 0xFF000000);

    // A zoom typed past the picture is cut at the next drawing; a smaller one applies.
    core.m_zoomText = "30";
    core.OnMessage();
    // Zoom 30 gives 480 * 0.3 = 144 by 320 * 0.3 = 96, with the top-left corner kept.
    EXPECT_EQ(core.m_crop, (RECT{250, 170, 394, 266}));
}

TEST(ImageConverterCore, FailedLoadKeepsThePreviousPicture)
{
    kcvtest::TempDir dir;
    ImageConverterCore core = opened(savePicture(dir, "first.png", positionPicture(300, 200)));
    const QImage before = core.Picture();
    // A PNG signature followed by junk, an empty file and a missing file each fail, and the loaded
    // picture stays as it was.
    EXPECT_FALSE(core.LoadPicture(dir.write("broken.png", "\x89PNG\r\n\x1a\n not really")));
    EXPECT_FALSE(core.LoadPicture(dir.write("empty.bmp", "")));
    EXPECT_FALSE(core.LoadPicture(dir.file("missing.jpg")));
    EXPECT_EQ(core.Picture(), before);
}

TEST(ImageConverterCore, SaveWritesTheResultOrKeepsTheOldFile)
{
    kcvtest::TempDir dir;
    ImageConverterCore core = opened(savePicture(dir, "p.png", positionPicture(960, 640)));
    paint(core);
    const QString target = dir.write("Setup/picture.bmp", "old picture");
    // The save under PICTURE.BMP is expected to replace the existing picture.bmp, as the size
    // check on the target confirms.
    EXPECT_EQ(core.Save(dir.file("Setup/PICTURE.BMP")), ImageConverterCore::SaveResult::Saved);
    EXPECT_EQ(QFileInfo(target).size(), 54 + 460800);
    const QImage back(target);
    // With the frame at the corner at this zoom, result pixels map one to one onto the picture.
    EXPECT_EQ(back.pixel(0, 0), positionColor(0, 0) | 0xFF000000);
    EXPECT_EQ(back.pixel(239, 159), positionColor(239, 159) | 0xFF000000);
    EXPECT_EQ(back.pixel(479, 319), positionColor(479, 319) | 0xFF000000);

    const QByteArray old = kcvtest::readAll(target);
    // A file where the Setup folder's parent should be, and a missing Setup folder, both make the
    // save fail, and the earlier file is left untouched.
    dir.write("Blocked", "a file where the folder would be");
    EXPECT_EQ(core.Save(dir.file("Blocked/Setup/picture.bmp")), ImageConverterCore::SaveResult::WriteFailed);
    EXPECT_EQ(core.Save(dir.file("NoSetup/picture.bmp")), ImageConverterCore::SaveResult::WriteFailed);
    EXPECT_EQ(kcvtest::readAll(target), old);
}
