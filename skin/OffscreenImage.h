#pragma once
// An off-screen picture to paint into before one copy to the screen: an RGB image with a painter
// that begins on first use. Per-pixel work (CTGraphics) asks for pixels(), which ends the painter
// first; the next painter() call begins a new one on the same image.

#include "platform/WinTypes.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

class OffscreenImage {
public:
    OffscreenImage(int width, int height, COLORREF fill = 0);
    ~OffscreenImage();
    OffscreenImage(const OffscreenImage&) = delete;
    OffscreenImage& operator=(const OffscreenImage&) = delete;

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool isNull() const { return image_.isNull(); }

    // The painter on the image; text and fills draw without antialiasing, as GDI does.
    QPainter& painter();
    // The image with no painter active on it.
    QImage& pixels();
    // Ends painting and copies the picture to the target at (x, y).
    void copyTo(QPainter& target, int x, int y);

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};
