#pragma once
// The strip on which the LED line is edited: a white field with a grid of 64 x 5 cells of 10
// pixels, 10 pixels in from its top-left corner, the drawn line over it, and a 4-pixel caret bar
// that ends at the grid line of the caret's column boundary.

#include "platform/WinTypes.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

inline constexpr int kLedStripMargin = 10;
inline constexpr COLORREF kLedCaretColor = 0x0000FF;

// The caret's offset from the grid's left edge for the columns before it: 10 per column, and 645
// after all 64, so that the bar stands just right of the grid's last line.
int LedCaretOffset(int columnsBeforeCaret);
// The caret bar for offset a in a strip at rect strip.
RECT LedCaretRect(const RECT& strip, int a);

// The field, the line (lineWidth pixels of line; nothing when 0) and the grid.
void PaintLedStrip(QPainter& p, const RECT& strip, const QImage& line, int lineWidth);
// The caret bar at caretRect: red when on; otherwise white with the grid's horizontal lines drawn
// across it again, except before the first column and after the last.
void PaintLedCaret(QPainter& p, const RECT& strip, const RECT& caretRect, bool on, int a);
