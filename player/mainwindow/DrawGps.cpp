/*
 * Paints the speed label from the owner's reading, which is asked afresh at every paint; without a
 * source or a valid fix, the text ends in three hyphens.
 */
#include "player/mainwindow/DrawGps.h"
#include "skin/SkinPalette.h"

#include "platform/StringTable.h"
#include "player/mainwindow/PlayLabelPaint.h"

QString SpeedLabelText(bool gpsValid, const QString& speed)
{
    return loadString(300u) + QStringLiteral("   ") + (gpsValid ? speed : QStringLiteral("---"));
}

CDrawGps::CDrawGps(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDrawGps::SetReadingSource(std::function<SpeedReading()> source)
{
    m_readingSource = std::move(source);
}

void CDrawGps::paintEvent(QPaintEvent*)
{
    m_rcClient = GetClientRect();
    // A default reading has gpsValid false, so the label shows hyphens.
    const SpeedReading reading = m_readingSource ? m_readingSource() : SpeedReading{};
    PaintPlayLabel(*this, g_UiFaceName, 25, g_ColorBack, SpeedLabelText(reading.gpsValid, reading.speed));
}
