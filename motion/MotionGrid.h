#pragma once
// The cell grid of the motion-area editor: 8 columns by 6 rows over the still frame. Cell i lies at
// grid position p = 47 - i (row p div 8 from the top, column p mod 8 from the left), so cell 0 is
// the bottom-right cell and cell 47 the top-left. Cells 42-47 (the six left-most of the top row) are
// never part of the area and carry no bit of the 64-bit mask; bits 42-63 belong to the caller.

#include "platform/WinTypes.h"

#include <QtCore/QLine>

#include <vector>

inline constexpr int kMotionColumns = 8;
inline constexpr int kMotionRows = 6;
inline constexpr int kMotionCellCount = 48;
inline constexpr int kMotionMaskCells = 42;

// The cell at a grid row and column.
constexpr int MotionCellAt(int row, int column)
{
    return kMotionCellCount - 1 - (kMotionColumns * row + column);
}

// A new editor's flags: cells 0-5 excluded, 6-47 inside.
void InitMotionCells(int flags[kMotionCellCount]);
// Cells 42-47 excluded.
void ClearFixedMotionCells(int flags[kMotionCellCount]);
// Cells 42-47 excluded, then cell i = bit i of the mask for i = 41 down to 0.
void SetMotionCellsFromMask(int flags[kMotionCellCount], DWORD low, DWORD high);
// The mask with bits 0-41 from the cells and bits 42-63 as passed.
ULONGLONG MotionMaskFromCells(const int flags[kMotionCellCount], ULONGLONG mask);
// A click's flip (1 becomes 0, anything else 1), then cells 42-47 excluded again.
void ToggleMotionCell(int flags[kMotionCellCount], int cell);

// Where a W x H picture is drawn in the client rectangle: its aspect kept, centred, shrunk or grown
// to touch two opposite sides. Empty when the client or the picture has no area.
RECT MotionImageRect(const RECT& client, int width, int height);
// The screen edges of the grid on the picture rectangle: 9 column edges and 7 row edges.
void LayoutMotionEdges(const RECT& image, std::vector<int>& columnEdges, std::vector<int>& rowEdges);
// The cell under a point: strictly between two column edges and two row edges; -1 elsewhere and
// before any layout.
int MotionCellAtPoint(const std::vector<int>& columnEdges, const std::vector<int>& rowEdges, POINT p);

// The grid lines in picture pixels: verticals at 0, k * (W div 8) and W; horizontals likewise.
std::vector<QLine> MotionGridLines(int width, int height);
// Both diagonals of every excluded cell's box; the boxes are (W div 8) x (H div 6), so the crosses of
// the last column and row end at 8 * (W div 8) and 6 * (H div 6).
std::vector<QLine> MotionCrossLines(const int flags[kMotionCellCount], int width, int height);
