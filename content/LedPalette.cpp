/*
 * Builds the palette's 78 cells once, on the first call to LedPaletteCells, and finds them by
 * control id with a linear search. Returned pointers point into that static array and stay valid.
 */
#include "content/LedPalette.h"

#include <QtCore/QStringList>

namespace {

constexpr int kRowY[6] = {161, 244, 303, 386, 445, 504};
constexpr int kLeft = 264;
constexpr int kPitch = 51;

std::array<LedPaletteCell, kLedPaletteCellCount> buildCells()
{
    std::array<LedPaletteCell, kLedPaletteCellCount> cells;
    int n = 0;
    const auto add = [&](int row, int column, int id, const QString& label, LineEditKind kind, int code) {
        // Columns are 51 pixels apart for 47-pixel cells, which leaves a 4-pixel gap: column 12
        // starts at x 876.
        const int x = kLeft + kPitch * column;
        const int y = kRowY[row];
        cells[n++] = LedPaletteCell{id, label, kind, code,
                                    RECT{x, y, x + kLedPaletteCellWidth, y + kLedPaletteCellHeight}};
    };
    // Row 0 holds the digits 0-9 as ids 308-317 and codes 0-9, then Space (code 76) and the two
    // removal cells, which carry no code.
    for (int k = 0; k < 10; ++k)
        add(0, k, 308 + k, QString::number(k), LE_ADD, k);
    add(0, 10, kLedPaletteSpaceId, QStringLiteral("Space"), LE_ADD, 76);
    add(0, 11, kLedPaletteBackSpaceId, QStringLiteral("BackSpace"), LE_BACKSPACE, -1);
    add(0, 12, kLedPaletteDeleteId, QStringLiteral("Delete"), LE_DELETE, -1);
    // Letters fill rows 1 and 2, 13 to a row: K (k 10) lands in row 1, column 10, with id 290 and
    // code 20.
    for (int k = 0; k < 26; ++k)
        add(1 + k / 13, k % 13, 280 + k, QString(QChar('A' + k)), LE_ADD, 10 + k);
    // The symbol files are numbered in this order, so the labels must keep it.
    const QStringList symbols = {
        "#",      "^",      "*",      "-",      "_",      "+",      "\u00D7", "\u00F7", "=",      "(",
        ")",      "[",      "]",      ".",      "'",      "\"",     ":",      "!",      "?",      "\u300C",
        "\u300D", "\u25A1", "\u25A0", "\u25C7", "\u25C6", "\u266A", "\u260E", "\u2661", "\u2665", "\u25B6",
        "\u25C0", "\u25B2", "\u25BC", "\u2192", "\u2190", "\u2191", "\u2193", "\u314B", "\u3160"};
    for (int k = 0; k < symbols.size(); ++k) {
        // The 39 symbols take rows 3 to 5, 13 to a row, with ids 319-357 and codes 37-75, so k 13
        // starts row 4.
        const int row = 3 + (k < 13 ? 0 : k < 26 ? 1 : 2);
        const int column = k < 13 ? k : k < 26 ? k - 13 : k - 26;
        add(row, column, 319 + k, symbols[k], LE_ADD, 37 + k);
    }
    return cells;
}

}  // namespace

const std::array<LedPaletteCell, kLedPaletteCellCount>& LedPaletteCells()
{
    static const auto cells = buildCells();
    return cells;
}

const LedPaletteCell* LedPaletteCellById(int id)
{
    for (const LedPaletteCell& cell : LedPaletteCells()) {
        if (cell.id == id)
            return &cell;
    }
    return nullptr;
}
