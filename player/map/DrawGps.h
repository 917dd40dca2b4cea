#pragma once
// The speed label of the main window (control 274). The position tick repaints it; it shows the
// main window's speed text while a GPS fix is valid, hyphens otherwise.

#include "platform/ui/Wnd.h"

// String 300, three blanks, then the speed text with a fix, else three hyphens; the unit is not part
// of it.
QString SpeedLabelText(bool gpsValid, const QString& speed);

class CDrawGps : public CWnd {
public:
    explicit CDrawGps(QWidget* parent = nullptr, int id = 0);

    RECT m_rcClient{};

protected:
    void paintEvent(QPaintEvent*) override;
};
