#include "content/DisplayPicture.h"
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
    dir.write("Setup/picture.bmp", "old");

    ASSERT_TRUE(WritePictureBmp(path, picture));
    EXPECT_EQ(QFileInfo(path).size(), 54 + 460800);
    EXPECT_EQ(identify("%m %w %h %[bit-depth]", path), "BMP3 480 320 8");
    EXPECT_EQ(identify("%[pixel:p{0,0}]", path), "srgb(200,100,50)");
    EXPECT_EQ(identify("%[pixel:p{479,319}]", path), "srgb(1,2,250)");
    EXPECT_EQ(identify("%[pixel:p{5,5}]", path), "srgb(10,20,30)");

    QString reason;
    EXPECT_FALSE(WritePictureBmp(path, picture.scaled(480, 272), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(WritePictureBmp(dir.file("NoSetup/picture.bmp"), picture, &reason));
    EXPECT_EQ(QFileInfo(path).size(), 54 + 460800);
}
