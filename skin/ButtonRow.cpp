/*
 * Widths come in three stages: full widths when they fit; otherwise readable minimums, with the
 * spare room shared toward the full widths; otherwise everything scaled down alike.
 */
#include "skin/ButtonRow.h"

#include <algorithm>
#include <numeric>

namespace {

int fullWidth(const ButtonRowSlot& s)
{
    return std::max(s.width, s.natural);
}

}  // namespace

bool ButtonRowFitsWhole(const std::vector<ButtonRowSlot>& buttons, int room)
{
    long long total = 0;
    for (const ButtonRowSlot& s : buttons)
        total += fullWidth(s);
    return total <= room;
}

std::vector<int> FitButtonRow(const std::vector<ButtonRowSlot>& buttons, int room)
{
    std::vector<int> desired;
    for (const ButtonRowSlot& s : buttons)
        desired.push_back(fullWidth(s));
    if (ButtonRowFitsWhole(buttons, room))
        return desired;
    std::vector<int> least;
    // A button's floor is its readable width, raised to the narrower of its template and natural
    // widths, but never above its full width.
    for (const ButtonRowSlot& s : buttons)
        least.push_back(std::min(fullWidth(s), std::max(s.readable, std::min(s.width, s.natural))));
    const auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0LL); };
    const long long leastSum = sum(least);
    std::vector<int> widths = least;
    // Example: desired widths 80 and 100, least 60 and 70, room 150: a spare of 20 out of a wanted
    // 50 gives 68 and 82.
    if (leastSum <= room) {
        const long long spare = room - leastSum;
        const long long wanted = sum(desired) - leastSum;
        for (size_t i = 0; i < widths.size(); ++i)
            widths[i] += int((desired[i] - least[i]) * spare / wanted);
        return widths;
    }
    // Too short for every caption at the readable size: each button gives way in proportion.
    for (int& w : widths)
        w = std::max(1, int(w * std::max(room, 0) / leastSum));
    return widths;
}
