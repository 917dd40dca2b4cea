/*
 * Drives the player window's command handlers against a fake media engine. Every dialog, the
 * update check and each map-viewer hook in the services are replaced by lambdas that log what they
 * receive and return scripted results. CommandWindow builds and shows the window, makes it the
 * main window, and then clears the engine's call list and the log, so each test sees only its own
 * effects. UiScript answers queued message boxes and folder choosers in order. Tests set globals
 * such as g_IsPlaying, g_ModelCode and g_SourceRoot, call a handler, then compare engine calls,
 * the log, box captions and window state.
 */
#include "MainWindowTestAccess.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "player/dialogs/DlgAdjustment.h"
#include "player/dialogs/DlgRotate1CH.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "player/map/MapViewerLink.h"
#include "recordings/BusyGuard.h"
#include "skin/DialogLayout.h"
#include "skin/DropListWnd.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinSlider.h"
#include "support/FakeMediaEngine.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>

using kcvtest::FakeMediaEngine;
using kcvtest::UiScript;

namespace {

// The main window offscreen over a fake engine, with every dialog entry recording what it was given.
struct CommandWindow {
    // Declared before services because members are built in declaration order, so the engine
    // exists when QuietPlayerServices takes its address.
    FakeMediaEngine engine;
    PlayerServices services = QuietPlayerServices(&engine);
    // Created last in the constructor, after every service entry below has been replaced, since
    // the window is built from the services.
    std::unique_ptr<CKestrovaCarvaultPCPlayerDlg> dlg;
    // What the entries, the update check and the map link saw, in order.
    QStringList log;
    // Returned by the disk entry; only IDOK makes it write diskRoot back into the root it was
    // handed.
    int diskResult = IDCANCEL;
    QString diskRoot;
    int ledResult = IDOK;
    // On IDOK the create entry also sets both setup sizes to createSizes, so they are equal after
    // a successful create.
    int createResult = IDOK;
    int createSizes = 0;
    bool viewerPresent = false;
    // When set, a launch turns viewerPresent on, so the search after the first wait finds the
    // viewer.
    bool viewerAfterLaunch = false;
    // Whether the viewer's launcher starts (it is not there when it does not).
    bool launcherStarts = true;
    // The launcher in the viewer's folder is run, as the program runs it.
    bool realLauncher = false;
    // Waits go into the log, with whether the window was busy, instead of passing.
    bool logWaits = false;

    // Each entry logs a short tag with its arguments, so a test can check which entries ran, in
    // what order and with what values.
    CommandWindow()
    {
        // Empties any warning text it is handed.
        services.performanceWarning = [](QString& text) { text.clear(); };
        services.updateCheck = [this](BOOL startup, UpdateProcessView&, const UpdateProcessSetup&,
                                      const std::function<void(const UpdateProcessResult&)>& done) {
            // g_SourceRoot is read when the check runs, so the entry shows the root a command had
            // already set, e.g. "update(0,/media/b/)".
            log << QString("update(%1,%2)").arg(startup).arg(g_SourceRoot);
            g_IsPlaying = TRUE;  // the check may start nothing, but the command clears the state anyway
            done({});
        };
        // Logs the root it was handed, the model, and two flags printed as 1 or 0: whether the
        // parent is the window and whether the engine is the window's own. An example is
        // "disk(/media/a/,302,1,1)".
        services.runDiskDialog = [this](QString& root, int model, IMediaEngine& media, QWidget* parent) {
            // The dialog stops the players through the engine the window reaches, which hears of it.
            log << QString("disk(%1,%2,%3,%4)")
                       .arg(root)
                       .arg(model)
                       .arg(parent == dlg.get())
                       .arg(&media == &dlg->Engine());
            if (diskResult == IDOK)
                root = diskRoot;
            return diskResult;
        };
        services.runLedDialog = [this](const QString& folder, QWidget*) {
            log << "led(" + folder + ")";
            return ledResult;
        };
        services.runImageConverter = [this](const QString& path, QWidget*) {
            log << "picture(" + path + ")";
            return int(IDOK);
        };
        services.runUserImageEditor = [this](QWidget*) {
            log << "userimage";
            return int(IDOK);
        };
        // Logs the root it receives, so the setting test can tell whether the source or the card
        // root was chosen.
        services.runCreateSetupDialog = [this](const QString& root, QWidget*) {
            log << "create(" + root + ")";
            if (createResult == IDOK) {
                dlg->SetSetupFileSize(createSizes);
                dlg->SetSetupRecordSize(createSizes);
            }
            return createResult;
        };
        services.runOptionDialog = [this](QWidget*) {
            log << "option";
            return int(IDOK);
        };
        services.searchMapViewer = [this] {
            log << QString("search(%1)").arg(viewerPresent);
            return viewerPresent;
        };
        // With realLauncher the real MapViewerLink::StartLauncher runs and the other flags are
        // ignored; otherwise the result comes from launcherStarts.
        services.startMapViewer = [this] {
            log << "launch";
            if (realLauncher)
                return MapViewerLink::StartLauncher();
            if (viewerAfterLaunch)
                viewerPresent = true;
            return launcherStarts ? TRUE : FALSE;
        };
        // The init-capture copies the earlier sleepMs before the entry is replaced. With logWaits
        // off that copy is called; with it on, the wait is only logged, as "wait(n)" when
        // BusyGuard reports busy or "idle wait(n)" otherwise, and nothing sleeps.
        services.sleepMs = [this, pump = services.sleepMs](int ms) {
            if (!logWaits)
                return pump(ms);
            log << QString(BusyGuard::IsBusy() ? "wait(%1)" : "idle wait(%1)").arg(ms);
        };
        dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(services);
        AfxSetMainWnd(dlg.get());
        dlg->show();
        // Lets show-time events run before the records are cleared, so effects of opening the
        // window never appear in a test's expectations.
        QCoreApplication::processEvents();
        engine.calls.clear();
        log.clear();
    }
    // The body runs before members are destroyed, so the main-window pointer is cleared while the
    // window still exists.
    ~CommandWindow() { AfxSetMainWnd(nullptr); }

    // Only sets the fake engine's channel flags; no file is involved.
    void openRecording(bool front = true, bool rear = true)
    {
        engine.hasFront = front;
        engine.hasRear = rear;
    }
    // Reads the toggle state of control 172.
    bool playButtonShowsPause() const { return static_cast<CSkinButton*>(dlg->GetDlgItem(172))->IsToggled(); }
};

// Keeps only message-box prompts, in order; folder choosers and other prompt kinds are skipped.
QStringList boxCaptions(const UiScript& ui)
{
    QStringList out;
    for (const UiPrompt& p : ui.prompts()) {
        if (p.kind == UiPromptKind::MessageBox)
            out << p.caption;
    }
    return out;
}

// Runs fn on the modal dialog of type T once its loop runs; a dialog of another type, or none,
// fails the test and any modal window is ended so that nothing waits.
template <class T>
void whenModal(std::function<void(T&)> fn)
{
    // A zero-delay timer fires on the next event-loop pass, which is the dialog's own modal loop
    // once exec has started. whenModal must therefore be called before the command that opens the
    // dialog. fn is captured by value because the timer outlives this call.
    QTimer::singleShot(0, [fn] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog is not open";
            // Ending any other CDialogEx lets its modal loop return, so a wrong dialog fails the
            // test instead of hanging it.
            if (auto* other = dynamic_cast<CDialogEx*>(QApplication::activeModalWidget()))
                other->EndDialog(IDCANCEL);
            return;
        }
        fn(*dialog);
    });
}

void clickControl(QWidget* w, QPoint at = {})
{
    // A null point means the centre. QPoint(0,0) is null too, so an explicit top-left corner also
    // clicks the centre.
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    // Processes the click's events before returning, so its effects can be checked right away.
    QCoreApplication::processEvents();
}

}  // namespace

// Each row gives a handler, the state before it runs, and the engine calls, playing flag and
// refusal box expected afterwards. Rows that expect a refusal queue one IDOK answer, and the box
// must have caption "652". The list row is set to 2 before each call and must still be 2, with a
// row step of 0, afterwards.
TEST(PlaybackCommands, EffectOfEachCommandByState)
{
    using Handler = void (CKestrovaCarvaultPCPlayerDlg::*)();
    struct Case {
        const char* name;
        Handler command;
        bool open, playing, motionEdit;
        QStringList calls;
        bool playingAfter;
        bool refused;
    };
    const auto pause = &CKestrovaCarvaultPCPlayerDlg::OnPlayPause;
    const auto forward = &CKestrovaCarvaultPCPlayerDlg::OnPlayForward;
    const auto backward = &CKestrovaCarvaultPCPlayerDlg::OnPlayBackward;
    const auto previous = &CKestrovaCarvaultPCPlayerDlg::OnPlayPrevious;
    // A refusal for backward in motion edit depends on an open recording, but one for previous
    // does not: compare the two rows without a recording.
    const Case cases[] = {
        {"pause while playing", pause, true, true, false, {"Pause"}, false, false},
        {"play while paused", pause, true, false, false, {"Play"}, true, false},
        {"play without a recording", pause, false, false, false, {}, false, false},
        {"forward while playing", forward, true, true, false, {"SeekBy(10)"}, true, false},
        {"backward while playing", backward, true, true, false, {"SeekBy(-10)"}, true, false},
        {"forward while paused", forward, true, false, false, {}, false, false},
        {"backward while paused", backward, true, false, false, {}, false, false},
        {"forward without a recording", forward, false, true, false, {}, true, false},
        {"pause in motion edit", pause, true, true, true, {}, true, true},
        {"forward in motion edit", forward, true, true, true, {}, true, true},
        {"backward in motion edit", backward, true, true, true, {}, true, true},
        {"previous in motion edit without a recording", previous, false, false, true, {}, false, true},
        {"backward in motion edit without a recording", backward, false, true, true, {}, true, false},
        {"previous with an empty list", previous, true, true, false, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandWindow w;
        UiScript ui;
        if (c.refused)
            ui.answerMessageBox(IDOK);
        w.openRecording(c.open, c.open);
        g_IsPlaying = c.playing;
        windowState(*w.dlg).motion.SetEditing(c.motionEdit);
        windowState(*w.dlg).list.SetCurrentRow(2);
        (w.dlg.get()->*c.command)();
        EXPECT_EQ(w.engine.calls, c.calls);
        EXPECT_EQ(bool(g_IsPlaying), c.playingAfter);
        EXPECT_EQ(boxCaptions(ui), c.refused ? QStringList{"652"} : QStringList{});
        EXPECT_EQ(windowState(*w.dlg).list.RowStep(), 0);
        EXPECT_EQ(w.dlg->CurrentRow(), 2);
        // The button is checked only for pause rows that reached the engine, where it must match
        // the playing flag.
        if (c.command == pause && !c.calls.isEmpty()) {
            EXPECT_EQ(w.playButtonShowsPause(), c.playingAfter);
        }
    }
}

TEST(PlaybackCommands, MenuItemsAndPreviousRowChoice)
{
    CommandWindow w;
    w.openRecording();
    g_IsPlaying = TRUE;
    // WM_COMMAND with the menu IDs reaches the same handlers: one seek forward, then one back.
    SendMessage(w.dlg.get(), WM_COMMAND, CKestrovaCarvaultPCPlayerDlg::ID_PLAY_FORWARD, 0);
    SendMessage(w.dlg.get(), WM_COMMAND, CKestrovaCarvaultPCPlayerDlg::ID_PLAY_BACKWARD, 0);
    EXPECT_EQ(w.engine.calls, (QStringList{"SeekBy(10)", "SeekBy(-10)"}));

    struct Case {
        int count, current;
        bool playing;
        int row;
    };
    // Rows are (count, current, playing) giving the expected row. With five recordings and row 3
    // playing, the previous row is 2. At row 0 it is -1 while playing but 0 when paused. A current
    // row of 5, past the end, gives 4. An empty list or a current row of -1 gives -1.
    const Case cases[] = {
        {0, 3, false, -1}, {5, 3, true, 2},    {5, 0, true, -1}, {5, 0, false, 0},
        {5, 5, true, 4},   {5, -1, false, -1}, {1, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviousRecordingRow(c.count, c.current, c.playing), c.row)
            << c.count << " " << c.current << " " << c.playing;

    // The count is that of the list the source shows.
    windowControl<CSkinListCtrl>(*w.dlg, 195)->InsertItem(0, "1");
    EXPECT_EQ(ActiveRecordingCount(*w.dlg), 1);
    g_ModelCode = 302;
    EXPECT_EQ(ActiveRecordingCount(*w.dlg), 0);
}

// Runs every tool command in three states: nothing open, motion edit with a recording, and
// playing. For each run it checks whether the command ran, whether a refusal box appeared, and
// whether playback was paused first.
TEST(ToolCommands, RequirementRefusalAndPauseOfEveryCommand)
{
    using Handler = void (CKestrovaCarvaultPCPlayerDlg::*)();
    using Fixture = CommandWindow;
    struct Case {
        const char* name;
        Handler command;
        // needsOpen means nothing happens without a recording, refuses means motion edit shows a
        // box instead, and pauses means a running playback is paused first.
        bool needsOpen, refuses, pauses;
        // Scripts what the command shows when it runs, and tells afterwards whether it ran.
        std::function<void(Fixture&, UiScript&)> prepare;
        std::function<bool(Fixture&)> ran;
    };
    // Closes the adjustment dialog with OK once it is modal, logging "dialog" as the proof that it
    // opened.
    const auto endAdjust = [](Fixture& f, UiScript&) {
        whenModal<CDlgAdjustment>([&f](CDlgAdjustment& d) {
            f.log << "dialog";
            d.EndDialog(IDOK);
        });
    };
    const auto endRotate = [](Fixture& f, UiScript&) {
        whenModal<CDlgRotate1CH>([&f](CDlgRotate1CH& d) {
            f.log << "dialog";
            d.EndDialog(IDOK);
        });
    };
    const auto none = [](Fixture&, UiScript&) {};
    // Matches by substring, so "led(" finds "led(/card/...)" whatever the folder is.
    const auto logged = [](const char* entry) {
        return [entry](Fixture& f) { return !f.log.filter(entry).isEmpty(); };
    };
    const auto popupShown = [](CDropListWnd* (*list)(Fixture&)) {
        return [list](Fixture& f) { return list(f)->isVisible(); };
    };
    const Case cases[] = {
        {"adjust", &CKestrovaCarvaultPCPlayerDlg::OnAdjust, true, true, true, endAdjust,
         [](Fixture& f) { return f.log.contains("dialog"); }},
        {"night", &CKestrovaCarvaultPCPlayerDlg::OnNightMode, true, true, false, none,
         [](Fixture& f) { return windowState(*f.dlg).m_bNightMode == TRUE; }},
        {"rotate", &CKestrovaCarvaultPCPlayerDlg::OnRotate, true, true, true, endRotate,
         [](Fixture& f) { return f.log.contains("dialog"); }},
        {"led", &CKestrovaCarvaultPCPlayerDlg::OnLedEditor, true, true, true, none, logged("led(")},
        {"display picture", &CKestrovaCarvaultPCPlayerDlg::OnDisplayImage, true, true, true, none,
         logged("picture(")},
        {"user image", &CKestrovaCarvaultPCPlayerDlg::OnUserImage, false, true, true, none,
         logged("userimage")},
        {"sd card", &CKestrovaCarvaultPCPlayerDlg::OnSelectDrive, false, true, false, none, logged("disk(")},
        {"folder", &CKestrovaCarvaultPCPlayerDlg::OnSelectFolder, false, true, false,
         [](Fixture&, UiScript& ui) { ui.cancelChooser(); },
         [](Fixture& f) { return f.log.contains("chooser"); }},
        {"setting", &CKestrovaCarvaultPCPlayerDlg::OnSetting, false, false, true, none, logged("option")},
        {"map", &CKestrovaCarvaultPCPlayerDlg::OnMapViewer, false, false, false, none, logged("search(")},
        {"play speed", &CKestrovaCarvaultPCPlayerDlg::OnPlaySpeed, true, false, false, none,
         popupShown([](Fixture& f) { return windowState(*f.dlg).m_pPlaySpeedList; })},
        {"speed unit", &CKestrovaCarvaultPCPlayerDlg::OnSpeedUnit, false, false, false, none,
         popupShown([](Fixture& f) { return windowState(*f.dlg).m_pSpeedUnitList; })},
        // The zoom button's refusal belongs to the dispatch, before OnZoom.
        {"zoom", &CKestrovaCarvaultPCPlayerDlg::OnZoom, true, false, false, none,
         [](Fixture& f) { return windowState(*f.dlg).magnifier.Mode() == ZOOM_ON; }},
    };
    // MotionEdit and Playing both open a recording; only NothingOpen leaves the engine without
    // channels.
    enum State { NothingOpen, MotionEdit, Playing };
    for (const Case& c : cases) {
        for (State state : {NothingOpen, MotionEdit, Playing}) {
            SCOPED_TRACE(std::string(c.name) + " in state " + std::to_string(state));
            CommandWindow w;
            // With the viewer present, the map command only searches and never launches or waits.
            w.viewerPresent = true;
            // Equal sizes with model 201 make the setting command open its options with no box
            // first, as the setting test's "sizes equal" row shows.
            w.dlg->SetSetupFileSize(100);
            w.dlg->SetSetupRecordSize(100);
            g_ModelCode = 201;
            UiScript ui;
            const bool open = state != NothingOpen;
            w.openRecording(open, open);
            g_IsPlaying = state == Playing;
            windowState(*w.dlg).motion.SetEditing(state == MotionEdit);
            // For example, "adjust" with nothing open neither runs nor shows a box. In motion edit
            // it shows the refusal box. While playing it runs and pauses. "setting" runs in all
            // three states because it neither needs a recording nor refuses.
            const bool expectRun = (open || !c.needsOpen) && !(state == MotionEdit && c.refuses);
            // The refusal box is only reached once the recording requirement is met, so it is
            // queued only then.
            if (state == MotionEdit && c.refuses && (open || !c.needsOpen))
                ui.answerMessageBox(IDOK);
            // prepare is skipped for runs that open no dialog; otherwise its queued timer would
            // find no modal dialog and record a failure.
            if (expectRun)
                c.prepare(w, ui);
            (w.dlg.get()->*c.command)();
            QCoreApplication::processEvents();
            // Folder chooser prompts become "chooser" log entries, which the folder row's check
            // looks for.
            for (const UiPrompt& p : ui.prompts()) {
                if (p.kind == UiPromptKind::Folder)
                    w.log << "chooser";
            }
            EXPECT_EQ(c.ran(w), expectRun);
            // A pause is expected exactly when the command runs during playback and has the pauses
            // flag.
            const bool paused = w.engine.calls.contains("Pause");
            EXPECT_EQ(paused, state == Playing && c.pauses && expectRun);
            if (state == Playing && c.pauses && expectRun) {
                EXPECT_FALSE(g_IsPlaying);
                EXPECT_FALSE(w.playButtonShowsPause());
            }
            windowState(*w.dlg).m_pPlaySpeedList->hide();
            windowState(*w.dlg).m_pSpeedUnitList->hide();
        }
    }
}

TEST(ToolCommands, NightModeAndAdjustmentThroughTheEngine)
{
    // Night mode sends brightness 1.4 then contrast 1.4 to the engine and stores both values on
    // the window.
    CommandWindow w;
    w.openRecording();
    w.dlg->OnNightMode();
    EXPECT_EQ(w.engine.calls, (QStringList{"SetBrightness(1.4)", "SetContrast(1.4)"}));
    EXPECT_FLOAT_EQ(windowState(*w.dlg).m_fContrast, 1.4f);
    EXPECT_FLOAT_EQ(windowState(*w.dlg).m_fBrightness, 1.4f);

    // Cancel keeps night mode; OK after a move away from 1.4 turns it off and keeps the values.
    w.engine.calls.clear();
    // Both sliders start at position 3 for the stored 1.4. Clicking control 133 closes the dialog,
    // leaving night mode on and sending contrast, then brightness, back to the engine.
    whenModal<CDlgAdjustment>([](CDlgAdjustment& d) {
        EXPECT_EQ(d.m_pBrightnessSlider->m_nPos, 3);
        EXPECT_EQ(d.m_pContrastSlider->m_nPos, 3);
        clickControl(::GetDlgItem(&d, 133));
    });
    w.dlg->OnAdjust();
    EXPECT_TRUE(windowState(*w.dlg).m_bNightMode);
    EXPECT_EQ(w.engine.calls, (QStringList{"SetContrast(1.4)", "SetBrightness(1.4)"}));

    w.engine.calls.clear();
    whenModal<CDlgAdjustment>([](CDlgAdjustment& d) {
        CSkinSlider* contrast = d.m_pContrastSlider;
        // A click near the slider's right end moves the contrast. Control 170 then closes the
        // dialog, which sends only "SetContrast(1.6)", turns night mode off and keeps brightness
        // at 1.4.
        clickControl(contrast, QPoint(contrast->width() - 2, contrast->height() / 2));
        clickControl(::GetDlgItem(&d, 170));
    });
    w.dlg->OnAdjust();
    EXPECT_FALSE(windowState(*w.dlg).m_bNightMode);
    EXPECT_EQ(w.engine.calls, (QStringList{"SetContrast(1.6)"}));
    EXPECT_FLOAT_EQ(windowState(*w.dlg).m_fContrast, 1.6f);
    EXPECT_FLOAT_EQ(windowState(*w.dlg).m_fBrightness, 1.4f);

    w.engine.calls.clear();
    // The first toggle turns night mode on and the second turns it off again. Off sends 1 for
    // both, brightness first, and stores contrast 1.0.
    w.dlg->OnNightMode();
    w.dlg->OnNightMode();
    EXPECT_EQ(w.engine.calls,
              (QStringList{"SetBrightness(1.4)", "SetContrast(1.4)", "SetBrightness(1)", "SetContrast(1)"}));
    EXPECT_FLOAT_EQ(windowState(*w.dlg).m_fContrast, 1.0f);
}

TEST(ToolCommands, RotateRefusedInZoomAndZoomTogglesLevelsUndoingARotation)
{
    CommandWindow w;
    w.openRecording();
    // While zoomed, rotate shows box "676" instead of opening its dialog.
    windowState(*w.dlg).zoomMode = ZOOM_ON;
    {
        UiScript ui;
        ui.answerMessageBox(IDOK);
        w.dlg->OnRotate();
        EXPECT_EQ(boxCaptions(ui), QStringList{"676"});
    }
    windowState(*w.dlg).zoomMode = ZOOM_OFF;

    // A choice in the dialog sets both states; zoom then shows the picture unturned.
    whenModal<CDlgRotate1CH>([](CDlgRotate1CH& d) {
        // Clicking control 260 in the rotate dialog sets both channels to 180.
        clickControl(::GetDlgItem(&d, 260));
        d.EndDialog(IDOK);
    });
    w.dlg->OnRotate();
    EXPECT_EQ(windowState(*w.dlg).m_nRotateFront, 180);
    EXPECT_EQ(windowState(*w.dlg).m_nRotateRear, 180);
    // The dispatch measures the videos before the zoom.
    windowState(*w.dlg).panes.SetVideoSize(1, w.engine.frontSize);
    windowState(*w.dlg).panes.SetVideoSize(2, w.engine.rearSize);
    windowControl<CPlayWindow>(*w.dlg, 192)->SetVideoSize(1920, 1080);
    windowControl<CPlayWindow>(*w.dlg, 193)->SetVideoSize(1280, 720);
    // The panes are shown so that their widths are real when the zoom geometry is measured.
    for (CPlayWindow* pane :
         {windowControl<CPlayWindow>(*w.dlg, 192), windowControl<CPlayWindow>(*w.dlg, 193)})
        pane->show();
    QCoreApplication::processEvents();
    w.engine.calls.clear();
    w.dlg->OnZoom();
    // Exactly four calls are expected: the rotation is turned off, then Magnify(0), then one zoom
    // region per channel, with channel 1 before channel 2.
    ASSERT_EQ(w.engine.calls.size(), 4);
    EXPECT_EQ(w.engine.calls.mid(0, 2), (QStringList{"RotateOff", "Magnify(0)"}));
    // Level -14 shows a centred part of each picture.
    for (int channel : {1, 2}) {
        CPlayWindow* pane =
            channel == 1 ? windowControl<CPlayWindow>(*w.dlg, 192) : windowControl<CPlayWindow>(*w.dlg, 193);
        const SIZE size = channel == 1 ? w.engine.frontSize : w.engine.rearSize;
        // The expected region is computed from each pane's own zoom fields, so a level of -14 must
        // give a width greater than 0 and less than the full frame width.
        const QRect r = ZoomRegionForLevel(-14, {pane->m_nZoomX, pane->m_nZoomTopLine, pane->m_nZoomBaseLine},
                                           size.cx, size.cy);
        EXPECT_GT(r.width(), 0);
        EXPECT_LT(r.width(), size.cx);
        EXPECT_EQ(w.engine.calls[1 + channel], QString("SetZoomRegion(%1,%2,%3,%4,%5)")
                                                   .arg(channel)
                                                   .arg(r.x())
                                                   .arg(r.y())
                                                   .arg(r.width())
                                                   .arg(r.height()));
    }
    EXPECT_EQ(windowState(*w.dlg).magnifier.Mode(), ZOOM_ON);
    // Zoom resets both rotations from 180 to 360.
    EXPECT_EQ(windowState(*w.dlg).m_nRotateFront, 360);
    EXPECT_EQ(windowState(*w.dlg).m_nRotateRear, 360);
    EXPECT_EQ(windowState(*w.dlg).magnifier.Level(1), -14);
    EXPECT_EQ(windowState(*w.dlg).magnifier.Level(2), -14);
    // The panes are measured for the zoom geometry.
    EXPECT_EQ(windowState(*w.dlg).panes.FrontPane(), w.dlg->ClientRectOf(192));
    EXPECT_EQ(windowState(*w.dlg).magnifier.VideoClient().right,
              windowControl<CPlayWindow>(*w.dlg, 193)->VideoWindow()->width());

    w.engine.calls.clear();
    // A second zoom turns it off, with full-frame regions of 1920x1080 and 1280x720 and both
    // levels back at 0.
    w.dlg->OnZoom();
    EXPECT_EQ(w.engine.calls,
              (QStringList{"SetZoomRegion(1,0,0,1920,1080)", "SetZoomRegion(2,0,0,1280,720)"}));
    EXPECT_EQ(windowState(*w.dlg).magnifier.Mode(), ZOOM_OFF);
    EXPECT_EQ(windowState(*w.dlg).magnifier.Level(1), 0);
    EXPECT_EQ(windowState(*w.dlg).magnifier.Level(2), 0);

    w.openRecording(false, false);
    // With no recording open, zoom stays off.
    w.dlg->OnZoom();
    EXPECT_EQ(windowState(*w.dlg).magnifier.Mode(), ZOOM_OFF);
}

TEST(ToolCommands, MapViewerSearchesLaunchesAndWaitsInOrderServingTheWindow)
{
    struct Case {
        const char* name;
        bool on, present, afterLaunch;
        QStringList log;
        bool onAfter, failureBox;
        bool launcherStarts = true;
    };
    // In "never", two launches each get two one-second waits, with a search after every wait, and
    // then the box appears. "running" searches twice and finds the viewer both times. "on and
    // gone" launches once, waits 2000, shows no box and stays on. Every wait is logged as "wait",
    // so the window is busy throughout.
    const Case cases[] = {
        {"running", false, true, false, {"search(1)", "search(1)"}, true, false},
        {"after one launch",
         false,
         false,
         true,
         {"search(0)", "launch", "wait(1000)", "search(1)"},
         true,
         false},
        {"never",
         false,
         false,
         false,
         {"search(0)", "launch", "wait(1000)", "search(0)", "wait(1000)", "search(0)", "launch", "wait(1000)",
          "search(0)"},
         false,
         true},
        {"on and running", true, true, false, {"search(1)"}, true, false},
        {"on and gone", true, false, false, {"search(0)", "launch", "wait(2000)"}, true, false},
        // A launcher that does not start brings no window: it runs once, and the box comes without a
        // wait or another look for the window.
        {"no launcher", false, false, false, {"search(0)", "launch"}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandWindow w;
        UiScript ui;
        // The box names the folder where the viewer is looked for.
        if (c.failureBox)
            ui.answerMessageBox(IDOK, ":\n" + QDir::cleanPath(MapViewerFolder()));
        w.logWaits = true;
        windowState(*w.dlg).m_bMapViewerOn = c.on;
        w.viewerPresent = c.present;
        w.viewerAfterLaunch = c.afterLaunch;
        w.launcherStarts = c.launcherStarts;
        w.dlg->OnMapViewer();
        EXPECT_EQ(w.log, c.log);
        EXPECT_EQ(bool(windowState(*w.dlg).m_bMapViewerOn), c.onAfter);
    }
}

// The launcher as the program runs it, in the viewer's folder: one that ends at once saying that the
// viewer could not start (its exit code) runs once and brings the box as soon as it has ended, without
// a wait for a window that will not come; one that started the viewer is given the viewer's time.
TEST(ToolCommands, MapViewerWaitsOnlyForAViewerTheLauncherStarted)
{
    const struct {
        const char* name;
        const char* exit;
        QStringList log;
    } cases[] = {
        {"the viewer did not start", "exit 1", {"search(0)", "launch"}},
        {"the viewer started",
         "exit 0",
         {"search(0)", "launch", "wait(1000)", "search(0)", "wait(1000)", "search(0)", "launch", "wait(1000)",
          "search(0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kcvtest::TempDir folder;
        // The helper program is copied into the folder as Geolaunch, the registry points the
        // viewer folder there with a trailing slash, and KCV_PROC_HELPER_STEPS sets the helper's
        // exit code.
        ASSERT_TRUE(QFile::copy(KCV_PROC_HELPER, folder.file("Geolaunch")));
        ASSERT_TRUE(RegSetString(kPlayerRegistryKey, kMapViewerFolderValueName, folder.path() + "/"));
        qputenv("KCV_PROC_HELPER_STEPS", c.exit);
        // The guard unsets the variable when the row's scope ends, including when an assertion
        // returns early.
        const auto unset = qScopeGuard([] { qunsetenv("KCV_PROC_HELPER_STEPS"); });
        CommandWindow w;
        UiScript ui;
        ui.answerMessageBox(IDOK,
                            "is not installed. Copy it into this folder:\n" + QDir::cleanPath(folder.path()));
        w.logWaits = true;
        w.realLauncher = true;
        w.dlg->OnMapViewer();
        EXPECT_EQ(w.log, c.log);
        // Exactly one prompt, the scripted box, appears in either case.
        EXPECT_EQ(ui.prompts().size(), 1);
        EXPECT_FALSE(windowState(*w.dlg).m_bMapViewerOn);
    }
}

// A viewer that never shows its window: the box names the folder, by its full path, where the viewer
// belongs, and says whether the viewer is missing there or did not start.
TEST(ToolCommands, MapViewerBoxNamesTheFolderWhereTheViewerBelongs)
{
    const struct {
        const char* name;
        bool viewerInFolder;
        const char* says;
    } cases[] = {
        {"missing", false, "is not installed. Copy it into this folder:\n"},
        {"present but silent", true, "in this folder did not start:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kcvtest::TempDir folder;
        // A file named KSV_MapViewer in the folder switches the box text from "not installed" to
        // "did not start".
        if (c.viewerInFolder)
            folder.write("KSV_MapViewer", "#!/bin/sh\n");
        ASSERT_TRUE(RegSetString(kPlayerRegistryKey, kMapViewerFolderValueName, folder.path() + "/"));
        CommandWindow w;
        UiScript ui;
        ui.answerMessageBox(IDOK, c.says + QDir::cleanPath(folder.path()));
        w.dlg->OnMapViewer();
        // The folder checked is absolute, so the box shows a full path.
        EXPECT_TRUE(ui.prompts().size() == 1 && QDir::isAbsolutePath(folder.path()));
        EXPECT_FALSE(windowState(*w.dlg).m_bMapViewerOn);
    }
}

TEST(ToolCommands, SpeedPopupsOpenAtTheirButtonsWithTheCurrentValue)
{
    CommandWindow w;
    w.openRecording();
    const auto screenRect = [&](int id) {
        QWidget* b = w.dlg->GetDlgItem(id);
        return QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    };
    // A play rate of 0.8 opens the speed list with 0.8 as its current value.
    windowState(*w.dlg).panes.SetPlayRate(0.8f);
    w.dlg->OnPlaySpeed();
    CDropListWnd* speed = windowState(*w.dlg).m_pPlaySpeedList;
    const QRect b186 = screenRect(186);
    EXPECT_TRUE(speed->isVisible());
    EXPECT_FLOAT_EQ(speed->m_fCurrentValue, 0.8f);
    // Opens upwards: its bottom one row above the button's bottom.
    EXPECT_EQ(speed->pos(), QPoint(b186.left() - 1,
                                   DropMenuShowY(105, b186.bottom() + 1, speed->m_nHeight, speed->m_nCount)));
    EXPECT_LT(speed->y(), b186.top());
    speed->hide();

    // In time-lapse mode the time-lapse list opens instead of the speed list, and a rate of 0.4
    // shows as 4.0.
    g_TimeLapseMode = TRUE;
    windowState(*w.dlg).panes.SetPlayRate(0.4f);
    w.dlg->OnPlaySpeed();
    EXPECT_FALSE(speed->isVisible());
    EXPECT_TRUE(windowState(*w.dlg).m_pTimeLapseSpeedList->isVisible());
    EXPECT_FLOAT_EQ(windowState(*w.dlg).m_pTimeLapseSpeedList->m_fCurrentValue, 4.0f);
    windowState(*w.dlg).m_pTimeLapseSpeedList->hide();

    w.dlg->OnSpeedUnit();
    const QRect b184 = screenRect(184);
    // The unit list opens downwards, just below button 184, at its own width and height.
    EXPECT_EQ(windowState(*w.dlg).m_pSpeedUnitList->geometry(),
              QRect(b184.left() - 1, b184.bottom() + 1, windowState(*w.dlg).m_pSpeedUnitList->m_nWidth,
                    windowState(*w.dlg).m_pSpeedUnitList->m_nHeight));
    windowState(*w.dlg).m_pSpeedUnitList->hide();
}

TEST(ToolCommands, FolderAndSdCardChangeTheSourceThenCheckAndOpen)
{
    kcvtest::TempDir dir;
    const QString folder = dir.path() + "/card";
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        CommandWindow w;
        UiScript ui;
        // The chooser is answered with the folder the first time and cancelled the second time.
        ui.chooseFolder(folder).cancelChooser();
        g_SourceRoot = "/old/";
        g_IsPlaying = TRUE;
        w.dlg->OnSelectFolder();
        EXPECT_EQ(g_SourceRoot, folder + "/");
        // The new root gets a trailing slash before the update check runs with startup 0, and
        // playing is cleared afterwards, even though the check set it.
        EXPECT_EQ(w.log, QStringList{"update(0," + folder + "/)"});
        EXPECT_FALSE(g_IsPlaying);

        w.log.clear();
        w.dlg->OnSelectFolder();
        EXPECT_EQ(g_SourceRoot, folder + "/");
        EXPECT_TRUE(w.log.isEmpty());
    }
    {
        CommandWindow w;
        g_SourceRoot = "/media/a/";
        g_ModelCode = 302;
        // By default the disk entry returns IDCANCEL, so the root stays the same and no update
        // check runs.
        w.dlg->OnSelectDrive();
        EXPECT_EQ(g_SourceRoot, "/media/a/");
        EXPECT_EQ(w.log, QStringList{"disk(/media/a/,302,1,1)"});

        w.log.clear();
        w.diskResult = IDOK;
        w.diskRoot = "/media/b/";
        w.dlg->OnSelectDrive();
        // The dialog is still handed the old root; only on IDOK does the new root become the
        // source and trigger a check.
        EXPECT_EQ(w.log, (QStringList{"disk(/media/a/,302,1,1)", "update(0,/media/b/)"}));
        EXPECT_EQ(g_SourceRoot, "/media/b/");
        EXPECT_FALSE(g_IsPlaying);
    }
}

// The window as the update check's view: playing ends with both players paused and Play shown so, and
// the channel code is cleared.
TEST(ToolCommands, TheUpdateCheckPausesAndClearsTheChannelThroughTheWindow)
{
    CommandWindow w;
    w.openRecording();
    SetPlayState(*w.dlg, true);
    g_ChannelCode = 301;
    UpdateProcessView& view = *w.dlg;
    // The pause reaches both players by channel, 1 then 2, and clears the playing flag.
    view.PausePlayback();
    view.RedrawPlayButton();
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(w.engine.calls, (QStringList{"PausePlayer(1)", "PausePlayer(2)"}));
    EXPECT_FALSE(w.playButtonShowsPause());
    view.ClearChannelCode();
    EXPECT_EQ(g_ChannelCode, -1);
}

// What the SD card dialog runs before it touches a card: playing ends, then both players stop.
TEST(ToolCommands, TheCardDialogStopsThePlayersFirst)
{
    struct Case {
        BOOL playing;
        QStringList calls;
    };
    const Case cases[] = {
        {TRUE, {"Pause", "Stop"}},
        {FALSE, {"Stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing);
        FakeMediaEngine engine;
        // While playing, the players are paused before they are stopped; otherwise they are only
        // stopped. The flag ends up false in both cases.
        g_IsPlaying = c.playing;
        StopPlayersForCard(engine);
        EXPECT_EQ(engine.calls, c.calls);
        EXPECT_FALSE(g_IsPlaying);
    }
}

TEST(ToolCommands, LedAndPictureEntriesGetTheCardFolders)
{
    struct Case {
        int model;
        int result;
        QString folder;
        bool notice;
    };
    // Model 305 gives the LED editor the card root plus "Setup/"; any other model, 0 included,
    // gives the source root plus "Setup/". The picture path is always built from the source root.
    // A cancelled LED editor shows box "640".
    const Case cases[] = {
        {305, IDOK, "/card/Setup/", false},
        {305, IDCANCEL, "/card/Setup/", true},
        {201, IDCANCEL, "/card/VIDEO/Setup/", true},
        {0, IDOK, "/card/VIDEO/Setup/", false},
    };
    for (const Case& c : cases) {
        CommandWindow w;
        UiScript ui;
        if (c.notice)
            ui.answerMessageBox(IDOK);
        w.openRecording(true, false);
        g_ModelCode = c.model;
        g_CardRoot = "/card/";
        g_SourceRoot = "/card/VIDEO/";
        w.ledResult = c.result;
        w.dlg->OnLedEditor();
        w.dlg->OnDisplayImage();
        EXPECT_EQ(w.log, (QStringList{"led(" + c.folder + ")", "picture(/card/VIDEO/Setup/picture.bmp)"}))
            << c.model;
        EXPECT_EQ(boxCaptions(ui), c.notice ? QStringList{"640"} : QStringList{});
    }
}

TEST(ToolCommands, SettingBranchesBySizesAndModel)
{
    struct Case {
        const char* name;
        int model;
        bool timeLapse;
        int fileSize, recordSize;
        QString source, card;
        QList<int> answers;  // message boxes, in order
        int createResult;
        QStringList boxes;
        QStringList log;
    };
    // With model 201, sizes 99 and 100 give box "669", 101 and 100 give "670", equal sizes open
    // the options, and unknown sizes do nothing. Without sizes, box "682" asks about creating the
    // setup. IDYES runs the create entry on the source root, or on the card root for 304, and a
    // successful create shows "683" and then opens the options.
    const Case cases[] = {
        {"304 time-lapse", 304, true, 100, 100, "/src/", "/card/", {IDOK}, IDOK, {"619"}, {}},
        {"no model, no root", 0, false, 0, 0, "", "", {IDOK}, IDOK, {"627"}, {}},
        {"create declined", 0, false, 0, 0, "/src/", "", {IDCANCEL}, IDOK, {"682"}, {}},
        {"create failed",
         0,
         false,
         0,
         0,
         "/src/",
         "",
         {IDYES, IDOK},
         IDCANCEL,
         {"682", ""},
         {"create(/src/)"}},
        {"created",
         0,
         false,
         0,
         0,
         "/src/",
         "",
         {IDYES, IDOK},
         IDOK,
         {"682", "683"},
         {"create(/src/)", "option"}},
        {"304 without sizes",
         304,
         false,
         0,
         0,
         "/src/",
         "/card/",
         {IDYES, IDOK},
         IDOK,
         {"682", "683"},
         {"create(/card/)", "option"}},
        {"304 without sizes nor card", 304, false, 0, 0, "/src/", "", {IDOK}, IDOK, {"627"}, {}},
        {"file shorter", 201, false, 99, 100, "/src/", "", {IDOK}, IDOK, {"669"}, {}},
        {"file longer", 201, false, 101, 100, "/src/", "", {IDOK}, IDOK, {"670"}, {}},
        {"sizes equal", 201, false, 100, 100, "/src/", "", {}, IDOK, {}, {"option"}},
        {"sizes unknown", 201, false, 0, 0, "/src/", "", {}, IDOK, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandWindow w;
        UiScript ui;
        for (int answer : c.answers)
            ui.answerMessageBox(answer);
        g_ModelCode = c.model;
        g_TimeLapseMode = c.timeLapse;
        g_SourceRoot = c.source;
        g_CardRoot = c.card;
        w.dlg->SetSetupFileSize(c.fileSize);
        w.dlg->SetSetupRecordSize(c.recordSize);
        w.createResult = c.createResult;
        // A successful create sets both sizes to 200, so they are equal afterwards.
        w.createSizes = 200;
        w.dlg->OnSetting();
        EXPECT_EQ(boxCaptions(ui), c.boxes);
        // Closed without a model, the create dialog made no file: the box says what would have.
        if (c.createResult == IDCANCEL) {
            // A failed create shows a box with an empty caption, whose text is the
            // "SetupNotCreated" string.
            EXPECT_EQ(ui.prompts().last().text, loadString(QStringLiteral("SetupNotCreated")));
        }
        EXPECT_EQ(w.log, c.log);
    }
}
