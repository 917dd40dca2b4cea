#pragma once
// Anti-aliased outlines drawn one pixel at a time into an image: each touched pixel is read,
// blended with the shape's colour by its coverage and written back, so the result depends on what
// the image already holds and on the order of the shapes. A painter must not be active on the image
// while these run. Pixels outside the image are skipped.

#include "platform/WinTypes.h"

#include <QtGui/QImage>

class CTGraphics {
public:
    virtual ~CTGraphics() = default;

    // Both end points in the full colour; in between Wu's method with single-precision steps.
    void DrawLine(QImage& dc, int x1, int y1, int x2, int y2, COLORREF color);
    // Lines from point to point, then a closing line from the first point to the last.
    void DrawPolygon(QImage& dc, const POINT* points, int count, COLORREF color);
    // The outline of the ellipse inscribed in the box from (x1, y1) to (x2, y2).
    void DrawEllipse(QImage& dc, int x1, int y1, int x2, int y2, COLORREF color);
    // Four lines: top, right, bottom, left; both corners included.
    void DrawRectOutline(QImage& dc, int left, int top, int right, int bottom, COLORREF color);
    // Four straight sides joined by quarter arcs of kRoundRadius (less for a small box); both
    // corners included.
    void DrawRoundRect(QImage& dc, int left, int top, int right, int bottom, COLORREF color);

    static constexpr int kRoundRadius = 3;

    // One pixel blended by coverage w (0..1): each channel becomes
    // trunc(w * colour) + trunc((1 - w) * old).
    static void BlendPixel(QImage& dc, int x, int y, COLORREF color, float w);

private:
    void drawQuarterArc(QImage& dc, int cx, int cy, int r, int sx, int sy, COLORREF color);
};
