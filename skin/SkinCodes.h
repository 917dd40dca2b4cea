#pragma once
// The vocabulary that skinned windows share: the notification codes a control posts to its parent
// (WM_USER, code in wParam), the drop-down buttons' selection messages, the text progress bar's own
// messages, the records some notifications point to, and the shared state and style numbers.
// The message families overlap on purpose (WM_USER+102 is both TPCM_SETTEXTCOLOR and
// DBN_SELECT_102): each family only ever goes to its own kind of window.

#include "platform/WinTypes.h"

enum SkinNotify : int {
    SN_BUTTON_CLICK = 1,
    SN_RADIO_CLICK = 2,
    SN_MENU_CHOSEN = 3,
    SN_MENU_DISMISSED = 4,
    SN_SLIDER_MOVED = 5,
    SN_MEDIA_ENDED = 7,
    SN_MEDIA_TIME = 8,
    SN_LIST_DBLCLK = 9,
    SN_LIST_COLUMN_CLICK = 10,
    SN_GRAPH_SEEK = 12,
    SN_LIST_CLICK = 13,
    SN_LIST_CLICK_EMPTY = 14,
    SN_LED_LIST = 15,
    SN_LIST_ITEM_CHANGED = 16,
    SN_MAP_RELOAD = 22,
    SN_DATE_CHANGED = 108,
};

// Posted by a drop-down button to its parent: wParam = button id, lParam = chosen row. The names
// follow the buttons' history, not the message numbers (DBN_SELECT_103 is WM_USER+106).
enum DropButtonNotify : UINT {
    DBN_SELECT_102 = WM_USER + 102,
    DBN_SELECT_103 = WM_USER + 106,
    DBN_SELECT_104 = WM_USER + 107,
    DBN_SELECT_110 = WM_USER + 1100,  // + k for button 110 + k, k = 0..24
    DBN_DROPDOWN = 10026,             // wParam 50000, lParam 0
};
inline constexpr int kDropButtonRangeCount = 25;
inline constexpr WPARAM kDropDownWParam = 50000;

enum TextProgressMessage : UINT {
    TPCM_GETBARCOLOR = WM_USER + 100,
    TPCM_GETBKCOLOR = WM_USER + 101,
    TPCM_SETTEXTCOLOR = WM_USER + 102,
    TPCM_GETTEXTCOLOR = WM_USER + 103,
    TPCM_SETTEXTBKCOLOR = WM_USER + 104,
    TPCM_GETTEXTBKCOLOR = WM_USER + 105,
    TPCM_SHOWTEXT = WM_USER + 106,
    TPCM_SETTEXTPOS = WM_USER + 107,
    TPCM_SETMARQUEELENGTH = WM_USER + 108,
};
// A colour of the text progress bar that was never set; its getter answers the system colour.
inline constexpr COLORREF kColorUnset = 0xFF000000;

// lParam of SN_SLIDER_MOVED in the stepped mode; lives in the slider, overwritten by each post.
struct SliderValueNotify {
    int value = 0;
    int id = 0;
};

// lParam of SN_SLIDER_MOVED in the inner-stepped and range modes; lives in the slider.
struct SliderRangeNotify {
    int first = 0;
    int second = 0;
    int range = 0;
    int id = 0;
};

// lParam of SN_MENU_CHOSEN and SN_MENU_DISMISSED; lives in the popup.
struct DropMenuResult {
    int index = 0;  // 1-based row, 0 when none
    int id = 0;
    float value = 0.0f;
};

enum SkinButtonState : int {
    SBS_NORMAL = 0,
    SBS_HOVER = 1,
    SBS_PRESSED = 2,
};

enum FrameCaptionStyle : int {
    FCS_PLAIN = 0,
    FCS_SYSBOXES = 1,
    FCS_CLOSEONLY = 2,
    FCS_VERSION = 3,
};

// The message box's kinds; the skin buttons take one as their caption mode.
enum MessageBoxType : int {
    MBT_OK = 0,
    MBT_YESNO = 3,
    MBT_OKCANCEL = 4,
    MBT_FORMAT = 11,
    MBT_SDCHECK = 12,
    MBT_NOBUTTONS = 40,
};
