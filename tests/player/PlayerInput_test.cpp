/*
 * Tests of the main player window, each run through a PlayerHarness: an offscreen window over a
 * fake media engine, with recorders for the process runner and the sleeper. Each test drives the
 * window by posted notifications, timer ticks, synthetic mouse and key events or direct handler
 * calls. It then checks the window's state through windowState and windowControl, the fake
 * engine's call log, and the harness's recorded runs and message-box prompts answered by UiScript.
 * Process-wide globals such as g_ModelCode, g_IsPlaying and g_TimeLapseMode are set before the
 * action they are meant to steer. Two engine subclasses here make snapshots real files and make
 * the stop poll report playing for a set number of calls.
 */
#include "MainWindowTestAccess.h"
#include "PlayerHarness.h"

#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "platform/CopyDataTarget.h"
#include "platform/StandardFolders.h"
#include "platform/StringTable.h"
#include "player/mainwindow/DeleteWarning.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/map/MapViewerCommand.h"
#include "player/map/MapViewerLink.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinRadioButton.h"
#include "skin/SkinScope.h"
#include "skin/SkinSlider.h"
#include "support/TempDir.h"
#include "support/UiScript.h"
#include "telemetry/ui/DataParser.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>

namespace {

using kcvtest::TempDir;

// Reads the radio's checked flag straight from the skin control; the id must name a
// CSkinRadioButton, since the cast is unchecked.
bool checked(const PlayerHarness& w, int id)
{
    return static_cast<CSkinRadioButton*>(w.item(id))->m_bChecked != FALSE;
}

// Clears the list first, so the list ends with exactly rows entries, all labelled "N"; zero or
// fewer rows leaves it empty.
void fillList(CSkinListCtrl* list, int rows)
{
    list->DeleteAllItems();
    for (int i = 0; i < rows; ++i)
        list->InsertItem(i, "N");
}

int selectedRow(CSkinListCtrl* list)
{
    // Returns the row when exactly one is selected, else -1 minus the selected count: none gives
    // -1, two give -3, so failure output tells "none" from "several".
    return list->GetSelectedCount() == 1 ? list->GetFirstSelected() : -1 - int(list->GetSelectedCount());
}

// Snapshots as the engine takes them: a PNG at the path, or bytes that are no picture.
class SnapshotEngine : public kcvtest::FakeMediaEngine {
public:
    // When set, the engine writes text bytes instead of an image, to test how the window handles a
    // snapshot it cannot decode.
    bool garbage = false;
    BOOL TakeSnapshot(const QString& path, int channel) override
    {
        // The base call comes first so the call log records "TakeSnapshot(path,channel)" whichever
        // kind of file is then written.
        FakeMediaEngine::TakeSnapshot(path, channel);
        if (garbage) {
            QFile f(path);
            // Reports success whenever the bytes were written, so the bad file surfaces only when
            // the window tries to read it as a picture.
            return f.open(QIODevice::WriteOnly) && f.write("not a picture") > 0;
        }
        QImage image(64, 48, QImage::Format_ARGB32);
        // Channel 1 gets red and any other channel blue, so the two channels' pictures differ.
        image.fill(channel == 1 ? Qt::red : Qt::blue);
        return image.save(path, "PNG");
    }
};

// Players that go on playing for a number of ticks, then stop.
class EndingEngine : public kcvtest::FakeMediaEngine {
public:
    // Number of stop polls that still report the players as running.
    int playingTicks = 1;
    void PauseStillPlaying(int& front, int& rear) override
    {
        calls << "PauseStillPlaying";
        // Post-decrement: with playingTicks 2, the first two calls see 2 and 1 and report 3 for
        // both players; the third sees 0 and reports 6, as does every later call.
        front = rear = playingTicks-- > 0 ? 3 : 6;
    }
};

// Reads for the full time span rather than stopping at the first data, so a late or extra frame is
// caught and "nothing sent" can be asserted as an empty result.
QByteArray readFor(QLocalSocket* peer, int ms)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // Waits in 20 ms slices so the loop keeps checking the clock even when no data arrives.
        peer->waitForReadyRead(20);
        got += peer->readAll();
    }
    return got;
}

}  // namespace

TEST(PlayerInput, NotificationsReachTheirHandlers)
{
    PlayerHarness w;
    kcvtest::UiScript ui;

    // Slider position 40 is expected to become volume 80, both in the window state and in the
    // engine.
    w.notify(SN_SLIDER_MOVED, 40);
    EXPECT_EQ(windowState(*w.dlg).m_nVolume, 80);
    EXPECT_EQ(w.engine.volume, 80);

    w.notify(SN_GRAPH_SEEK, 1234);
    EXPECT_TRUE(w.engine.calls.contains("SeekTo(1234)"));

    // Choosing radio 1190 switches to mph, unchecks 1189 and relabels button 184; radio 1189
    // switches back to km/h.
    w.notify(SN_RADIO_CLICK, 1190);
    EXPECT_EQ(windowState(*w.dlg).m_nSpeedUnit, SPEED_MPH);
    EXPECT_TRUE(checked(w, 1190));
    EXPECT_FALSE(checked(w, 1189));
    EXPECT_EQ(static_cast<CSkinButton*>(w.item(184))->CaptionText(), "mi/h");
    w.notify(SN_RADIO_CLICK, 1189);
    EXPECT_EQ(windowState(*w.dlg).m_nSpeedUnit, SPEED_KMH);

    // The end of media arms the auto-next timer once.
    w.notify(SN_MEDIA_ENDED, 0);
    EXPECT_TRUE(windowState(*w.dlg).m_bAutoNextArmed);
    EXPECT_TRUE(w.dlg->HasTimer(TIMER_AUTO_NEXT));
    // The timer is killed but the armed flag stays set, so the second end notice shows that the
    // flag alone keeps the timer from being armed again.
    w.dlg->KillTimer(TIMER_AUTO_NEXT);
    w.notify(SN_MEDIA_ENDED, 0);
    EXPECT_FALSE(w.dlg->HasTimer(TIMER_AUTO_NEXT));

    // Zoom asks the engine for the video sizes and hands it the current mode.
    w.engine.hasFront = TRUE;
    w.notify(SN_BUTTON_CLICK, 183);
    EXPECT_TRUE(w.engine.calls.contains("Magnify(0)"));
    EXPECT_EQ(windowState(*w.dlg).panes.VideoSize(1).cx, 1920);

    // Refusals with their messages, and nothing else done.
    w.engine.calls.clear();
    // While motion editing is on, both the zoom button and a list double-click are refused with a
    // message; then zoom mode on refuses button 140. That makes three prompts and no engine call.
    windowState(*w.dlg).motion.SetEditing(TRUE);
    // Answers are consumed in order, one per message box whose text matches.
    ui.answerMessageBox(IDOK, "motion detection area").answerMessageBox(IDOK, "motion detection area");
    w.notify(SN_BUTTON_CLICK, 183);
    w.notify(SN_LIST_DBLCLK, 0);
    windowState(*w.dlg).motion.SetEditing(FALSE);
    windowState(*w.dlg).zoomMode = ZOOM_ON;
    ui.answerMessageBox(IDOK, "zoom mode");
    w.notify(SN_BUTTON_CLICK, 140);
    EXPECT_EQ(ui.prompts().size(), 3);
    EXPECT_TRUE(w.engine.calls.isEmpty());

    // The header click steps the filter of the one-camera list.
    w.notify(SN_LIST_COLUMN_CLICK, 195);
    // One header click is expected to move the filter to the state labelled "Normal".
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 195)->horizontalHeaderItem(0)->text(), "Normal");
}

// The right-click menu opens once per right press over the video; once it is closed (Esc, or a
// command that runs a dialog) the next left click belongs to the window again.
TEST(PlayerInput, ContextMenuOpensOnceAndLeavesTheNextClickToTheWindow)
{
    int dialogs = 0;
    // The option dialog is a real modal dialog that rejects itself from the event loop at once, so
    // exec returns without a user and the count shows the command ran.
    PlayerHarness w(nullptr, [&dialogs](PlayerServices& s) {
        s.runOptionDialog = [&dialogs](QWidget* parent) {
            ++dialogs;
            QDialog dialog(parent);
            QTimer::singleShot(0, &dialog, &QDialog::reject);
            return dialog.exec() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        };
    });
    g_ModelCode = 301;
    w.engine.hasFront = TRUE;
    // Setup sizes and refreshed pane rects give the front pane a real rectangle, whose center is
    // used as the right-click point.
    w.dlg->SetSetupFileSize(1);
    w.dlg->SetSetupRecordSize(1);
    w.dlg->RefreshPaneRects();
    auto* play = static_cast<CSkinButton*>(w.item(172));
    QWidget* client = w.dlg->GetClientWidget();
    const QPoint overVideo = toQRect(windowState(*w.dlg).panes.FrontPane()).center();
    // Gives null when no visible menu appeared, so the ASSERT stops the case cleanly instead of
    // dereferencing.
    const auto openMenu = [&]() -> QMenu* {
        QTest::mouseClick(client, Qt::RightButton, {}, overVideo);
        QTest::qWait(20);
        QMenu* menu = w.dlg->ContextMenu();
        return menu && menu->isVisible() ? menu : nullptr;
    };
    // Waits about 100 ms in event-processing steps, so a menu reopened by a replayed press would
    // have time to show, and checks that no popup is left grabbing input.
    const auto noMenuComesBack = [&] {
        for (int i = 0; i < 5; ++i)
            QTest::qWait(20);
        EXPECT_FALSE(w.dlg->ContextMenu() && w.dlg->ContextMenu()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    };
    // A left click on play must toggle it and g_IsPlaying must follow, which proves the click
    // reached the window and was not eaten by a closing menu.
    const auto clickPlayRuns = [&] {
        const bool before = play->IsToggled();
        QTest::mouseClick(play, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_NE(play->IsToggled(), before);
        EXPECT_EQ(bool(g_IsPlaying), play->IsToggled());
    };

    {
        SCOPED_TRACE("Esc");
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Escape);
        noMenuComesBack();
        clickPlayRuns();
    }
    {
        SCOPED_TRACE("Setting, then Cancel in its dialog");
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        QAction* setting = nullptr;
        // The action is found by its string-table text in the current UI language, so the case
        // does not depend on which language is loaded.
        for (QAction* action : menu->actions())
            if (action->text() == loadString("menu.setting", uiLanguage()))
                setting = action;
        ASSERT_NE(setting, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(setting).center());
        noMenuComesBack();
        EXPECT_EQ(dialogs, 1);
        clickPlayRuns();
    }
}

TEST(PlayerInput, DeleteWarnsOnlyForCardsThatReformat)
{
    struct Case {
        int model, firmware;
        BOOL timeLapse;
        bool warns;
    };
    // Per the table, model 302 warns from firmware 209, model 304 from 200, and model 201 only in
    // time-lapse with firmware 200 or more. Models 305 and 306 warn with firmware -1; 303 with 300
    // does not.
    const Case cases[] = {
        {305, -1, FALSE, true},   {306, -1, FALSE, true},   {302, 208, FALSE, false}, {302, 209, FALSE, true},
        {304, 199, FALSE, false}, {304, 200, FALSE, true},  {201, 200, FALSE, false}, {201, 200, TRUE, true},
        {201, 199, TRUE, false},  {303, 300, FALSE, false}, {0, -1, TRUE, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeleteWarningApplies(c.model, c.firmware, c.timeLapse), c.warns)
            << c.model << " " << c.firmware << " " << c.timeLapse;

    // The button and the key both ask on such a card; a plain card asks nothing.
    PlayerHarness w;
    kcvtest::UiScript ui;
    // Model 304 with firmware 200 is a warning case by the table above.
    g_ModelCode = 304;
    g_FirmwareNumber = 200;
    // Past the warning, the delete itself finds nothing selected and says so.
    ui.answerMessageBox(IDCANCEL, "formatted when re-inserted")
        .answerMessageBox(IDYES, "formatted")
        .answerMessageBox(IDOK, "no item to delete")
        .answerMessageBox(IDOK, "no item to delete");
    // The button hits the warning and cancels, so nothing else follows. The Delete key then gets
    // Yes and reaches "no item to delete". With firmware 199 the key skips the warning, giving
    // four prompts in all.
    w.notify(SN_BUTTON_CLICK, 136);
    windowControl<CSkinListCtrl>(*w.dlg, 195)->setFocus();
    QTest::keyClick(windowControl<CSkinListCtrl>(*w.dlg, 195), Qt::Key_Delete);
    g_FirmwareNumber = 199;
    QTest::keyClick(windowControl<CSkinListCtrl>(*w.dlg, 195), Qt::Key_Delete);
    EXPECT_EQ(ui.prompts().size(), 4);
}

TEST(PlayerInput, KeysMoveTheSelectionAndSwitchViewsOfTwoCameraSources)
{
    PlayerHarness w;
    CSkinListCtrl* list = windowControl<CSkinListCtrl>(*w.dlg, 195);
    fillList(list, 3);
    list->setFocus();

    // Enter with nothing selected plays nothing; Up without a selection selects nothing.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
    // Moves stop at the ends: Up on row 0 stays on 0, and Down on the last row 2 stays on 2.
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 0}, {Qt::Key_Up, 0},   {Qt::Key_Down, 1},
                 {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
    for (const auto& s : steps) {
        QTest::keyClick(list, s.key);
        EXPECT_EQ(selectedRow(list), s.row) << s.key;
    }
    // The list remembers the row of its last move.
    EXPECT_EQ(list->m_nLastItem, 1);

    // Esc is swallowed: the window stays.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(w.dlg->isVisible());

    // Keys 1-3 do nothing on a one-camera source.
    QTest::keyClick(list, Qt::Key_3);
    EXPECT_EQ(windowState(*w.dlg).panes.ViewMode(), VIEW_FRONT);
    EXPECT_FALSE(w.dlg->HasTimer(TIMER_VIEW_SWITCH));

    // Model code 301 with list 196 shown is the setup under which keys 1 to 3 switch views here.
    g_ModelCode = 301;
    windowControl<CSkinListCtrl>(*w.dlg, 196)->show();
    windowControl<CSkinListCtrl>(*w.dlg, 196)->setFocus();
    const struct {
        Qt::Key key;
        int view, radio;
    } views[] = {{Qt::Key_3, VIEW_REAR, 256}, {Qt::Key_2, VIEW_FRONT, 255}, {Qt::Key_1, VIEW_BOTH, 257}};
    for (const auto& v : views) {
        // The flag is cleared before each key, so each key is shown to set it again.
        windowState(*w.dlg).zoom.viewKeySwitch = FALSE;
        QTest::keyClick(windowControl<CSkinListCtrl>(*w.dlg, 196), v.key);
        EXPECT_EQ(windowState(*w.dlg).panes.ViewMode(), v.view);
        EXPECT_TRUE(checked(w, v.radio));
        EXPECT_TRUE(windowState(*w.dlg).zoom.viewKeySwitch);
        EXPECT_TRUE(w.dlg->HasTimer(TIMER_VIEW_SWITCH));
    }
}

TEST(PlayerInput, ViewRadiosShowPanesPlaceholdersAndEditorsByTheTable)
{
    PlayerHarness w;
    CKestrovaCarvaultPCPlayerDlg& d = *w.dlg;
    struct Case {
        bool motionEdit, frontOpen, nodeMode;
        int radio;
        // pane, placeholder, grid editor, node editor of the front; the same of the rear
        std::array<bool, 8> shown;
    };
    // Radio 257 means view mode 0, 255 means 1 and 256 means 2, as the check after each case
    // expects. With the front closed, only the front placeholder shows.
    const Case cases[] = {
        {false, true, false, 257, {true, false, false, false, false, true, false, false}},
        {false, true, false, 256, {false, false, false, false, false, true, false, false}},
        {false, false, false, 255, {false, true, false, false, false, false, false, false}},
        // In motion-edit mode only the channel's own editor changes; the other one keeps its state.
        {true, true, false, 257, {false, false, true, true, false, true, true, true}},
        {true, true, true, 255, {false, false, true, true, false, false, true, true}},
        {true, true, true, 256, {false, false, true, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        // Start from every editor shown, so "unchanged" is visible.
        for (QWidget* e : std::initializer_list<QWidget*>{
                 windowControl<CMotion>(d, 189), windowControl<CMotion>(d, 190),
                 windowControl<CMotionAMBACtrl>(d, 1053), windowControl<CMotionAMBACtrl>(d, 1054)})
            e->show();
        windowState(d).motion.SetEditing(c.motionEdit);
        windowState(d).panes.SetFrontOpen(c.frontOpen);
        // The rear is always closed here, which is why the rear placeholder shows whenever the
        // rear side is visible.
        windowState(d).panes.SetRearOpen(FALSE);
        windowControl<CMotion>(d, 189)->m_bAmbaMode = c.nodeMode;
        windowControl<CMotion>(d, 190)->m_bAmbaMode = c.nodeMode;
        d.OnRadioSelect(c.radio);
        const std::array<bool, 8> got = {w.shown(192), w.shown(194), w.shown(189), w.shown(1053),
                                         w.shown(193), w.shown(197), w.shown(190), w.shown(1054)};
        EXPECT_EQ(got, c.shown) << c.motionEdit << c.frontOpen << c.nodeMode << " " << c.radio;
        EXPECT_EQ(windowState(*w.dlg).panes.ViewMode(), c.radio == 257 ? 0 : c.radio == 255 ? 1 : 2);
    }
}

TEST(PlayerInput, SplitterFollowsTheMouseOnlyInsideItsBand)
{
    PlayerHarness w;
    QApplication::setActiveWindow(w.dlg.get());
    QWidget* client = w.dlg->GetClientWidget();
    // The front area is the pane and its placeholder together, since either may be the one shown.
    const QRect pane = w.item(192)->geometry().united(w.item(194)->geometry());
    const QRect graph = w.item(187)->geometry();
    const auto send = [&](QEvent::Type type, int y) {
        const QPointF p(graph.center().x(), y);
        QMouseEvent e(type, p, client->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(client, &e);
    };
    // The press lands midway between the front area's bottom and the graph's top. For example, a
    // bottom of 399 and a top of 420 give (400 + 420) / 2 = 410.
    const int gap = (pane.bottom() + 1 + graph.top()) / 2;
    send(QEvent::MouseButtonPress, gap);
    ASSERT_TRUE(windowState(*w.dlg).m_bSplitterDrag);

    // A move of 30 up sets offset -30 and shifts both the graph's top and the rear placeholder's
    // bottom by the same 30.
    send(QEvent::MouseMove, gap - 30);
    EXPECT_EQ(windowState(*w.dlg).m_nSplitterOffset, -30);
    EXPECT_EQ(w.item(187)->geometry().top(), graph.top() - 30);
    EXPECT_EQ(w.item(194)->geometry().bottom(), pane.bottom() - 30);
    // Above two thirds of the pane: no change, and back inside it goes on from the last accepted place.
    send(QEvent::MouseMove, pane.top() + pane.height() / 2);
    EXPECT_EQ(windowState(*w.dlg).m_nSplitterOffset, -30);
    send(QEvent::MouseMove, gap - 10);
    EXPECT_EQ(windowState(*w.dlg).m_nSplitterOffset, -10);
    // Below half of the graph: no change.
    send(QEvent::MouseMove, graph.bottom() - 2);
    EXPECT_EQ(windowState(*w.dlg).m_nSplitterOffset, -10);
    send(QEvent::MouseButtonRelease, gap);
    EXPECT_FALSE(windowState(*w.dlg).m_bSplitterDrag);
    // After release, moves no longer change the offset.
    send(QEvent::MouseMove, gap + 5);
    EXPECT_EQ(windowState(*w.dlg).m_nSplitterOffset, -10);

    // A press outside the band starts nothing.
    send(QEvent::MouseButtonPress, graph.center().y());
    EXPECT_FALSE(windowState(*w.dlg).m_bSplitterDrag);
}

TEST(PlayerInput, PlaySpeedChoicesAndTheVolumeAfterOpening)
{
    PlayerHarness w;
    w.engine.hasFront = TRUE;
    g_IsPlaying = TRUE;
    windowState(*w.dlg).m_nVolume = 120;
    struct Case {
        float value;
        BOOL timeLapse;
        float rate;
        bool sound;
    };
    // Only rate 1.0 keeps the sound on. In time-lapse, menu values 2.0 and 1.0 become rates 0.2
    // and 0.1 and are always muted; muting also disables slider 279 and sends volume 0.
    const Case cases[] = {{2.0f, FALSE, 2.0f, false},
                          {1.0f, FALSE, 1.0f, true},
                          {0.4f, FALSE, 0.4f, false},
                          {2.0f, TRUE, 0.2f, false},
                          {1.0f, TRUE, 0.1f, false}};
    for (const Case& c : cases) {
        g_TimeLapseMode = c.timeLapse;
        DropMenuResult choice{1, 105, c.value};
        // The choice lives on the stack and is passed by address; notify processes events before
        // returning, so the handler reads it while it still exists.
        w.notify(SN_MENU_CHOSEN, reinterpret_cast<LPARAM>(&choice));
        EXPECT_FLOAT_EQ(windowState(*w.dlg).panes.PlayRate(), c.rate) << c.value;
        EXPECT_FLOAT_EQ(windowState(*w.dlg).panes.AppliedRate(), c.rate);
        EXPECT_FLOAT_EQ(w.engine.rate, c.rate);
        EXPECT_EQ(windowState(*w.dlg).m_bSoundOn != FALSE, c.sound);
        EXPECT_EQ(windowControl<CSkinSlider>(*w.dlg, 279)->m_bEnabled != FALSE, c.sound);
        EXPECT_EQ(w.engine.volume, c.sound ? 120 : 0);
        // Opening the next recording keeps the sound as the choice left it.
        w.tick(TIMER_AFTER_OPEN);
        EXPECT_EQ(w.engine.volume, c.sound ? 120 : 0) << c.value;
    }
    // 60000 is the media length the fake reports once the recording is opened.
    EXPECT_EQ(windowState(*w.dlg).m_nMediaLength, 60000);
    EXPECT_EQ(windowControl<CPlayTime>(*w.dlg, 191)->m_strTime, PlayTimeText(60000, 0));

    // The second drop menu's choice sets the speed unit to mph.
    DropMenuResult unit{2, 107, 0};
    w.notify(SN_MENU_CHOSEN, reinterpret_cast<LPARAM>(&unit));
    EXPECT_EQ(windowState(*w.dlg).m_nSpeedUnit, SPEED_MPH);
}

TEST(PlayerInput, MediaTimeMovesTheGraphEachTimeAndTheLabelOncePerSecond)
{
    // The clock stands: between the engine's tellings the playing moment moves on with it, and the
    // moments checked here are the ones told.
    PlayerHarness w(nullptr, [](PlayerServices& s) { s.clockMs = [] { return qint64(0); }; });
    windowState(*w.dlg).m_nMediaLength = 60000;
    windowControl<CDataParser>(*w.dlg, 187)->m_enabled = 1;
    windowControl<CDataParser>(*w.dlg, 187)->m_totalMs = 60000;
    w.engine.postTime(1000);
    QCoreApplication::processEvents();
    // Nothing is playing, so a posted time leaves the graph where it was.
    EXPECT_EQ(windowControl<CDataParser>(*w.dlg, 187)->m_positionMs, 0);  // nothing plays

    g_IsPlaying = TRUE;
    // Both times are queued before processing. The graph ends on the last one, 1700, while the
    // label changed only for 1200, since 1700 falls in the same second 1.
    w.engine.postTime(1200);
    w.engine.postTime(1700);
    windowControl<CPlayTime>(*w.dlg, 191)->m_strTime.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(windowControl<CDataParser>(*w.dlg, 187)->m_positionMs, 1700);
    EXPECT_EQ(windowState(*w.dlg).m_nLastTimeSecond, 1);
    // The label was set by the first of the two only.
    EXPECT_EQ(windowControl<CPlayTime>(*w.dlg, 191)->m_strTime, PlayTimeText(60000, 1200));

    g_TimeLapseMode = TRUE;
    // Each time-lapse step scales the time by 10, 20 or 40. For example, at step 1 a posted 1000
    // ms shows as 20000 of 1200000, and the last second becomes 20.
    for (const auto& [step, factor] : {std::pair{0, 10}, std::pair{1, 20}, std::pair{2, 40}}) {
        windowControl<CDataParser>(*w.dlg, 187)->m_timeLapseMode = step;
        // Resetting the last second to -1 lets each step update the label again.
        windowState(*w.dlg).m_nLastTimeSecond = -1;
        w.engine.postTime(1000);
        QCoreApplication::processEvents();
        EXPECT_EQ(windowControl<CPlayTime>(*w.dlg, 191)->m_strTime,
                  PlayTimeText(60000 * factor, 1000 * factor))
            << step;
        EXPECT_EQ(windowState(*w.dlg).m_nLastTimeSecond, factor);
    }
}

TEST(PlayerInput, AutoNextWaitsForBothPlayersToStop)
{
    EndingEngine engine;
    // The first two polls report the players still running and the third reports them stopped.
    engine.playingTicks = 2;
    PlayerHarness w(&engine);
    w.notify(SN_MEDIA_ENDED, 0);
    // While a player runs, the tick keeps both the timer and the armed flag.
    for (int i = 0; i < 2; ++i) {
        w.tick(TIMER_AUTO_NEXT);
        EXPECT_TRUE(w.dlg->HasTimer(TIMER_AUTO_NEXT)) << i;
        EXPECT_TRUE(windowState(*w.dlg).m_bAutoNextArmed);
    }
    w.tick(TIMER_AUTO_NEXT);
    EXPECT_FALSE(w.dlg->HasTimer(TIMER_AUTO_NEXT));
    EXPECT_FALSE(windowState(*w.dlg).m_bAutoNextArmed);
    // Three ticks account for all three polls, so the end notice itself made none.
    EXPECT_EQ(engine.calls.count("PauseStillPlaying"), 3);
}

TEST(PlayerInput, UpdaterTimerStartsTheKeptTextAndClosesEvenWhenTheStartFails)
{
    // The same outcome is expected whether the runner reports success or failure.
    for (BOOL started : {TRUE, FALSE}) {
        PlayerHarness w;
        w.runResult = started;
        windowState(*w.dlg).m_UpdaterStart.fieldText =
            "Viewer/1.2.0/KCV-7100FHD/1.0.1/" + TempDir().path() + "/";
        g_SourceRoot = "/elsewhere/VIDEO/";
        w.tick(TIMER_START_UPDATER);
        ASSERT_EQ(w.runs.size(), 1);
        // The updater is started from the program folder with the kept text as its only argument,
        // without waiting. The window then hides and releases the engine.
        EXPECT_EQ(w.runs[0].program, programFolder() + "/KCV Updater");
        EXPECT_EQ(w.runs[0].arguments, QStringList{windowState(*w.dlg).m_UpdaterStart.fieldText});
        EXPECT_FALSE(w.runs[0].wait);
        EXPECT_FALSE(w.dlg->isVisible());
        EXPECT_TRUE(w.engine.calls.contains("Release"));
    }
}

TEST(PlayerInput, CloseBoxTellsAFoundMapViewerAndExitDoesNot)
{
    // A local server at the socket path for the map viewer's title plays the part of a running
    // viewer.
    const QString path = copyDataSocketPath(kMapViewerTitle);
    QLocalServer server;
    ASSERT_TRUE(server.listen(path));
    const QByteArray closeFrame("\x98\x99\x00\x00\x00\x00\x00\x00", 8);

    for (bool viaExit : {false, true}) {
        MapViewerLink link;
        PlayerHarness w(nullptr, [&](PlayerServices& s) { s.mapViewer = &link; });
        // Search must connect to the server before either way of closing is tried.
        ASSERT_TRUE(link.Search());
        ASSERT_TRUE(server.waitForNewConnection(2000));
        QLocalSocket* peer = server.nextPendingConnection();
        if (viaExit)
            SendMessage(w.dlg.get(), WM_COMMAND, 1002, 0);
        else
            w.dlg->close();
        EXPECT_FALSE(w.dlg->isVisible());
        // Only the close box sends the frame; Exit sends nothing, keeps the link found and does
        // not release the engine.
        EXPECT_EQ(readFor(peer, 300), viaExit ? QByteArray() : closeFrame) << viaExit;
        EXPECT_EQ(w.engine.calls.contains("Release"), !viaExit);
        EXPECT_EQ(link.IsFound(), viaExit);
    }

    // Without a viewer nothing goes out and the engine is still released.
    MapViewerLink absent;
    PlayerHarness w(nullptr, [&](PlayerServices& s) { s.mapViewer = &absent; });
    w.dlg->close();
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_TRUE(w.engine.calls.contains("Release"));
}

TEST(PlayerInput, SnapshotTickTurnsThePngIntoA24BitBitmapForTheEditor)
{
    TempDir dir;
    SnapshotEngine engine;
    engine.hasFront = TRUE;
    PlayerHarness w(&engine);
    // An open front channel, a snapshot folder in the temp dir and a visible front pane are what
    // the snapshot tick works from.
    windowState(*w.dlg).panes.SetFrontOpen(TRUE);
    windowState(*w.dlg).motion.UseSnapshotFolder(dir.file("snap"));
    w.item(192)->show();
    // One tick takes a channel-1 PNG, turns it into Image1.bmp, and loads it into editor 189. The
    // editor then deletes the bitmap, and the PNG is gone too.
    w.tick(TIMER_MOTION_SNAPSHOT);

    // The editor read the bitmap (and removed it, as it does every snapshot it loads).
    EXPECT_EQ(w.dlg->GetSnapshotFront(), dir.file("snap/Image1.bmp"));
    EXPECT_TRUE(windowControl<CMotion>(*w.dlg, 189)->HasPicture());
    EXPECT_FALSE(QFile::exists(dir.file("snap/Image1.bmp")));
    EXPECT_FALSE(QFile::exists(dir.file("snap/Image1.png")));
    EXPECT_EQ(windowControl<CMotion>(*w.dlg, 189)->m_nImageWidth, 1920);
    EXPECT_FALSE(w.shown(192));
    EXPECT_TRUE(w.shown(189));
    EXPECT_TRUE(engine.calls.contains("TakeSnapshot(" + dir.file("snap/Image1.png") + ",1)"));
    // No channel-2 snapshot is taken, since only the front is open.
    EXPECT_FALSE(engine.calls.join(' ').contains(",2)"));

    // A snapshot that is no picture ends the tick before the editor shows.
    engine.garbage = true;
    windowControl<CMotion>(*w.dlg, 189)->hide();
    w.item(192)->show();
    // The earlier bitmap is removed so the next check shows that the bad snapshot produced none.
    QFile::remove(dir.file("snap/Image1.bmp"));
    // With an unreadable snapshot, the tick stops before swapping the pane for the editor, so pane
    // 192 stays shown and editor 189 hidden.
    w.tick(TIMER_MOTION_SNAPSHOT);
    EXPECT_FALSE(QFile::exists(dir.file("snap/Image1.bmp")));
    EXPECT_TRUE(w.shown(192));
    EXPECT_FALSE(w.shown(189));
}

TEST(PlayerInput, TheWindowAnswersTheGraphAsItsHost)
{
    PlayerHarness w;
    // Only entry 3 is set; the check is that the window hands the texts on to scope 270.
    QString texts[15];
    texts[3] = "0.52";
    w.dlg->SetTexts(texts);
    EXPECT_EQ(windowControl<CSkinScope>(*w.dlg, 270)->m_texts[3], "0.52");
    EXPECT_FALSE(w.dlg->motionEditActive());
    windowState(*w.dlg).motion.SetEditing(TRUE);
    EXPECT_TRUE(w.dlg->motionEditActive());
}

TEST(PlayerInput, WheelOverAZoomedPaneZoomsThatPane)
{
    PlayerHarness w;
    CPlayWindow* pane = windowControl<CPlayWindow>(*w.dlg, 192);
    pane->show();
    // Video size set both in the pane and in the window state, then rects refreshed, so the wheel
    // point maps onto the video.
    pane->SetVideoSize(1920, 1080);
    windowState(*w.dlg).panes.SetVideoSize(1, SIZE{1920, 1080});
    w.dlg->RefreshPaneRects();
    const auto wheel = [&] {
        const QPointF local(pane->width() / 2, pane->height() / 2);
        // A delta of -120 is one wheel notch.
        QWheelEvent e(local, pane->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pane, &e);
    };
    wheel();
    // With zoom off, the magnifier picks no pane and no zoom region is sent.
    EXPECT_EQ(windowState(*w.dlg).magnifier.Pane(), 0);  // zoom off: the wheel is the pane's own
    EXPECT_FALSE(w.engine.calls.join(' ').contains("SetZoomRegion"));

    windowState(*w.dlg).zoomMode = ZOOM_ON;
    wheel();
    EXPECT_EQ(windowState(*w.dlg).magnifier.Pane(), 1);
    EXPECT_NE(windowState(*w.dlg).magnifier.Level(1), -14);
    EXPECT_TRUE(w.engine.calls.join(' ').contains("SetZoomRegion(1,"));
}

TEST(PlayerInput, MotionLatchLetsGoAfterThreeSecondsOfTheSteadyClock)
{
    qint64 now = 100000;
    PlayerHarness w(nullptr, [&](PlayerServices& s) { s.clockMs = [&] { return now; }; });
    // The busy latch gets its deadline from the clock's current value.
    windowState(*w.dlg).motion.SetBusy(TRUE, MotionBusySeconds(now));
    // Per the table, the latch still holds 2999 and 3999 ms later and lets go at 4000.
    for (const auto& [later, busy] : {std::pair{2999, true}, std::pair{3999, true}, std::pair{4000, false}}) {
        now = 100000 + later;
        // Any message lets the window check the latch against the clock.
        w.notify(SN_MAP_RELOAD + 1, 0);  // any message
        EXPECT_EQ(windowState(*w.dlg).motion.IsBusy() != FALSE, busy) << later;
    }
}

// Tab moves no hidden focus about, and the window's keys act after it as before: each key is sent
// to the window as the desktop sends it, to whatever holds the focus.
TEST(PlayerInput, KeysWorkAfterTab)
{
    PlayerHarness w;
    g_ModelCode = 301;
    CSkinListCtrl* list = windowControl<CSkinListCtrl>(*w.dlg, 196);
    // The one-camera list is hidden and the two-camera list 196 is used instead.
    windowControl<CSkinListCtrl>(*w.dlg, 195)->hide();
    list->show();
    fillList(list, 3);
    w.dlg->activateWindow();
    // The window must be active for key clicks on its handle to reach the focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.dlg.get()));
    list->setFocus();
    list->setCurrentCell(0, 0);
    QWindow* window = w.dlg->windowHandle();
    // Four Tabs are sent; focus must end on the list, still in column 0.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentColumn(), 0);

    w.engine.hasFront = w.engine.hasRear = TRUE;
    g_IsPlaying = TRUE;
    windowState(*w.dlg).panes.SetViewMode(VIEW_FRONT);
    kcvtest::UiScript ui;
    // Delete's question is answered No, so nothing is deleted.
    ui.answerMessageBox(IDNO, "delete");
    // Space toggles pause and play, and Right and Left seek by plus and minus 10. PageDown moves
    // to row 1 and pauses both players, while PageUp returns to row 0. Down moves only the
    // selection, Return makes the selected row current, and 3 switches to the rear view.
    const struct {
        Qt::Key key;
        QStringList calls;  // of the engine
        int currentRow, selectedRow, view;
    } keys[] = {
        {Qt::Key_Space, {"Pause"}, 0, 0, VIEW_FRONT},
        {Qt::Key_Space, {"Play"}, 0, 0, VIEW_FRONT},
        {Qt::Key_Right, {"SeekBy(10)"}, 0, 0, VIEW_FRONT},
        {Qt::Key_Left, {"SeekBy(-10)"}, 0, 0, VIEW_FRONT},
        {Qt::Key_PageDown, {"PausePlayer(1)", "PausePlayer(2)"}, 1, 1, VIEW_FRONT},
        {Qt::Key_PageUp, {}, 0, 0, VIEW_FRONT},
        {Qt::Key_Down, {}, 0, 1, VIEW_FRONT},
        {Qt::Key_Return, {}, 1, 1, VIEW_FRONT},
        {Qt::Key_3, {}, 1, 1, VIEW_REAR},
        {Qt::Key_Delete, {}, 1, 1, VIEW_REAR},
    };
    for (const auto& k : keys) {
        // The log is cleared before each key, so each row lists only that key's engine calls.
        w.engine.calls.clear();
        QTest::keyClick(window, k.key);
        EXPECT_EQ(w.engine.calls, k.calls) << k.key;
        EXPECT_EQ(w.dlg->CurrentRow(), k.currentRow) << k.key;
        EXPECT_EQ(selectedRow(list), k.selectedRow) << k.key;
        EXPECT_EQ(windowState(*w.dlg).panes.ViewMode(), k.view) << k.key;
    }
    // Delete asked its question.
    EXPECT_EQ(ui.prompts().size(), 1);
}
