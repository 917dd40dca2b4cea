/*
 * Draws CTGraphics outlines one point at a time through BlendPixel: lines by Wu's method, and
 * ellipses and rounded corners by one pass stepping x and one stepping y near their steep parts.
 * Coordinates are in drawing pixels. On an image with a device pixel ratio above one, each drawing
 * pixel is a square block of stored pixels, read at its top-left and written whole. Points off the
 * image are dropped one by one, so a shape may be only partly drawn.
 */
#include "skin/TGraphics.h"
#include "platform/ui/ColorConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// An image made for a screen of a whole pixel ratio (OffscreenImage) holds that many pixels a side
// for each pixel drawn here.
int ratioOf(const QImage& dc)
{
    // Rounded and held at 1 or more: a ratio of 1.5 gives 2, and a ratio of 0.4 gives 1.
    return std::max(1, int(std::lround(dc.devicePixelRatio())));
}

bool inside(const QImage& dc, int x, int y)
{
    const int r = ratioOf(dc);
    return x >= 0 && y >= 0 && x < dc.width() / r && y < dc.height() / r;
}

void putPixel(QImage& dc, int x, int y, QRgb rgb)
{
    const int r = ratioOf(dc);
    // Fills the r-by-r block behind one drawing pixel; at ratio 2, x = 3 writes stored columns 6
    // and 7.
    for (int dy = 0; dy < r; ++dy)
        for (int dx = 0; dx < r; ++dx)
            dc.setPixel(x * r + dx, y * r + dy, rgb);
}

void setPixel(QImage& dc, int x, int y, COLORREF color)
{
    if (inside(dc, x, y))
        putPixel(dc, x, y, toQColor(color).rgb());
}

int blendChannel(int shape, int old, float w)
{
    // Each product is truncated on its own: w 0.5, colour 255 and old 0 give 127 + 0 = 127. The
    // clamp keeps the sum within a channel's range.
    const int v = int(w * float(shape)) + int((1.0f - w) * float(old));
    return std::clamp(v, 0, 255);
}

}  // namespace

void CTGraphics::BlendPixel(QImage& dc, int x, int y, COLORREF color, float w)
{
    if (!inside(dc, x, y))
        return;
    // The old colour is sampled from the top-left stored pixel of the block, and the whole block
    // is then overwritten with the blend.
    const QRgb old = dc.pixel(x * ratioOf(dc), y * ratioOf(dc));
    const int r = blendChannel(GetRValue(color), qRed(old), w);
    const int g = blendChannel(GetGValue(color), qGreen(old), w);
    const int b = blendChannel(GetBValue(color), qBlue(old), w);
    putPixel(dc, x, y, qRgb(r, g, b));
}

void CTGraphics::DrawLine(QImage& dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    // The end points are written unblended here and at the end; the loops below touch only the
    // pixels strictly between them.
    setPixel(dc, x1, y1, color);
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // A shallow line steps one column at a time and splits each column's coverage between the two
    // rows around the exact y. Starting from the end with the smaller x gives the same pixels
    // whichever order the ends come in. Example: for (0,0) to (4,1) the slope is 0.25, so at x = 1
    // pixel (1,0) gets weight 0.75 and (1,1) gets 0.25.
    if (std::abs(dy) < std::abs(dx)) {
        const bool forward = x1 < x2;
        const int sx = forward ? x1 : x2;
        const int sy = forward ? y1 : y2;
        const int ex = forward ? x2 : x1;
        const float slope = float(dy) / float(dx);
        float y = float(sy) + slope;
        for (int x = sx + 1; x < ex; ++x) {
            // floor, not a cut toward zero: the same for the non-negative coordinates of every
            // control, and it keeps the coverage within 0..1 where a line leaves the image upwards.
            const int yi = int(std::floor(y));
            const float f = y - float(yi);
            BlendPixel(dc, x, yi, color, 1.0f - f);
            BlendPixel(dc, x, yi + 1, color, f);
            y += slope;
        }
    } else if (dy != 0) {
        // A line of one point has no direction: its slope would be 0/0.
        const bool forward = y1 < y2;
        const int sx = forward ? x1 : x2;
        const int sy = forward ? y1 : y2;
        const int ey = forward ? y2 : y1;
        // Steep and vertical lines step by rows instead and split each row's coverage between the
        // two columns around the exact x.
        const float slope = float(dx) / float(dy);
        float x = float(sx) + slope;
        for (int y = sy + 1; y < ey; ++y) {
            const int xi = int(std::floor(x));
            const float f = x - float(xi);
            BlendPixel(dc, xi, y, color, 1.0f - f);
            BlendPixel(dc, xi + 1, y, color, f);
            x += slope;
        }
    }
    setPixel(dc, x2, y2, color);
}

void CTGraphics::DrawPolygon(QImage& dc, const POINT* points, int count, COLORREF color)
{
    if (!points || count <= 0)
        return;
    for (int k = 0; k + 1 < count; ++k)
        DrawLine(dc, points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, color);
    DrawLine(dc, points[0].x, points[0].y, points[count - 1].x, points[count - 1].y, color);
}

void CTGraphics::DrawEllipse(QImage& dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    // Centre and radii are truncated to whole pixels: the box (0,0)–(10,6) gives centre (5,3), rx
    // 5 and ry 3.
    const int cx = (x1 + x2) / 2;
    const int cy = (y1 + y2) / 2;
    const int rx = int(std::abs(x2 - x1) * 0.5);
    const int ry = int(std::abs(y2 - y1) * 0.5);
    if (rx == 0 && ry == 0) {
        BlendPixel(dc, cx, cy, color, 1.0f);
        return;
    }
    // A zero radius would divide by zero in its own pass; the other pass alone draws the
    // straight line.
    if (rx != 0) {
        const float rx2 = float(rx) * float(rx);
        for (int i = -rx; i <= rx; ++i) {
            // Each step plots the lower half at cx+i and, mirrored through the centre, the upper
            // half at cx-i. The fraction of the exact y splits the weight between two rows.
            const float e = float(ry) * std::sqrt(1.0f - float(i) * float(i) / rx2);
            const int yi = int(e);
            const float f = e - float(yi);
            BlendPixel(dc, cx + i, cy + yi, color, 1.0f - f);
            BlendPixel(dc, cx + i, cy + yi + 1, color, f);
            BlendPixel(dc, cx - i, cy - yi, color, 1.0f - f);
            BlendPixel(dc, cx - i, cy - yi - 1, color, f);
        }
    }
    if (ry != 0) {
        const float ry2 = float(ry) * float(ry);
        const float t = std::sqrt(float(rx) * float(rx) + ry2) / float(ry);
        // n = ry²/√(rx²+ry²) is the height at which the ellipse's slope reaches 45°. Nearer the
        // horizontal axis the curve is steep and stepping x leaves gaps, so those rows are drawn
        // by stepping y. For rx 5 and ry 3, n = 9/5.83, which truncates to 1.
        const int n = int(float(ry) / t);
        for (int j = -n; j <= n; ++j) {
            const float e = float(rx) * std::sqrt(1.0f - float(j) * float(j) / ry2);
            const int xi = int(e);
            const float f = e - float(xi);
            BlendPixel(dc, cx + xi, cy + j, color, 1.0f - f);
            BlendPixel(dc, cx + xi + 1, cy + j, color, f);
            BlendPixel(dc, cx - xi, cy - j, color, 1.0f - f);
            BlendPixel(dc, cx - xi - 1, cy - j, color, f);
        }
    }
}

void CTGraphics::DrawRectOutline(QImage& dc, int left, int top, int right, int bottom, COLORREF color)
{
    DrawLine(dc, left, top, right, top, color);
    DrawLine(dc, right, top, right, bottom, color);
    DrawLine(dc, right, bottom, left, bottom, color);
    DrawLine(dc, left, bottom, left, top, color);
}

void CTGraphics::drawQuarterArc(QImage& dc, int cx, int cy, int r, int sx, int sy, COLORREF color)
{
    // sx and sy (each ±1) pick the quadrant by flipping the offsets. The first loop steps x over
    // the whole radius, and the second steps y up to r/√2, the 45° point, filling the steep part.
    const float r2 = float(r) * float(r);
    for (int i = 0; i <= r; ++i) {
        const float e = float(r) * std::sqrt(1.0f - float(i) * float(i) / r2);
        const int yi = int(e);
        const float f = e - float(yi);
        BlendPixel(dc, cx + sx * i, cy + sy * yi, color, 1.0f - f);
        BlendPixel(dc, cx + sx * i, cy + sy * (yi + 1), color, f);
    }
    const int n = int(float(r) / std::sqrt(2.0f));
    for (int j = 0; j <= n; ++j) {
        const float e = float(r) * std::sqrt(1.0f - float(j) * float(j) / r2);
        const int xi = int(e);
        const float f = e - float(xi);
        BlendPixel(dc, cx + sx * xi, cy + sy * j, color, 1.0f - f);
        BlendPixel(dc, cx + sx * (xi + 1), cy + sy * j, color, f);
    }
}

void CTGraphics::DrawRoundRect(QImage& dc, int left, int top, int right, int bottom, COLORREF color)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // The radius shrinks to half the shorter side: a box 4 wide and 20 tall gets r = 2. A box
    // under 2 pixels wide or tall gets 0 and is drawn with square corners.
    const int r = std::min({kRoundRadius, (right - left) / 2, (bottom - top) / 2});
    if (r <= 0) {
        DrawRectOutline(dc, left, top, right, bottom, color);
        return;
    }
    DrawLine(dc, left + r, top, right - r, top, color);
    DrawLine(dc, right, top + r, right, bottom - r, color);
    DrawLine(dc, right - r, bottom, left + r, bottom, color);
    DrawLine(dc, left, bottom - r, left, top + r, color);
    drawQuarterArc(dc, left + r, top + r, r, -1, -1, color);
    drawQuarterArc(dc, right - r, top + r, r, 1, -1, color);
    drawQuarterArc(dc, right - r, bottom - r, r, 1, 1, color);
    drawQuarterArc(dc, left + r, bottom - r, r, -1, 1, color);
}
