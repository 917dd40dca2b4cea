/*
 * Answers system colour queries from a fixed table and draws the flat sunken edge with two of
 * those colours.
 */
#include "platform/ui/SysColors.h"
#include "platform/ui/ColorConvert.h"

#include <QtGui/QPainter>

COLORREF GetSysColor(int index)
{
    switch (index) {
        case COLOR_WINDOW:
        case COLOR_HIGHLIGHTTEXT:
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_WINDOWFRAME:
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_HIGHLIGHT:
            return RGB(0, 120, 215);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_BTNSHADOW:
            return RGB(160, 160, 160);
        case COLOR_3DDKSHADOW:
            return RGB(105, 105, 105);
        case COLOR_3DLIGHT:
            return RGB(227, 227, 227);
        default:
            // Any other index, even a real system index not listed here, gives black.
            return 0;
    }
}

namespace {

void frameRect(QPainter& p, const RECT& rc, COLORREF color)
{
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    // An empty or inverted rectangle draws nothing.
    if (w <= 0 || h <= 0)
        return;
    const QColor c = toQColor(color);
    // RECT excludes right and bottom, so the last row and column are bottom - 1 and right - 1.
    // With left 0 and right 10, the frame's columns are 0 and 9.
    p.fillRect(rc.left, rc.top, w, 1, c);
    p.fillRect(rc.left, rc.bottom - 1, w, 1, c);
    p.fillRect(rc.left, rc.top, 1, h, c);
    p.fillRect(rc.right - 1, rc.top, 1, h, c);
}

}  // namespace

void DrawFlatSunkenEdge(QPainter& p, RECT& rc)
{
    frameRect(p, rc, GetSysColor(COLOR_BTNSHADOW));
    RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    frameRect(p, inner, GetSysColor(COLOR_BTNFACE));
    // rc narrows after drawing so that the caller paints inside both frames.
    rc = RECT{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
}
