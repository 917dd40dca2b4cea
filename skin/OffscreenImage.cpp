#include "skin/OffscreenImage.h"
#include "platform/LargePages.h"
#include "platform/ui/ColorConvert.h"

#include <algorithm>

OffscreenImage::OffscreenImage(int width, int height, COLORREF fill)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
{
    populatePages(image_.constBits(), std::size_t(image_.sizeInBytes()));
    image_.fill(toQColor(fill));
}

OffscreenImage::~OffscreenImage() = default;

QPainter& OffscreenImage::painter()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return *painter_;
}

QImage& OffscreenImage::pixels()
{
    painter_.reset();
    return image_;
}

void OffscreenImage::copyTo(QPainter& target, int x, int y)
{
    target.drawImage(x, y, pixels());
}
