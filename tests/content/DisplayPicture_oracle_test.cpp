/*
 * Checks the BMP files this code writes by reading them back with ImageMagick's identify, run as a
 * separate process, so a file passes only when an outside reader sees the expected format, size,
 * depth and pixel colours. The first test writes a filled picture directly through
 * WritePictureBmp. The second loads a picture into ImageConverterCore, paints it, drags the crop
 * frame and saves. It then compares sampled pixels with the source colours the crop should take.
 */
#include "content/DisplayPicture.h"
#include "content/ImageConverterCore.h"

#include "ImageConverterFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtGui/QImage>

namespace {

// What ImageMagick reads from the file.
std::string identify(const QString& format, const QString& path)
{
    QProcess process;
    process.start("identify", {"-format", format, path});
    // A run that takes over 20 seconds or exits non-zero yields text starting "identify failed".
    // That text never equals an expected answer, so the EXPECT_EQ using it fails and shows
    // ImageMagick's error output.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return "identify failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

TEST(WritePictureBmp, WritesA24BitBmpThatOtherToolsRead)
{
    kcvtest::TempDir dir;
    QImage picture(DisplayPictureWidth, DisplayPictureHeight, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(0, 0, qRgb(200, 100, 50));   // top left
    picture.setPixel(479, 319, qRgb(1, 2, 250));  // bottom right
    const QString path = dir.file("Setup/picture.bmp");
    // An older file sits at the target first; the size checks show the write replaced it.
    dir.write("Setup/picture.bmp", "old");

    ASSERT_TRUE(WritePictureBmp(path, picture));
    // 54 header bytes plus 480 * 320 pixels at 3 bytes each, 460800, with no row padding since a
    // 1440-byte row is already a multiple of 4.
    EXPECT_EQ(QFileInfo(path).size(), 54 + 460800);
    EXPECT_EQ(identify("%m %w %h %[bit-depth]", path), "BMP3 480 320 8");
    EXPECT_EQ(identify("%[pixel:p{0,0}]", path), "srgb(200,100,50)");
    EXPECT_EQ(identify("%[pixel:p{479,319}]", path), "srgb(1,2,250)");
    EXPECT_EQ(identify("%[pixel:p{5,5}]", path), "srgb(10,20,30)");

    QString reason;
    // A picture of 272 rows is refused with a reason, and the good file written before keeps its
    // full size.
    EXPECT_FALSE(WritePictureBmp(path, picture.scaled(480, 272), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(WritePictureBmp(dir.file("NoSetup/picture.bmp"), picture, &reason));
    EXPECT_EQ(QFileInfo(path).size(), 54 + 460800);
}

TEST(ImageConverterCore, SavedCropIsWhatImageMagickReads)
{
    kcvtest::TempDir dir;
    ImageConverterCore core;
    core.m_picturePath = convertertest::savePicture(dir, "p.png", convertertest::positionPicture(1920, 1280));
    ASSERT_TRUE(core.LoadPicture(core.m_picturePath));
    QImage client(981, 379, QImage::Format_RGB32);
    core.Paint(client, 0, 0);
    // Frame moved to (110, 50): the crop starts at picture pixel (400, 160), two picture pixels a
    // result pixel.
    core.OnLeftButton(true);
    // The move centres the 240 x 160 frame on the cursor: left 230 - 120 = 110, top 130 - 80 = 50.
    ASSERT_TRUE(core.OnMouseMove(POINT{230, 130}));
    core.Paint(client, 0, 0);
    ASSERT_EQ(core.m_crop, (RECT{110, 50, 350, 210}));
    const QString path = dir.file("Setup/picture.bmp");
    QDir().mkpath(dir.file("Setup"));
    ASSERT_EQ(core.Save(path), ImageConverterCore::SaveResult::Saved);
    EXPECT_EQ(identify("%m %w %h %[bit-depth]", path), "BMP3 480 320 8");
    const auto expect = [&](int x, int y) {
        // The test expects each result pixel to take the lower-right pixel of its 2 x 2 picture
        // block.
        const QRgb c = convertertest::positionColor(400 + 2 * x + 1, 160 + 2 * y + 1);
        return QStringLiteral("srgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).toStdString();
    };
    for (const QPoint p : {QPoint(0, 0), QPoint(479, 0), QPoint(0, 319), QPoint(479, 319), QPoint(123, 45)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(identify(QStringLiteral("%[pixel:p{%1,%2}]").arg(p.x()).arg(p.y()), path),
                  expect(p.x(), p.y()));
        // The in-memory result must match the file too; alpha is masked off, since the BMP has
        // none.
        EXPECT_EQ(core.m_resultBitmap.pixel(p) & 0xFFFFFF,
                  convertertest::positionColor(400 + 2 * p.x() + 1, 160 + 2 * p.y() + 1) & 0xFFFFFF);
    }
}
