/*
 * Paints the LED editing strip and its caret from fixed sizes: a 64 x 5 grid of 10-pixel cells,
 * set 10 pixels into the strip. LedCaretOffset turns a column count into an offset, and
 * LedCaretRect places the bar from that offset. PaintLedCaret repaints only the bar's rectangle,
 * on or off, leaving the rest of the field as it is.
 */
#include "content/LedStrip.h"

namespace {

constexpr int kGridColumns = 64;
constexpr int kGridRows = 5;
constexpr int kCell = 10;

QColor colorOf(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void horizontalLines(QPainter& p, const RECT& strip, int fromX, int toX)
{
    for (int r = 0; r <= kGridRows; ++r) {
        const int y = strip.top + kLedStripMargin + r * kCell;
        p.drawLine(fromX, y, toX, y);
    }
}

}  // namespace

int LedCaretOffset(int columnsBeforeCaret)
{
    const int a = kCell * columnsBeforeCaret;
    return a == kCell * kGridColumns ? a + 5 : a;
}

RECT LedCaretRect(const RECT& strip, int a)
{
    // The bar spans x from a + 6 to a + 10 past the strip's left edge and so ends on the grid line
    // at strip.left + 10 + a: for 3 columns, a is 30 and that line lies at 40.
    return RECT{strip.left + a + 6, strip.top + kLedStripMargin, strip.left + a + 10,
                strip.bottom - kLedStripMargin};
}

void PaintLedStrip(QPainter& p, const RECT& strip, const QImage& line, int lineWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(toQRect(strip), Qt::white);
    const int ox = strip.left + kLedStripMargin;
    const int oy = strip.top + kLedStripMargin;
    if (lineWidth > 0 && !line.isNull())
        p.drawImage(QPoint(ox, oy), line, QRect(0, 0, lineWidth, line.height()));
    // The line carries the same grid where it lies, so the grid is laid over the whole field.
    p.setPen(QPen(Qt::black, 0));
    const int right = strip.right - kLedStripMargin;
    const int bottom = strip.bottom - kLedStripMargin;
    // Vertical lines beyond the field's right inner edge are skipped, while the horizontal lines
    // run across the whole inner width.
    for (int c = 0; c <= kGridColumns; ++c) {
        const int x = ox + c * kCell;
        if (x <= right)
            p.drawLine(x, oy, x, bottom);
    }
    horizontalLines(p, strip, ox, right);
    p.restore();
}

void PaintLedCaret(QPainter& p, const RECT& strip, const RECT& caretRect, bool on, int a)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (on) {
        p.fillRect(toQRect(caretRect), colorOf(kLedCaretColor));
    } else {
        p.fillRect(toQRect(caretRect), Qt::white);
        // At a 0 the bar lies in the left margin, and at 645 it lies right of the grid, where no
        // horizontal lines run, so nothing is redrawn there.
        if (a != 0 && a < kCell * kGridColumns) {
            p.setPen(QPen(Qt::black, 0));
            horizontalLines(p, strip, caretRect.left, caretRect.right - 1);
        }
    }
    p.restore();
}
