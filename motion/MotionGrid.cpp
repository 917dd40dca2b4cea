/*
 * Keeps the editor's int cell flags, where 1 means inside, in step with the 64-bit mask, and maps
 * between screen points, cells and drawn lines. The mask functions move only bits 0-41, and both
 * the setter and ToggleMotionCell clear cells 42-47. MotionImageRect places the picture in the
 * client, and LayoutMotionEdges splits that rectangle into the screen edges that MotionCellAtPoint
 * searches. The two line functions work in picture pixels instead.
 */
#include "motion/MotionGrid.h"

#include <cmath>

void InitMotionCells(int flags[kMotionCellCount])
{
    for (int i = 0; i < kMotionCellCount; ++i)
        flags[i] = i < 6 ? 0 : 1;
}

void ClearFixedMotionCells(int flags[kMotionCellCount])
{
    for (int i = kMotionMaskCells; i < kMotionCellCount; ++i)
        flags[i] = 0;
}

void SetMotionCellsFromMask(int flags[kMotionCellCount], DWORD low, DWORD high)
{
    ClearFixedMotionCells(flags);
    const ULONGLONG mask = ULONGLONG(low) | ULONGLONG(high) << 32;
    // Only bits 0-41 are read, so bits of high above bit 9 are ignored; low = 1 with high = 0
    // leaves only cell 0 inside.
    for (int i = kMotionMaskCells - 1; i >= 0; --i)
        flags[i] = int(mask >> i & 1);
}

ULONGLONG MotionMaskFromCells(const int flags[kMotionCellCount], ULONGLONG mask)
{
    for (int i = 0; i < kMotionMaskCells; ++i) {
        // Only a flag of exactly 1 sets its bit; any other value clears it.
        if (flags[i] == 1)
            mask |= ULONGLONG(1) << i;
        else
            mask &= ~(ULONGLONG(1) << i);
    }
    return mask;
}

void ToggleMotionCell(int flags[kMotionCellCount], int cell)
{
    if (cell >= 0 && cell < kMotionCellCount)
        flags[cell] = flags[cell] == 1 ? 0 : 1;
    // An out-of-range cell flips nothing, and a flip of any cell from 42 to 47 is undone here.
    ClearFixedMotionCells(flags);
}

RECT MotionImageRect(const RECT& client, int width, int height)
{
    const int cw = client.Width();
    const int ch = client.Height();
    if (cw <= 0 || ch <= 0 || width <= 0 || height <= 0)
        return RECT{};
    RECT r = client;
    const double a = double(width) / cw;
    const double b = double(height) / ch;
    // When b < a the picture is wider than the client in proportion, so its width fills the client
    // and the height is trimmed: client 800 x 600 and picture 720 x 480 give a = 0.9 and b = 0.8,
    // and a margin of trunc((600 - 533.3) / 2) = 33.
    if (b < a) {
        const int m = int(std::trunc((ch - double(height) * cw / width) / 2));
        r.top += m;
        r.bottom -= m;
    } else {
        const int m = int(std::trunc((cw - double(width) * ch / height) / 2));
        r.left += m;
        r.right -= m;
    }
    return r;
}

void LayoutMotionEdges(const RECT& image, std::vector<int>& columnEdges, std::vector<int>& rowEdges)
{
    columnEdges.clear();
    rowEdges.clear();
    // Inner edges step by (W - 1) div 8 and the outer ones sit 1 pixel inside, so the last column
    // takes the remainder.
    const int sx = (image.Width() - 1) / kMotionColumns;
    const int sy = (image.Height() - 1) / kMotionRows;
    for (int k = 0; k <= kMotionColumns; ++k)
        columnEdges.push_back(k == 0                ? image.left + 1
                              : k == kMotionColumns ? image.right - 1
                                                    : image.left + k * sx);
    for (int k = 0; k <= kMotionRows; ++k)
        rowEdges.push_back(k == 0 ? image.top + 1 : k == kMotionRows ? image.bottom - 1 : image.top + k * sy);
}

int MotionCellAtPoint(const std::vector<int>& columnEdges, const std::vector<int>& rowEdges, POINT p)
{
    if (columnEdges.size() != size_t(kMotionColumns + 1) || rowEdges.size() != size_t(kMotionRows + 1))
        return -1;
    int column = -1;
    // The edges are exclusive, so a point on a grid line lies in no cell.
    for (int k = 0; k < kMotionColumns && column < 0; ++k)
        if (columnEdges[k] < p.x && p.x < columnEdges[k + 1])
            column = k;
    int row = -1;
    for (int k = 0; k < kMotionRows && row < 0; ++k)
        if (rowEdges[k] < p.y && p.y < rowEdges[k + 1])
            row = k;
    return column < 0 || row < 0 ? -1 : MotionCellAt(row, column);
}

std::vector<QLine> MotionGridLines(int width, int height)
{
    std::vector<QLine> lines;
    const int cx = width / kMotionColumns;
    const int cy = height / kMotionRows;
    for (int k = 0; k <= kMotionColumns; ++k) {
        const int x = k == 0 ? 0 : k == kMotionColumns ? width : k * cx;
        lines.emplace_back(x, 0, x, height);
    }
    for (int k = 0; k <= kMotionRows; ++k) {
        const int y = k == 0 ? 0 : k == kMotionRows ? height : k * cy;
        lines.emplace_back(0, y, width, y);
    }
    return lines;
}

std::vector<QLine> MotionCrossLines(const int flags[kMotionCellCount], int width, int height)
{
    std::vector<QLine> lines;
    const int cx = width / kMotionColumns;
    const int cy = height / kMotionRows;
    for (int p = 0; p < kMotionCellCount; ++p) {
        // p walks the grid positions while the flag index is cell 47 - p, and only a flag of 0
        // draws a cross.
        if (flags[kMotionCellCount - 1 - p] != 0)
            continue;
        const int row = p / kMotionColumns;
        const int col = p % kMotionColumns;
        const int x0 = col * cx, x1 = (col + 1) * cx;
        const int y0 = row * cy, y1 = (row + 1) * cy;
        lines.emplace_back(x0, y0, x1, y1);
        lines.emplace_back(x1, y0, x0, y1);
    }
    return lines;
}
