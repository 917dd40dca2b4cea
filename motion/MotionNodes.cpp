/*
 * Fits the picture into the control and lays a 7 x 9 node lattice over the fitted rectangle.
 * FindNearestNode turns a point into the (i, j) index of its nearest node, and ClampNode keeps an
 * index inside the lattice.
 */
#include "motion/MotionNodes.h"

#include <algorithm>
#include <cmath>

BOOL FitNodeRect(const RECT& area, RECT& picture)
{
    if (area.IsRectEmpty() || picture.IsRectEmpty())
        return FALSE;
    const double cw = area.Width();
    const double ch = area.Height();
    const double rp = double(picture.Width()) * 1000 / picture.Height();
    const double ra = cw * 1000 / ch;
    RECT r = area;
    // Area 400 x 400 and picture 640 x 480 give rp 1333.3, which is above ra 1000, so the width
    // fills and the margin is trunc((400 - 300) / 2) = 50.
    if (ra < rp) {
        const int m = int(std::trunc((ch - cw * 1000 / rp) / 2));
        r.top += m;
        r.bottom -= m;
    } else {
        const int m = int(std::trunc((cw - ch * rp / 1000) / 2));
        r.left += m;
        r.right -= m;
    }
    picture = r;
    return TRUE;
}

void LayoutNodes(int left, int top, int width, int height, NodeTable nodes)
{
    const double stepX = double(width) / kNodeDivisionsX;
    const double stepY = double(height) / kNodeDivisionsY;
    for (int i = 0; i <= kNodeDivisionsX; ++i)
        for (int j = 0; j <= kNodeDivisionsY; ++j)
            nodes[i][j] = POINT{left + int(std::trunc(i * stepX)), top + int(std::trunc(j * stepY))};
}

POINT FindNearestNode(const NodeTable nodes, POINT p)
{
    double best = 2147483647.0;
    POINT result{0, 0};
    for (int i = 0; i <= kNodeDivisionsX; ++i) {
        for (int j = 0; j <= kNodeDivisionsY; ++j) {
            const double dx = double(p.x) - nodes[i][j].x;
            const double dy = double(p.y) - nodes[i][j].y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                result = POINT{i, j};
            }
        }
    }
    return result;
}

POINT ClampNode(POINT node)
{
    return POINT{std::clamp<LONG>(node.x, 0, kNodeDivisionsX), std::clamp<LONG>(node.y, 0, kNodeDivisionsY)};
}
