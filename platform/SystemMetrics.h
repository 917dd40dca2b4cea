#pragma once
// The few system metrics the window code is written against, fixed at their 96-DPI values: the
// programs run with high-DPI scaling off, so a desktop theme never changes the skinned layout.

inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;

constexpr int GetSystemMetrics(int index)
{
    switch (index) {
        case SM_CYCAPTION:
            return 23;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        default:
            return 0;
    }
}
