/*
 * Checks the context menu table. ContextMenuRows lists the rows of a menu id in a language: items
 * with a command and text, separators, popup starts and popup ends. BuildContextMenu turns those
 * rows into nested QMenus, and ContextMenuHit decides whether a point lies over the video of the
 * current view. The helpers below pull the item commands, or one item's text, out of a row list.
 */
#include "player/mainwindow/ContextMenu.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>

namespace {

// Keeps only Item rows, in table order, so separators and popup rows stay out of the expected
// lists.
QList<int> commands(const QList<ContextMenuRow>& rows)
{
    QList<int> out;
    for (const ContextMenuRow& r : rows)
        if (r.kind == ContextMenuRow::Item)
            out << r.command;
    return out;
}

// Returns the first Item row's text for the command, or an empty string when the command is
// absent, which then fails against a loaded label.
QString textOf(const QList<ContextMenuRow>& rows, int command)
{
    for (const ContextMenuRow& r : rows)
        if (r.kind == ContextMenuRow::Item && r.command == command)
            return r.text;
    return QString();
}

}  // namespace

TEST(ContextMenu, ItemsByMenuAndLanguage)
{
    // Korean menu 125 adds 1005, 1000 and 1007 between 1001 and 1009, and every other item keeps
    // its order.
    const QList<int> plain = {1004, 1013, 1010, 1003, 1012, 1011, 1008, 1015, 1014, 1006, 1001, 1009, 1002};
    const QList<int> withMap = {1004, 1013, 1010, 1003, 1012, 1011, 1008, 1015,
                                1014, 1006, 1001, 1005, 1000, 1007, 1009, 1002};
    struct Case {
        int menu;
        UiLanguage language;
        QList<int> items;
        // The language the labels are expected to come from; for menu 126 it differs from the
        // language asked for.
        UiLanguage labels;
    };
    const Case cases[] = {
        {125, UiLanguage::English, plain, UiLanguage::English},
        {125, UiLanguage::Japanese, plain, UiLanguage::Japanese},
        {125, UiLanguage::Korean, withMap, UiLanguage::Korean},
        // Menu 126 exists in Korean only and comes from there in every language.
        {126, UiLanguage::English, plain, UiLanguage::Korean},
        {126, UiLanguage::Korean, plain, UiLanguage::Korean},
    };
    for (const Case& c : cases) {
        const QList<ContextMenuRow> rows = ContextMenuRows(c.menu, c.language);
        EXPECT_EQ(commands(rows), c.items) << c.menu << " " << int(c.language);
        // The Exit item, 1002, is compared with the "menu.exit" string loaded in the label
        // language.
        EXPECT_EQ(textOf(rows, 1002), loadString(QStringLiteral("menu.exit"), c.labels)) << c.menu;
        for (const ContextMenuRow& r : rows) {
            // Separators and popup ends carry no text, and every other row, popups included, must
            // have some.
            if (r.kind != ContextMenuRow::Separator && r.kind != ContextMenuRow::PopupEnd) {
                EXPECT_FALSE(r.text.isEmpty()) << c.menu << " command " << r.command;
            }
        }
    }
    const QList<ContextMenuRow> english = ContextMenuRows(125, UiLanguage::English);
    EXPECT_EQ(textOf(english, 1003), "Forward");
    EXPECT_EQ(textOf(english, 1012), "Backward");
    EXPECT_EQ(textOf(ContextMenuRows(125, UiLanguage::Korean), 1005), loadString("304", UiLanguage::Korean));
}

TEST(ContextMenu, PopupsNestAsTheTableSays)
{
    QWidget owner;
    // The caller takes the returned menu, so unique_ptr deletes it when the test ends.
    std::unique_ptr<QMenu> menu(BuildContextMenu(ContextMenuRows(125, UiLanguage::English), &owner));
    QStringList top;
    for (QAction* a : menu->actions())
        top << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(top, (QStringList{"Select the folder", "Select the Drive", "-", "Play Control", "Sound", "-",
                                "Save All Eventfiles", "Setting", "Exit"}));
    // The fourth top action, "Play Control", holds a submenu of seven actions; actions() counts
    // separators too.
    QMenu* play = menu->actions()[3]->menu();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->actions().size(), 7);
}

TEST(ContextMenu, OpensOnlyOverTheVideoOfTheView)
{
    // Both panes span y 47 to 540, the front x 8 to 469 and the rear x 480 to 941, and their edges
    // count as inside.
    const RECT front{8, 47, 469, 540};
    const RECT rear{480, 47, 941, 540};
    struct Case {
        ViewMode view;
        POINT pt;
        bool hit;
    };
    // In VIEW_BOTH the whole span from the front's left edge to the rear's right edge is a hit, so
    // (475, 300) in the gap counts. A single view hits only its own pane, and the value 3 hits
    // nothing.
    const Case cases[] = {
        {VIEW_BOTH, {8, 47}, true},       {VIEW_BOTH, {941, 540}, true},
        {VIEW_BOTH, {475, 300}, true},  // the gap between panes too
        {VIEW_BOTH, {7, 300}, false},     {VIEW_BOTH, {500, 541}, false},
        {VIEW_FRONT, {469, 540}, true},   {VIEW_FRONT, {475, 300}, false},
        {VIEW_REAR, {480, 47}, true},     {VIEW_REAR, {300, 300}, false},
        {ViewMode(3), {300, 300}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContextMenuHit(c.view, front, rear, c.pt), c.hit)
            << c.view << " " << c.pt.x << "," << c.pt.y;
}
