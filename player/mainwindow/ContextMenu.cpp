/*
 * One table of rows describes both right-click menus. ContextMenuRows filters the table by menu id
 * and language and labels each row. BuildContextMenu turns the rows into nested menus whose items
 * post WM_COMMAND to the owner. ContextMenuHit decides whether a point may open the menu at all.
 */
#include "player/mainwindow/ContextMenu.h"

#include "platform/ui/WinMessage.h"

#include <QtWidgets/QMenu>

#include <vector>

namespace {

// PopupBegin and PopupEnd rows bracket the rows of a submenu. Separators and popup ends carry an
// empty label, so no string is looked up for them.
struct TableRow {
    ContextMenuRow::Kind kind;
    int command;
    const char* label;  // string key, or empty
    bool mapOnly;       // only in the Korean menu 125
};

// The labels are looked up in the menu's language, so both menus share these rows.
const std::vector<TableRow>& menuTable()
{
    using K = ContextMenuRow::Kind;
    // Built on the first call and shared afterwards; the row order is the order the menus show.
    static const std::vector<TableRow> rows = {
        {K::Item, 1004, "menu.select_folder", false},
        {K::Item, 1013, "menu.select_drive", false},
        {K::Separator, 0, "", false},
        {K::PopupBegin, 0, "menu.play_control", false},
        {K::Item, 1010, "menu.play_pause", false},
        {K::Separator, 0, "", false},
        {K::Item, 1003, "menu.forward", false},
        {K::Item, 1012, "menu.backward", false},
        {K::Separator, 0, "", false},
        {K::Item, 1011, "menu.previous", false},
        {K::Item, 1008, "menu.next", false},
        {K::PopupEnd, 0, "", false},
        {K::PopupBegin, 0, "menu.sound", false},
        {K::Item, 1015, "menu.vol_up", false},
        {K::Item, 1014, "menu.vol_down", false},
        {K::Item, 1006, "menu.mute", false},
        {K::PopupEnd, 0, "", false},
        {K::Separator, 0, "", false},
        {K::Item, 1001, "menu.save_all_events", false},
        {K::PopupBegin, 0, "menu.map", true},
        {K::Item, 1005, "304", true},
        {K::Item, 1000, "303", true},
        {K::Item, 1007, "305", true},
        {K::PopupEnd, 0, "", true},
        {K::Item, 1009, "menu.setting", false},
        {K::Item, 1002, "menu.exit", false},
    };
    return rows;
}

bool inside(const RECT& r, POINT pt)
{
    return pt.x >= r.left && pt.x <= r.right && pt.y >= r.top && pt.y <= r.bottom;
}

}  // namespace

QList<ContextMenuRow> ContextMenuRows(int menuId, UiLanguage language)
{
    // Menu 126 always comes out in Korean. Because its id is not 125, it never holds the map rows,
    // even though its language is Korean.
    if (menuId == 126)
        language = UiLanguage::Korean;
    // Example: menu 125 in English drops all four map rows, including their PopupBegin and
    // PopupEnd pair, so the popup brackets stay balanced.
    const bool withMap = menuId == 125 && language == UiLanguage::Korean;
    QList<ContextMenuRow> rows;
    for (const TableRow& t : menuTable()) {
        if (t.mapOnly && !withMap)
            continue;
        const QString key = QString::fromLatin1(t.label);
        // A row with an empty label gets a null text instead of a string lookup.
        rows.append(ContextMenuRow{t.kind, t.command, key.isEmpty() ? QString() : loadString(key, language)});
    }
    return rows;
}

bool ContextMenuHit(ViewMode viewMode, const RECT& frontPane, const RECT& rearPane, POINT pt)
{
    switch (viewMode) {
        case VIEW_BOTH:
            // With both panes, the hit area is one span from the front pane's left edge to the
            // rear pane's right edge, bounded by the front pane's top and bottom only, so the gap
            // between the panes also opens the menu.
            return pt.x >= frontPane.left && pt.x <= rearPane.right && pt.y >= frontPane.top &&
                   pt.y <= frontPane.bottom;
        case VIEW_FRONT:
            return inside(frontPane, pt);
        case VIEW_REAR:
            return inside(rearPane, pt);
        // Any other view mode never opens the menu.
        default:
            return false;
    }
}

QMenu* BuildContextMenu(const QList<ContextMenuRow>& rows, QWidget* owner)
{
    auto* top = new QMenu(owner);
    // The last entry is the menu being filled: PopupBegin pushes a new submenu and PopupEnd pops
    // it. The top menu is never popped, so an unmatched PopupEnd leaves the rows after it in the
    // top menu.
    QList<QMenu*> stack{top};
    for (const ContextMenuRow& row : rows) {
        QMenu* menu = stack.last();
        switch (row.kind) {
            case ContextMenuRow::Item: {
                const int command = row.command;
                // The command is captured by value because the row is only borrowed from the
                // caller's list. The owner serves as the action's context object.
                menu->addAction(row.text, owner,
                                [owner, command] { PostMessage(owner, WM_COMMAND, command, 0); });
                break;
            }
            case ContextMenuRow::Separator:
                menu->addSeparator();
                break;
            case ContextMenuRow::PopupBegin:
                stack.append(menu->addMenu(row.text));
                break;
            case ContextMenuRow::PopupEnd:
                if (stack.size() > 1)
                    stack.removeLast();
                break;
        }
    }
    return top;
}
