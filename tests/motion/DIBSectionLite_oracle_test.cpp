/*
 * Has ImageMagick write an uncompressed 8-bit palette BMP and a 24-bit BMP. Each is loaded into
 * CDIBSectionLite, drawn at its own size, and compared pixel for pixel with Qt's decoding of the
 * same file.
 */
#include "motion/DIBSectionLite.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtGui/QPainter>

// ImageMagick writes the BMPs; the holder and Qt's own reader must see the same picture.
TEST(DIBSectionLiteOracle, ImageMagickBmpsDecodeAsQtDecodesThem)
{
    kcvtest::TempDir dir;
    struct Case {
        const char* name;
        QStringList type;
        int depth;
    } cases[] = {
        {"palette", {"-type", "Palette", "-colors", "200"}, 8},
        {"truecolor", {"-type", "TrueColor"}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name) + ".bmp");
        QProcess convert;
        // The odd width of 37 forces row padding (24-bit rows of 111 bytes pad to 112, and 8-bit
        // rows of 37 pad to 40). The fixed seed keeps the picture repeatable.
        convert.start("convert", QStringList{"-size", "37x23", "plasma:fractal", "-seed", "7"} + c.type +
                                     QStringList{"-compress", "None", "BMP3:" + path});
        ASSERT_TRUE(convert.waitForFinished(60000));
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();

        CDIBSectionLite dib;
        ASSERT_TRUE(dib.LoadBmp(path));
        EXPECT_EQ(dib.m_Info.bmiHeader.biBitCount, c.depth);
        // Both images are RGB32, so operator== compares their pixels directly.
        const QImage expected = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), QSize(37, 23));
        QImage ours(37, 23, QImage::Format_RGB32);
        QPainter p(&ours);
        // Drawing at the source size means no scaling can blur the comparison.
        ASSERT_TRUE(dib.DrawStretched(&p, 0, 0, 37, 23));
        p.end();
        EXPECT_TRUE(ours == expected);
    }
}
