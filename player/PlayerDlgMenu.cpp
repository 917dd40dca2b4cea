/*
 * Opens the context menu over the video panes, at a click's position or at the cursor's.
 */
#include "player/DlgControl.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "player/ContextMenu.h"

#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

void CDlgControl::ShowContextMenuAt(POINT client, POINT screen)
{
    // Nothing opens before the menu is ready, or outside the panes that the current view mode
    // shows.
    if (!m_bMenuReady)
        return;
    if (!ContextMenuHit(g_ViewMode, m_rcFrontPane, m_rcRearPane, client))
        return;
    QMenu* menu = BuildContextMenu(ContextMenuRows(m_nContextMenuId, uiLanguage()), this);
    // exec blocks until the menu closes, so the menu is deleted right after.
    menu->exec(QPoint(screen.x, screen.y));
    delete menu;
}

void CDlgControl::ShowContextMenu()
{
    const QPoint global = QCursor::pos();
    const QPoint local = GetClientWidget()->mapFromGlobal(global);
    ShowContextMenuAt(POINT{local.x(), local.y()}, POINT{global.x(), global.y()});
}
