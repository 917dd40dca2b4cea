#pragma once
// One user picture as the user-image editor keeps it: 480 x 272 palette indices (bottom row first,
// the row order of a bottom-up DIB) with a 256-entry palette of blue, green, red, reserved.

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <vector>

struct UserImageSlot {
    static constexpr int Width = 480;
    static constexpr int Height = 272;
    static constexpr int PixelCount = Width * Height;
    static constexpr int PaletteSize = 256 * 4;

    QString name;
    BYTE flag = 0;
    std::vector<BYTE> pixels = std::vector<BYTE>(PixelCount);
    std::vector<BYTE> palette = std::vector<BYTE>(PaletteSize);

    void Clear();
};
