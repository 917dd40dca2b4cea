#pragma once
// What CWnd and CDialogEx share: message dispatch to WindowProc, timers by id, the control id, and
// the few geometry calls the window code is written in.

#include "platform/ui/WinMessage.h"

#include <QtCore/QHash>
#include <QtCore/QTimerEvent>
#include <QtWidgets/QWidget>

using UINT_PTR = std::uintptr_t;

// The Qt property that carries a window's control id.
inline constexpr const char* kControlIdProperty = "kcvControlId";

template <class Base>
class WindowBase : public Base, public MessageTarget {
public:
    using Base::Base;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER)
            OnTimer(UINT_PTR(wParam));
        return 0;
    }

    // Starts (or restarts) the timer with this id; its ticks arrive in OnTimer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs)
    {
        KillTimer(id);
        const int qtId = this->startTimer(int(elapseMs));
        if (qtId == 0)
            return 0;
        timers_.insert(qtId, id);
        return id;
    }

    BOOL KillTimer(UINT_PTR id)
    {
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it.value() == id) {
                this->killTimer(it.key());
                timers_.erase(it);
                return TRUE;
            }
        }
        return FALSE;
    }

    bool HasTimer(UINT_PTR id) const { return timers_.key(id, 0) != 0; }

    int GetDlgCtrlID() const { return ctrlId_; }
    void SetDlgCtrlID(int id)
    {
        ctrlId_ = id;
        // Lets GetDlgItem find every kind of control, whatever Qt class it wraps.
        this->setProperty(kControlIdProperty, id);
    }

    RECT GetClientRect() const { return RECT{0, 0, this->width(), this->height()}; }
    void MoveWindow(const RECT& r) { this->setGeometry(toQRect(r)); }
    void Invalidate() { this->update(); }
    void ShowWindow(bool show) { this->setVisible(show); }

protected:
    virtual void OnTimer(UINT_PTR id) {}

    bool event(QEvent* e) override
    {
        if (dispatchMessageEvent(this, e))
            return true;
        if (e->type() == QEvent::Timer) {
            const int qtId = static_cast<QTimerEvent*>(e)->timerId();
            if (timers_.contains(qtId)) {
                WindowProc(WM_TIMER, WPARAM(timers_.value(qtId)), 0);
                return true;
            }
        }
        return Base::event(e);
    }

private:
    QHash<int, UINT_PTR> timers_;
    int ctrlId_ = 0;
};
