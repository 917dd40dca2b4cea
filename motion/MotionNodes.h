#pragma once
// The node grid of the rectangle motion-area editor: the picture fitted into the control and divided
// into 6 parts across and 8 down, with node (i, j) at the corners (i = 0..6 left to right, j = 0..8
// top to bottom). The node table has room for 20 x 20 nodes.

#include "platform/WinTypes.h"

inline constexpr int kNodeDivisionsX = 6;
inline constexpr int kNodeDivisionsY = 8;
inline constexpr int kNodeTableSize = 20;

using NodeTable = POINT[kNodeTableSize][kNodeTableSize];

// Fits the picture rectangle's size into the area with its aspect kept, centred. FALSE, leaving the
// picture rectangle as it was, when either rectangle is empty.
BOOL FitNodeRect(const RECT& area, RECT& picture);
// Node (i, j) = (left + trunc(i * (width / 6)), top + trunc(j * (height / 8))), quotients in floating
// point, for i = 0..6 and j = 0..8.
void LayoutNodes(int left, int top, int width, int height, NodeTable nodes);
// The node nearest to the point; of equal distances the first in column-major order (smaller i,
// then smaller j) wins.
POINT FindNearestNode(const NodeTable nodes, POINT p);
// A node index brought into the grid: i to 0..6, j to 0..8.
POINT ClampNode(POINT node);
