/*
 * Decides which key messages a page swallows and where a section's highlight band lies.
 */
#include "settings/ui/OptionPageParts.h"

bool IsPageSwallowedKey(const MSG* pMsg)
{
    const bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP ||
                     pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_SYSKEYUP;
    return key && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE);
}

RECT SectionBandRect(const QRect& above, const QRect& below)
{
    // Example: above top 100, below top 120 with height 1 gives top 103 and bottom 119.
    return RECT{above.left(), above.top() + 3, above.left() + above.width(),
                below.top() + below.height() - 2};
}
