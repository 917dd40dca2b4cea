#pragma once
// A transparent static window that only reports clicks: it paints nothing (its parent's painting
// shows through) and sends WM_COMMAND with STN_CLICKED and its control id to its parent on a left
// press, keeping the press position for the handler.

#include "platform/ui/Wnd.h"

inline constexpr WORD STN_CLICKED = 0;

class CClickStatic : public CWnd {
public:
    CClickStatic(QWidget* parent, int id);

    // Where the last press landed, in this window's coordinates.
    POINT LastClick() const { return m_lastClick; }

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    POINT m_lastClick{};
};
