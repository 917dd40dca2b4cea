/*
 * Makes an RGB image whose device pixel ratio is rounded to a whole ratio and fills it once. The
 * image hands out either a painter, made on first use, or its raw pixels; asking for pixels ends
 * the painter. Copying to a target goes through pixels(), so all painting is finished before the
 * copy.
 */
#include "skin/OffscreenImage.h"
#include "platform/LargePages.h"
#include "platform/ui/ColorConvert.h"

#include <algorithm>
#include <cmath>

int OffscreenImage::WholePixelRatio(qreal pixelRatio)
{
    // 2.0 gives 2 and 2.004 gives 2; 1.5, 1.25 and 9 each give 1, since only ratios from 2 to 8
    // within 0.01 of a whole number are kept.
    const long whole = std::lround(pixelRatio);
    return whole >= 2 && whole <= 8 && std::abs(pixelRatio - qreal(whole)) < 0.01 ? int(whole) : 1;
}

OffscreenImage::OffscreenImage(int width, int height, COLORREF fill, qreal pixelRatio)
    : ratio_(WholePixelRatio(pixelRatio)),
      image_(std::max(width, 1) * ratio_, std::max(height, 1) * ratio_, QImage::Format_RGB32)
{
    image_.setDevicePixelRatio(ratio_);
    populatePages(image_.constBits(), std::size_t(image_.sizeInBytes()));
    image_.fill(toQColor(fill));
}

OffscreenImage::~OffscreenImage() = default;

QPainter& OffscreenImage::painter()
{
    if (!painter_) {
        // A new painter is made after every pixels() call, so the render hints are set again here
        // each time, and any font or pen set on the old painter is lost.
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return *painter_;
}

QImage& OffscreenImage::pixels()
{
    // Ending the painter flushes its drawing into image_ before the pixels are read or written.
    painter_.reset();
    return image_;
}

void OffscreenImage::copyTo(QPainter& target, int x, int y)
{
    target.drawImage(x, y, pixels());
}
