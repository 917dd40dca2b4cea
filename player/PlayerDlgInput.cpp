/*
 * Input handling of the main dialog: pre-translation goes to CDlgControl, mouse events on the
 * client area set the splitter cursor and open the context menu, and timer ticks stop one-shot
 * timers.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

#include <QtGui/QMouseEvent>

BOOL CKestrovaCarvaultPCPlayerDlg::PreTranslateMessage(MSG* pMsg)
{
    return CDlgControl::PreTranslateMessage(pMsg);
}

void CKestrovaCarvaultPCPlayerDlg::OnSkinNotify(WPARAM code, LPARAM value)
{
    Q_UNUSED(code);
    Q_UNUSED(value);
}

void CKestrovaCarvaultPCPlayerDlg::OnRadioSelect(int id)
{
    Q_UNUSED(id);
}

void CKestrovaCarvaultPCPlayerDlg::OnClose() {}

void CKestrovaCarvaultPCPlayerDlg::OnTimer(UINT_PTR id)
{
    // Every timer but the auto-next one (210) fires once.
    if (id != 210)
        KillTimer(id);
}

bool CKestrovaCarvaultPCPlayerDlg::clientEvent(QEvent* e)
{
    if (e->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        if (InSplitterBand(POINT{p.x(), p.y()}))
            GetClientWidget()->setCursor(Qt::SizeVerCursor);
        else
            GetClientWidget()->unsetCursor();
        // Mouse moves go on to other handlers once the cursor is set.
        return false;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            const QPoint local = me->position().toPoint();
            const QPoint global = me->globalPosition().toPoint();
            ShowContextMenuAt(POINT{local.x(), local.y()}, POINT{global.x(), global.y()});
            // A right press is consumed so nothing else acts on it; client coordinates go to the
            // hit test, and screen coordinates place the menu.
            return true;
        }
    }
    return false;
}
