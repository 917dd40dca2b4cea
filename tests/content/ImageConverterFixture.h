#pragma once
// Pictures for the display-picture converter's tests: every pixel's colour tells where it lies, so a
// saved crop shows which picture pixels it took.

#include "support/TempDir.h"

#include <QtGui/QImage>

namespace convertertest {

// Red and green are x and y modulo 256, blue holds their high bits.
inline QRgb positionColor(int x, int y)
{
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8));
}

inline QImage positionPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, positionColor(x, y));
    return image;
}

inline QString savePicture(const kcvtest::TempDir& dir, const QString& name, const QImage& image,
                           const char* format = nullptr)
{
    const QString path = dir.file(name);
    image.save(path, format);
    return path;
}

}  // namespace convertertest
