#include "player/mainwindow/DlgControl.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "player/mainwindow/ContextMenu.h"
#include "player/mainwindow/MainWindowState.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QMenu>

void CDlgControl::RequestContextMenu(POINT client, POINT screen)
{
    // A menu run from inside the press's dispatch let the same press reach the window again once the
    // menu closed, and open it anew; it opens from the event loop instead, once per press.
    if ((m_pContextMenu && m_pContextMenu->isVisible()) || m_bContextMenuRequested)
        return;
    m_bContextMenuRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this, client, screen] {
            m_bContextMenuRequested = false;
            ShowContextMenuAt(client, screen);
        },
        Qt::QueuedConnection);
}

void CDlgControl::ShowContextMenuAt(POINT client, POINT screen)
{
    if (!m_bMenuReady || (m_pContextMenu && m_pContextMenu->isVisible()))
        return;
    if (!ContextMenuHit(m_panes.ViewMode(), m_panes.FrontPane(), m_panes.RearPane(), client))
        return;
    QMenu* menu = BuildContextMenu(ContextMenuRows(m_nContextMenuId, uiLanguage()), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_pContextMenu = menu;
    menu->popup(QPoint(screen.x, screen.y));
}
