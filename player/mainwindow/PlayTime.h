#pragma once
// The time label of the main window (control 191): play position and length as mm:ss/mm:ss.

#include "platform/ui/Wnd.h"

// "%d%d:%d%d/%d%d:%d%d" of the position, then the length: minutes by their tens and ones digit
// (so 100 minutes print as 100:00), seconds likewise; a length of -1 shows 00:00.
QString PlayTimeText(int lengthMs, int positionMs);

class CPlayTime : public CWnd {
public:
    explicit CPlayTime(QWidget* parent = nullptr, int id = 0);

    void SetTime(int lengthMs, int positionMs);

    QString m_strTime;
    RECT m_rcClient{};

protected:
    void paintEvent(QPaintEvent*) override;
};
