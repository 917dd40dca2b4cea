/*
 * Paints the speed label: each repaint reads the GPS fix flag and the speed text from the main
 * window and draws them through the shared label painter.
 */
#include "player/map/DrawGps.h"
#include "skin/SkinPalette.h"

#include "platform/StringTable.h"
#include "platform/ui/WinMessage.h"
#include "player/mainwindow/DlgControl.h"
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

void CDrawGps::paintEvent(QPaintEvent*)
{
    m_rcClient = GetClientRect();
    const auto* main = dynamic_cast<const CDlgControl*>(AfxGetMainWnd());
    // Without a CDlgControl main window the label shows hyphens, just as it does without a fix.
    const QString text =
        main ? SpeedLabelText(main->m_bGpsValid, main->m_strSpeed) : SpeedLabelText(false, {});
    PaintPlayLabel(*this, g_UiFaceName, 25, g_ColorBack, text);
}
