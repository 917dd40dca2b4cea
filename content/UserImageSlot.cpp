#include "content/UserImageSlot.h"

#include <algorithm>

void UserImageSlot::Clear()
{
    name.clear();
    flag = 0;
    std::fill(pixels.begin(), pixels.end(), BYTE(0));
    std::fill(palette.begin(), palette.end(), BYTE(0));
}
