/*
 * Formats play time as minutes and seconds and shows it on the time label. SetTime stores the text
 * and asks for a repaint, and painting draws the stored text.
 */
#include "player/mainwindow/PlayTime.h"

#include "player/mainwindow/PlayLabelPaint.h"

#include <cmath>

QString PlayTimeText(int lengthMs, int positionMs)
{
    const auto digits = [](int t) {
        // For example, 125000 ms gives m = 2 and s = 5, printed as "02:05".
        const int m = int(std::trunc(t / 1000.0 / 60.0));
        const int s = int(std::trunc(t / 1000.0)) % 60;
        return QStringLiteral("%1%2:%3%4").arg(m / 10).arg(m % 10).arg(s / 10).arg(s % 10);
    };
    return digits(positionMs) + QLatin1Char('/') + digits(lengthMs);
}

CPlayTime::CPlayTime(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPlayTime::SetTime(int lengthMs, int positionMs)
{
    // The text is built here, so painting only draws it.
    m_strTime = PlayTimeText(lengthMs, positionMs);
    update();
}

void CPlayTime::paintEvent(QPaintEvent*)
{
    m_rcClient = GetClientRect();
    PaintPlayLabel(*this, QStringLiteral("Arial"), 13, g_ColorBack, m_strTime);
}
