/*
 * Computes the crop dialog's geometry and keeps no state: a picture's fit on the source pane
 * yields the right and bottom limits, the frame is sized, cut, moved and clamped within them, and
 * CropSourceRect maps it back to picture pixels through the same fit.
 */
#include "content/CropGeometry.h"

#include <algorithm>
#include <climits>

PictureFit FitPictureToPane(int width, int height)
{
    PictureFit fit;
    if (width <= 0 || height <= 0)
        return fit;
    const double pw = kCropSourcePane.Width();
    const double ph = kCropSourcePane.Height();
    // The longer side sets the scale: 640 x 480 gives scale 0.75, fitW 640, fitH 426, dispW 480
    // and dispH 360, past the pane's 320-pixel height.
    fit.scale = width > height ? pw / width : ph / height;
    fit.fitW = int(pw / fit.scale);
    fit.fitH = int(ph / fit.scale);
    fit.dispW = int(pw - (fit.fitW - width) * fit.scale);
    fit.dispH = int(ph - (fit.fitH - height) * fit.scale);
    return fit;
}

int ZoomFromText(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), INT_MAX);
    return int(negative ? -value : value);
}

RECT CropFrameForZoom(const RECT& frame, int zoom)
{
    RECT f = frame;
    if (f.left == 0 && f.top == 0) {
        f.left = kCropSourcePane.left;
        f.top = kCropSourcePane.top;
    }
    // Only right and bottom follow the zoom: zoom 10 at the pane's corner gives 10 + 48 = 58 and
    // 10 + 32 = 42.
    f.right = LONG(zoom * kCropStepX + f.left);
    f.bottom = LONG(zoom * kCropStepY + f.top);
    return f;
}

int CutZoomToPicture(int zoom, const RECT& frame, const PictureFit& fit)
{
    int cut = zoom;
    // Only one axis is cut, width first: a 300 x 600 picture has dispW 160, so a zoom-50 frame 240
    // wide is cut to zoom 33.
    if (frame.Width() > fit.dispW)
        cut = int(fit.dispW / kCropStepX);
    else if (frame.Height() > fit.dispH)
        cut = int(fit.dispH / kCropStepY);
    // A very thin picture would give 0, which no frame can show.
    return std::max(cut, kCropMinZoom);
}

POINT CropLimits(const PictureFit& fit)
{
    return POINT{fit.dispW + kCropSourcePane.left, fit.dispH + kCropSourcePane.top};
}

namespace {

// One axis of the clamp: low/high are the frame's edges, paneLow/paneHigh the pane's, limit 0 unset.
void clampAxis(LONG& low, LONG& high, LONG paneLow, LONG paneHigh, LONG limit)
{
    // A frame that starts before the pane is shifted forward by the shortfall, and its far edge is
    // not checked against the pane or the limit.
    if (low < paneLow) {
        high += paneLow - low;
        low = paneLow;
        return;
    }
    LONG edge = high;
    if (high > paneHigh)
        edge = paneHigh;
    if (limit != 0 && edge > limit)
        edge = limit;
    // Low moves back by as much as high was pulled back, which keeps the width; a frame already
    // inside moves by 0.
    low -= high - edge;
    high = edge;
}

}  // namespace

void ClampCropFrame(RECT& frame, POINT limit)
{
    clampAxis(frame.left, frame.right, kCropSourcePane.left, kCropSourcePane.right, limit.x);
    clampAxis(frame.top, frame.bottom, kCropSourcePane.top, kCropSourcePane.bottom, limit.y);
}

bool CentreCropFrame(RECT& frame, POINT p, POINT limit)
{
    const RECT& s = kCropSourcePane;
    if (p.x < s.left || p.x > s.right || p.y < s.top || p.y > s.bottom)
        return false;
    if (limit.x == 0 || limit.y == 0 || p.x > limit.x || p.y > limit.y)
        return false;
    const LONG w = frame.Width();
    const LONG h = frame.Height();
    frame.left = p.x - w / 2;
    frame.top = p.y - h / 2;
    frame.right = frame.left + w;
    frame.bottom = frame.top + h;
    return true;
}

bool MoveCropFrameByKey(RECT& frame, CropStep step, POINT limit)
{
    const RECT& s = kCropSourcePane;
    switch (step) {
        case CropStep::Left:
            if (frame.left > s.left) {
                frame.OffsetRect(-1, 0);
                return true;
            }
            return false;
        case CropStep::Up:
            if (frame.top > s.top) {
                frame.OffsetRect(0, -1);
                return true;
            }
            return false;
        case CropStep::Right:
            if (frame.right < s.right && frame.right < limit.x) {
                frame.OffsetRect(1, 0);
                return true;
            }
            return false;
        case CropStep::Down:
            if (frame.bottom < s.bottom && frame.bottom < limit.y) {
                frame.OffsetRect(0, 1);
                return true;
            }
            return false;
    }
    return false;
}

RECT CropSourceRect(const RECT& frame, int zoom, const PictureFit& fit)
{
    // kx and ky are picture pixels per pane pixel: for the 640 x 480 fit kx is 640/480, so a
    // zoom-10 frame 48 pane pixels wide covers 64 picture pixels.
    const double kx = fit.fitW / double(kCropSourcePane.Width());
    const double ky = fit.fitH / double(kCropSourcePane.Height());
    const int x = int((frame.left - kCropSourcePane.left) * kx);
    const int y = int((frame.top - kCropSourcePane.top) * ky);
    // A small picture at a low zoom would otherwise give an empty source and a stale result.
    const int w = std::max(int(zoom * kCropStepX * kx), 1);
    const int h = std::max(int(zoom * kCropStepY * ky), 1);
    return RECT{x, y, x + w, y + h};
}
