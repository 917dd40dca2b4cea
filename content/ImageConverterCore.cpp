/*
 * Holds the converter's picture, crop frame and zoom, and paints them into an off-screen client
 * image. LoadPicture decodes a file to 24-bit RGB. Paint fills the background and both panes, and
 * once a path and a picture exist it calls DrawPicture. DrawPicture fits the picture to the source
 * pane, cuts the zoom to what the picture can fill, draws the frame as an inverted outline, and
 * stretches the framed area into the result pane and the 480 x 320 result bitmap. The mouse and
 * key handlers only move m_crop within m_cropLimit, which DrawPicture sets, and Save writes the
 * last result bitmap.
 */
#include "content/ImageConverterCore.h"

#include "content/DisplayPicture.h"

#include <QtGui/QImageReader>

#include <algorithm>

namespace {

// The COLORREF is taken apart with the GetXValue macros and rebuilt as a Qt RGB value.
QRgb rgbOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void fill(QImage& image, const RECT& r, COLORREF c)
{
    // Intersecting with the image stops a rectangle that overhangs it from writing past a scan
    // line; an empty intersection draws nothing.
    const QRect area = QRect(r.left, r.top, r.Width(), r.Height()) & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, rgbOf(c));
    }
}

// Each target pixel takes the source pixel under its centre, as a stretch that deletes lines does;
// source pixels outside the picture are black, so the area beyond a picture is never read.
void stretchNearest(const QImage& picture, const RECT& source, QImage& target, const RECT& to)
{
    const qint64 sw = source.Width();
    const qint64 sh = source.Height();
    const qint64 dw = to.Width();
    const qint64 dh = to.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // Only target pixels inside the client image are visited, while sampling still uses the full
    // destination rectangle.
    const QRect visible = QRect(to.left, to.top, int(dw), int(dh)) & target.rect();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        // Centre sampling in integers: target row y maps to source.top + floor((2·(y − to.top) +
        // 1)·sh / (2·dh)). For example, sh 640 into dh 320 gives row 0 → 1 and row 1 → 3, so every
        // other source line is dropped.
        const qint64 sy = source.top + ((2 * (y - to.top) + 1) * sh) / (2 * dh);
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        const bool rowInside = sy >= 0 && sy < picture.height();
        const uchar* from = rowInside ? picture.constScanLine(int(sy)) : nullptr;
        for (int x = visible.left(); x <= visible.right(); ++x) {
            const qint64 sx = source.left + ((2 * (x - to.left) + 1) * sw) / (2 * dw);
            if (from && sx >= 0 && sx < picture.width()) {
                // The picture is RGB888, so pixel sx starts 3·sx bytes into the line.
                const uchar* p = from + 3 * sx;
                line[x] = qRgb(p[0], p[1], p[2]);
            } else {
                line[x] = qRgb(0, 0, 0);
            }
        }
    }
}

void invert(QImage& image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    line[x] = qRgb(255 - qRed(line[x]), 255 - qGreen(line[x]), 255 - qBlue(line[x]));
}

// The outline (L, T) to (L, B) to (R, B) to (R, T) to (L, T) in the inverting mix mode, each side
// without its end point as line drawing leaves it out, so every corner is inverted once.
void invertOutline(QImage& image, const RECT& f)
{
    for (LONG y = f.top; y < f.bottom; ++y)
        invert(image, f.left, y);
    for (LONG x = f.left; x < f.right; ++x)
        invert(image, x, f.bottom);
    for (LONG y = f.bottom; y > f.top; --y)
        invert(image, f.right, y);
    for (LONG x = f.right; x > f.left; --x)
        invert(image, x, f.top);
}

// The picture at 24 bits with every pixel's stored colour, transparent or not.
QImage toRgb(const QImage& decoded)
{
    // The non-premultiplied ARGB32 form lets the copy below read each channel as stored; alpha is
    // then left out.
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    QImage rgb(argb.size(), QImage::Format_RGB888);
    // A failed conversion or allocation gives a null image, which LoadPicture treats as a failed
    // load.
    if (argb.isNull() || rgb.isNull())
        return {};
    for (int y = 0; y < argb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* to = rgb.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            to[3 * x] = uchar(qRed(from[x]));
            to[3 * x + 1] = uchar(qGreen(from[x]));
            to[3 * x + 2] = uchar(qBlue(from[x]));
        }
    }
    return rgb;
}

}  // namespace

void ImageConverterCore::ResetFrame()
{
    m_zoomText = QStringLiteral("50");
    m_crop = RECT{};
}

BOOL ImageConverterCore::LoadPicture(const QString& path)
{
    QImageReader reader(path);
    // Content-based detection still decodes a file with a misleading extension, and with
    // auto-transform off the pixels keep their stored orientation.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QImage decoded = reader.read();
    if (decoded.isNull() || decoded.width() <= 0 || decoded.height() <= 0)
        return FALSE;
    const QImage rgb = toRgb(decoded);
    if (rgb.isNull())
        return FALSE;
    // The previous picture is replaced only after both decoding and conversion succeeded.
    m_picture = rgb;
    return TRUE;
}

bool ImageConverterCore::OnMessage()
{
    // Re-derives the frame from the current zoom text on every message and pulls it back inside
    // the limits. It always returns false, so it never asks for a repaint itself.
    m_crop = CropFrameForZoom(m_crop, Zoom());
    ClampCropFrame(m_crop, m_cropLimit);
    return false;
}

bool ImageConverterCore::OnLeftButton(bool down)
{
    m_dragging = down ? TRUE : FALSE;
    return false;
}

bool ImageConverterCore::OnMouseMove(POINT client)
{
    // The frame moves only while the button is held and CentreCropFrame reports a change; the
    // clamp then keeps the centred frame within the limits.
    if (!m_dragging || !CentreCropFrame(m_crop, client, m_cropLimit))
        return false;
    ClampCropFrame(m_crop, m_cropLimit);
    return true;
}

bool ImageConverterCore::OnArrowKey(CropStep step)
{
    return MoveCropFrameByKey(m_crop, step, m_cropLimit);
}

void ImageConverterCore::Paint(QImage& client, COLORREF back, COLORREF pane)
{
    fill(client, RECT{0, 0, client.width(), client.height()}, back);
    fill(client, kCropSourcePane, pane);
    fill(client, kCropResultPane, pane);
    // A loaded picture is not drawn until m_picturePath is set.
    if (!m_picturePath.isEmpty() && HasPicture())
        DrawPicture(client);
}

void ImageConverterCore::DrawPicture(QImage& client)
{
    // Runs the frame rules first so the frame matches the zoom text before the fit is computed.
    OnMessage();
    const PictureFit fit = FitPictureToPane(m_picture.width(), m_picture.height());
    const int zoom = Zoom();
    // When the frame at the typed zoom would reach beyond the fitted picture, the smaller zoom is
    // written back into m_zoomText so that later Zoom() calls agree with it.
    const int cut = CutZoomToPicture(zoom, m_crop, fit);
    if (cut != zoom) {
        m_zoomText = QString::number(cut);
        m_crop = CropFrameForZoom(m_crop, cut);
    }
    // The limits come from this fit, so mouse and key moves after a paint use the last painted
    // picture.
    m_cropLimit = CropLimits(fit);

    stretchNearest(m_picture, RECT{0, 0, fit.fitW, fit.fitH}, client, kCropSourcePane);
    ClampCropFrame(m_crop, m_cropLimit);
    // Drawn after the clamp so the outline matches the frame kept for later messages.
    invertOutline(client, m_crop);

    // Zoom() is read again because the cut may have changed the text.
    const RECT source = CropSourceRect(m_crop, Zoom(), fit);
    stretchNearest(m_picture, source, client, kCropResultPane);
    // The bitmap is made once and reused; each drawing refreshes it from the same source rectangle
    // as the result pane.
    if (m_resultBitmap.isNull())
        m_resultBitmap = QImage(DisplayPictureWidth, DisplayPictureHeight, QImage::Format_RGB32);
    if (!m_resultBitmap.isNull())
        stretchNearest(m_picture, source, m_resultBitmap,
                       RECT{0, 0, DisplayPictureWidth, DisplayPictureHeight});
}

ImageConverterCore::SaveResult ImageConverterCore::Save(const QString& path) const
{
    // Before any picture has been drawn there is no result, so nothing is written.
    if (m_resultBitmap.isNull())
        return SaveResult::NothingToSave;
    return WritePictureBmp(path, m_resultBitmap) ? SaveResult::Saved : SaveResult::WriteFailed;
}
