/*
 * Carries window messages over Qt events and turns Qt input into MSG records. PostMessage and
 * SendMessage wrap a message in a MessageEvent of one registered type. dispatchMessageEvent runs
 * the target's WindowProc on it and stores the result in the event for SendMessage to return. One
 * application-wide filter converts key, mouse and wheel input to MSG and offers it to
 * PreTranslateMessage of the receiver and its parents, swallowing the event when one accepts it.
 */
#include "platform/ui/WinMessage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

MessageEvent::MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam)
{
}

QEvent::Type MessageEvent::eventType()
{
    // Registered once, on first use, so every MessageEvent shares one type id that no other Qt
    // event has.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

BOOL PostMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return FALSE;
    // Qt owns the posted event and deletes it after delivery. No result comes back, so a non-null
    // receiver always gets TRUE.
    QCoreApplication::postEvent(receiver, new MessageEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(QObject* receiver, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!receiver)
        return 0;
    MessageEvent event(message, wParam, lParam);
    // sendEvent must run in the receiver's thread. From another thread the call blocks until that
    // thread's event loop has delivered it, so the stack event and its result stay valid.
    if (receiver->thread() == QThread::currentThread()) {
        QCoreApplication::sendEvent(receiver, &event);
    } else {
        QMetaObject::invokeMethod(
            receiver, [&] { QCoreApplication::sendEvent(receiver, &event); }, Qt::BlockingQueuedConnection);
    }
    return event.result;
}

bool dispatchMessageEvent(MessageTarget* target, QEvent* event)
{
    // Any other event returns false so that the caller handles it as usual.
    if (event->type() != MessageEvent::eventType())
        return false;
    auto* m = static_cast<MessageEvent*>(event);
    m->result = target->WindowProc(m->message, m->wParam, m->lParam);
    return true;
}

UINT virtualKeyFromQt(int key)
{
    // Letters and digits map to their ASCII codes: Qt::Key_C gives 'C' and Qt::Key_7 gives '7'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    // Function keys map in order: F5 gives VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_OEM_PLUS;
        // = shares its key with +, so both give VK_OEM_PLUS.
        case Qt::Key_Equal:
            return VK_OEM_PLUS;
        case Qt::Key_Minus:
            return VK_OEM_MINUS;
        case Qt::Key_Comma:
            return VK_OEM_COMMA;
        case Qt::Key_Period:
            return VK_OEM_PERIOD;
        case Qt::Key_Slash:
            return VK_OEM_2;
        case Qt::Key_Semicolon:
            return VK_OEM_1;
        default:
            return 0;
    }
}

namespace {

WPARAM mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

bool toMsg(QWidget* receiver, QEvent* event, MSG& msg)
{
    msg.hwnd = receiver;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            const bool alt = k->modifiers() & Qt::AltModifier;
            const bool press = event->type() == QEvent::KeyPress;
            // Alt turns key messages into their SYS forms, as Windows does for keys held with Alt.
            msg.message = alt ? (press ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (press ? WM_KEYDOWN : WM_KEYUP);
            msg.wParam = virtualKeyFromQt(k->key());
            // Bit 30 marks a repeat, meaning the key was already down; the repeat count and scan
            // code are left 0.
            msg.lParam = k->isAutoRepeat() ? LPARAM(1) << 30 : 0;
            msg.pt = fromQPoint(QCursor::pos());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            const bool press = event->type() == QEvent::MouseButtonPress;
            const bool dbl = event->type() == QEvent::MouseButtonDblClick;
            if (event->type() == QEvent::MouseMove) {
                msg.message = WM_MOUSEMOVE;
            } else if (m->button() == Qt::LeftButton) {
                msg.message = press ? WM_LBUTTONDOWN : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONUP;
            } else if (m->button() == Qt::RightButton) {
                msg.message = press ? WM_RBUTTONDOWN : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONUP;
            } else if (m->button() == Qt::MiddleButton) {
                // For the middle button a double-click is sent as a second down.
                msg.message = press || dbl ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            } else {
                // Other buttons, such as side buttons, give no message and are not offered.
                return false;
            }
            msg.wParam = mouseFlags(m->buttons(), m->modifiers());
            // Mouse coordinates are relative to the receiving widget, packed as two 16-bit halves.
            const QPoint local = m->position().toPoint();
            msg.lParam = MAKELPARAM(local.x(), local.y());
            msg.pt = fromQPoint(m->globalPosition().toPoint());
            return true;
        }
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(event);
            msg.message = WM_MOUSEWHEEL;
            const int delta = w->angleDelta().y();
            // The high word holds the signed delta: 120 for one notch up, and -120, stored as
            // 0xFF88, for one down. Unlike the other mouse messages, lParam here takes screen
            // coordinates.
            msg.wParam =
                WPARAM(DWORD(mouseFlags(w->buttons(), w->modifiers())) | (DWORD(WORD(short(delta))) << 16));
            const QPoint global = w->globalPosition().toPoint();
            msg.lParam = MAKELPARAM(global.x(), global.y());
            msg.pt = fromQPoint(global);
            return true;
        }
        default:
            return false;
    }
}

// Offers key and mouse input to PreTranslateMessage once per event: an event that Qt propagates to
// a parent after the child ignored it is the same event and is not offered again.
class PreTranslateFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        MSG msg;
        if (!toMsg(widget, event, msg))
            return false;
        // Checked before lastEvent_ is overwritten. When a child ignores a key or mouse event, Qt
        // sends the same event object to the parent, and offering it again would call
        // PreTranslateMessage twice for one press.
        if (isPropagation(widget, event))
            return false;
        lastEvent_ = event;
        lastType_ = event->type();
        lastReceiver_ = widget;
        // Walks from the receiver up through its parents, stopping at the window, so each
        // enclosing MessageTarget sees the message, innermost first. The first true return
        // consumes the event.
        for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (auto* target = dynamic_cast<MessageTarget*>(w)) {
                if (target->PreTranslateMessage(&msg))
                    return true;
            }
        }
        return false;
    }

private:
    bool isPropagation(QWidget* widget, QEvent* event) const
    {
        // lastType_ also guards against a new event object at a freed one's address. lastReceiver_
        // becomes null once that widget is destroyed.
        if (event != lastEvent_ || event->type() != lastType_ || !lastReceiver_)
            return false;
        return widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_);
    }

    const QEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    QPointer<QWidget> lastReceiver_;
};

QPointer<QWidget>& mainWindow()
{
    // A QPointer, so AfxGetMainWnd returns null after the main window is destroyed.
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

void installPreTranslateFilter()
{
    static PreTranslateFilter* filter = nullptr;
    // Installed once per process, and only after the application object exists; the application
    // then owns the filter.
    if (filter || !qApp)
        return;
    filter = new PreTranslateFilter(qApp);
    qApp->installEventFilter(filter);
}

QWidget* AfxGetMainWnd()
{
    return mainWindow();
}

void AfxSetMainWnd(QWidget* window)
{
    mainWindow() = window;
}
