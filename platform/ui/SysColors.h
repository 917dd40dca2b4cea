#pragma once
// The system colours the window code asks for, fixed to the standard light desktop scheme so that a
// desktop theme never changes how the program paints, and the flat sunken edge drawn with them.

#include "platform/WinTypes.h"

class QPainter;

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

// The colour of a COLOR_ index; 0 (black) for an index outside the table.
COLORREF GetSysColor(int index);

// The flat sunken edge (EDGE_SUNKEN with BF_RECT | BF_ADJUST | BF_FLAT): an outer one-pixel frame
// in COLOR_BTNSHADOW and an inner one in COLOR_BTNFACE; rc shrinks by the two pixels on each side.
void DrawFlatSunkenEdge(QPainter& p, RECT& rc);
