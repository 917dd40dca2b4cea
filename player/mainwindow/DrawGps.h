#pragma once
// The speed label of the main window (control 274). The position tick repaints it; it shows the
// speed text its owner hands it while a GPS fix is valid, hyphens otherwise.

#include "platform/ui/Wnd.h"

#include <functional>

// String 300, three blanks, then the speed text with a fix, else three hyphens; the unit is not part
// of it.
QString SpeedLabelText(bool gpsValid, const QString& speed);

// What the label shows at a paint: whether the fix at the play position is valid, and the speed text.
struct SpeedReading {
    bool gpsValid = false;
    QString speed;
};

class CDrawGps : public CWnd {
public:
    explicit CDrawGps(QWidget* parent = nullptr, int id = 0);

    // The owner's reading, asked at every paint; without one the label shows hyphens.
    void SetReadingSource(std::function<SpeedReading()> source);

    RECT m_rcClient{};

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<SpeedReading()> m_readingSource;
};
