/*
 * Turns a picture file into an indexed 8-bit preview and paints it: LoadPreview scales and
 * quantizes into fresh buffers, SetIndexedImage expands indices and palette into an RGB32 image,
 * and paintEvent draws that image or the empty colour.
 */
#include "content/ui/BitmapStaticCtrl.h"

#include "content/PictureReduction.h"
#include "platform/ui/ColorConvert.h"

#include <QtGui/QPainter>

#include <new>

CBitmapStaticCtrl::CBitmapStaticCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CBitmapStaticCtrl::~CBitmapStaticCtrl() = default;

void CBitmapStaticCtrl::DeleteBitmap()
{
    m_bitmap = QImage();
    update();
}

BOOL CBitmapStaticCtrl::LoadPreview(const QString& path)
{
    DeleteBitmap();
    try {
        QImage scaled;
        if (!ScalePicture(path, scaled))
            return FALSE;
        // The old buffers are freed before the new ones are allocated; when quantizing fails, both
        // members stay null.
        m_palette.reset();
        m_indices.reset();
        auto palette = std::make_unique<BYTE[]>(1024);
        auto indices = std::make_unique<BYTE[]>(size_t(PreviewWidth) * PreviewHeight);
        if (!QuantizePicture(palette.get(), scaled, indices.get()))
            return FALSE;
        // Members change only after quantizing has succeeded.
        m_palette = std::move(palette);
        m_indices = std::move(indices);
        m_width = PreviewWidth;
        m_height = PreviewHeight;
        SetIndexedImage(m_height, m_indices.get(), m_width, m_palette.get());
        return HasBitmap() ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        m_indices.reset();
        DeleteBitmap();
        return FALSE;
    }
}

void CBitmapStaticCtrl::SetIndexedImage(int height, const BYTE* indices, int width, const BYTE* palette)
{
    QImage bitmap;
    // A size that is not positive leaves the image null, so paintEvent shows the empty colour.
    if (width > 0 && height > 0) {
        bitmap = QImage(width, height, QImage::Format_RGB32);
        if (!bitmap.isNull()) {
            bitmap.fill(Qt::black);
            DrawIndexedImage(indices, palette, &bitmap, width, height);
        }
    }
    m_bitmap = bitmap;
    update();
}

void CBitmapStaticCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With WA_OpaquePaintEvent set, Qt does not clear the background, so each branch fills the
    // whole rectangle itself.
    if (m_bitmap.isNull()) {
        painter.fillRect(rect(), toQColor(m_emptyColor));
        return;
    }
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(QPoint(0, 0), m_bitmap);
}
