#pragma once
// An off-screen picture to paint into before one copy to the screen: an RGB image with a painter
// that begins on first use. Per-pixel work (CTGraphics) asks for pixels(), which ends the painter
// first; the next painter() call begins a new one on the same image.
// Made for a screen of a whole pixel ratio (2 at a scale of 200 %), the image holds that many
// pixels a side for each of its own: texts are drawn at the screen's resolution, while CTGraphics
// draws each of its pixels as a square of them. Other ratios draw at 1 and leave the scaling to
// the copy.

#include "platform/WinTypes.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

class OffscreenImage {
public:
    // width and height in the widget's own pixels; pixelRatio: the screen's (the devicePixelRatioF of
    // the widget it is shown in; 1 only for a picture of one pixel a pixel, such as a Render for a
    // check). No default: a ratio left out would draw texts at 1 on a screen of 2.
    OffscreenImage(int width, int height, COLORREF fill, qreal pixelRatio);
    // The whole pixel ratio an image made for a screen of this ratio takes: 1 unless it is whole.
    static int WholePixelRatio(qreal pixelRatio);
    ~OffscreenImage();
    OffscreenImage(const OffscreenImage&) = delete;
    OffscreenImage& operator=(const OffscreenImage&) = delete;

    int width() const { return image_.width() / ratio_; }
    int height() const { return image_.height() / ratio_; }
    bool isNull() const { return image_.isNull(); }

    // The painter on the image; text and fills draw without antialiasing, as GDI does.
    QPainter& painter();
    // The image with no painter active on it.
    QImage& pixels();
    // Ends painting and copies the picture to the target at (x, y).
    void copyTo(QPainter& target, int x, int y);

private:
    int ratio_ = 1;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};
