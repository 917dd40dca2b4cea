#pragma once
// The one-pixel separator between settings rows: a line in the text colour across the control at
// y = height / 2 (up to, not including, x = width), over the dialog background.

#include "platform/ui/Wnd.h"

class COptionLine : public CWnd {
public:
    explicit COptionLine(QWidget* parent = nullptr, int id = 0);

protected:
    void paintEvent(QPaintEvent*) override;
};
