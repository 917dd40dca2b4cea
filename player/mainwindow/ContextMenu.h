#pragma once
// The main window's right-click menu (menus 125 and 126) as one labelled table, and where a right
// click opens it.

#include "platform/StringTable.h"
#include "platform/WinTypes.h"
#include "recordings/ViewMode.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QMenu;
class QWidget;

struct ContextMenuRow {
    enum Kind { Item, Separator, PopupBegin, PopupEnd };
    Kind kind = Item;
    int command = 0;  // menu command of an item
    QString text;     // item or popup caption
};

// The rows of a menu in a UI language. Menu 126 exists only in Korean, so it is Korean in every
// language; the Korean menu 125 alone holds the map popup.
QList<ContextMenuRow> ContextMenuRows(int menuId, UiLanguage language);

// The right-click menu opens only over the video: with both panes between the front pane's left and
// the rear pane's right and within the front pane's height, with one in that pane (client
// coordinates, edges included).
bool ContextMenuHit(ViewMode viewMode, const RECT& frontPane, const RECT& rearPane, POINT pt);

// A popup of the rows whose items post WM_COMMAND with their command to owner.
QMenu* BuildContextMenu(const QList<ContextMenuRow>& rows, QWidget* owner);
