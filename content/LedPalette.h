#pragma once
// The 78 cells from which the LED line is composed: six rows of up to 13 cells of 47 x 55 pixels,
// each a control id, the label it shows and what a click does (add a glyph code, or remove before
// or after the caret).

#include "content/LedLine.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <array>

struct LedPaletteCell {
    int id = 0;
    QString label;
    LineEditKind kind = LE_ADD;
    int code = -1;  // LE_ADD only
    RECT rect;      // dialog client coordinates
};

inline constexpr int kLedPaletteCellCount = 78;
inline constexpr int kLedPaletteCellWidth = 47;
inline constexpr int kLedPaletteCellHeight = 55;
inline constexpr int kLedPaletteBackSpaceId = 306;
inline constexpr int kLedPaletteDeleteId = 307;
inline constexpr int kLedPaletteSpaceId = 358;

const std::array<LedPaletteCell, kLedPaletteCellCount>& LedPaletteCells();
// The cell of a control id; nullptr for ids outside the palette.
const LedPaletteCell* LedPaletteCellById(int id);
