#pragma once
// Window messages between the program's objects: a message (code, wParam, lParam) is posted to a
// receiver's event queue from any thread, or sent and answered at once. Receivers that derive from
// MessageTarget (every CWnd and CDialogEx) get it in their WindowProc.

#include "platform/WinTypes.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>

inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;

// Virtual-key codes carried in wParam of the key messages.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_OEM_1 = 0xBA;
inline constexpr UINT VK_OEM_PLUS = 0xBB;
inline constexpr UINT VK_OEM_COMMA = 0xBC;
inline constexpr UINT VK_OEM_MINUS = 0xBD;
inline constexpr UINT VK_OEM_PERIOD = 0xBE;
inline constexpr UINT VK_OEM_2 = 0xBF;

// Mouse-button flags carried in wParam of the mouse messages.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

constexpr LPARAM MAKELPARAM(int low, int high)
{
    return LPARAM(DWORD(WORD(low)) | (DWORD(WORD(high)) << 16));
}
constexpr int GET_X_LPARAM(LPARAM lp)
{
    return short(WORD(DWORD(lp) & 0xFFFF));
}
constexpr int GET_Y_LPARAM(LPARAM lp)
{
    return short(WORD((DWORD(lp) >> 16) & 0xFFFF));
}
constexpr WORD LOWORD(DWORD v)
{
    return WORD(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD v)
{
    return WORD((v >> 16) & 0xFFFF);
}

// A message as the pre-translation step sees it: the object it is addressed to, the code, the two
// parameters and the cursor position in screen coordinates.
struct MSG {
    QObject* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT pt;
};

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type eventType();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

// What every message receiver of the program implements.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // TRUE swallows the key or mouse message before it reaches its window.
    virtual BOOL PreTranslateMessage(MSG* pMsg) { return FALSE; }
};

// Queues the message for the receiver's thread; safe from any thread. FALSE without a receiver.
BOOL PostMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers the message now and returns the receiver's answer; from another thread it blocks until
// the receiver's thread has answered.
LRESULT SendMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam);

// Handles a MessageEvent for a MessageTarget; returns true when the event was one.
bool dispatchMessageEvent(MessageTarget* target, QEvent* event);

// The virtual-key code of a Qt key (0 when there is none).
UINT virtualKeyFromQt(int qtKey);

// Installs, once, the application-wide filter that offers every key and mouse message to the
// PreTranslateMessage of the receiving widget and of each MessageTarget above it up to its window.
void installPreTranslateFilter();

// The program's main window (the one the tools reach as the application's main window).
QWidget* AfxGetMainWnd();
void AfxSetMainWnd(QWidget* window);
