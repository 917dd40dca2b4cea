#pragma once
// A small toggle: each left press flips m_bChecked and repaints; it posts nothing, the owner reads
// the flag. It draws a classic check box square, sunk while the button is held, with a check mark
// while checked.

#include "platform/ui/Wnd.h"

class CSkinCheckBox : public CWnd {
public:
    explicit CSkinCheckBox(QWidget* parent = nullptr, int id = 0);

    BOOL m_bChecked = FALSE;
    RECT m_rcClient{};

    QImage Render();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void draw(QImage& image);
    bool m_pushed = false;
};
