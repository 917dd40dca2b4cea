#include "MainWindowTestAccess.h"
#include "PlaybackWindow.h"

#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "common/WholeAviIndex.h"
#include "platform/StringTable.h"
#include "player/mainwindow/DrawGps.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/BusyGuard.h"
#include "recordings/CardFileAccess.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingScan.h"
#include "skin/SkinButton.h"
#include "skin/SkinCodes.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "skin/SkinScope.h"
#include "skin/SkinSlider.h"
#include "support/AviBuilder.h"
#include "support/FakeMediaEngine.h"
#include "support/QStringPrinter.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "support/UiScript.h"
#include "telemetry/DivFixppCore.h"
#include "telemetry/ui/DataParser.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>

#include <sys/stat.h>

#include <functional>

namespace {

const QString A = "20240302_140501";
const QString B = "20240302_141001";
const QString C = "20240302_141501";

TEST(PlayerPlayback, PanesByViewAndFiles)
{
    PlaybackWindow w;
    w.open(301, {"rec0_" + A + ".avi", "rec1_" + A + ".avi", "rec0_" + B + ".avi", "rec1_" + C + ".avi"},
           healthyAvi());
    ASSERT_EQ(w.list()->GetItemCount(), 3);
    const QString fa = w.path("rec0_" + A + ".avi"), ra = w.path("rec1_" + A + ".avi");
    const QString fb = w.path("rec0_" + B + ".avi"), rc = w.path("rec1_" + C + ".avi");
    struct Case {
        int row;
        int view;
        QString open;
        const char* shown;
    };
    const Case cases[] = {
        {0, 0, "Open(" + fa + "," + ra + ")", "FR--"}, {0, 1, "Open(" + fa + "," + ra + ")", "F---"},
        {0, 2, "Open(" + fa + "," + ra + ")", "-R--"}, {1, 0, "Open(" + fb + ",)", "F--r"},
        {1, 1, "Open(" + fb + ",)", "F---"},           {1, 2, "Open(" + fb + ",)", "---r"},
        {2, 0, "Open(," + rc + ")", "-Rf-"},           {2, 1, "Open(," + rc + ")", "--f-"},
        {2, 2, "Open(," + rc + ")", "-R--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("row %1 view %2").arg(c.row).arg(c.view).toStdString());
        windowState(*w.dlg).panes.SetViewMode(ViewMode(c.view));
        w.engine.calls.clear();
        w.dlg->PlayRecording(c.row);
        EXPECT_EQ(w.opens(), QStringList{c.open});
        EXPECT_EQ(w.shown(), c.shown);
        EXPECT_EQ(w.engine.calls.last(), "Play");
        EXPECT_TRUE(g_IsPlaying);
        EXPECT_EQ(w.dlg->CurrentRow(), c.row);
        EXPECT_EQ(windowState(*w.dlg).list.TableRow(), c.row);
        EXPECT_EQ(windowControl<CDataParser>(*w.dlg, 187)->m_enabled, 1);
        EXPECT_EQ(w.list()->GetFirstSelected(), c.row);
        EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState, PH_NO_FRONT);
        EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 197)->m_nState, PH_NO_REAR);
    }
}

TEST(PlayerPlayback, EmptyListAndEndOfList)
{
    for (int model : {301, 205}) {
        SCOPED_TRACE(model);
        const bool two = model == 301;
        PlaybackWindow w;
        w.open(model, {});
        w.dlg->PlayRecording(-255);
        EXPECT_EQ(w.shown(), two ? "--fr" : "--f-");
        EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState, two ? PH_NO_FRONT : PH_NO_FILE);
        EXPECT_EQ(windowState(*w.dlg).m_strSpeed, "---");
        EXPECT_TRUE(w.opens().isEmpty());

        w.open(model, {(two ? "rec0_" : "drf0_") + A + ".avi"}, healthyAvi());
        w.dlg->PlayRecording(-255);
        ASSERT_TRUE(g_IsPlaying);
        // Past the last row: playback pauses and the "complete" texts show.
        w.engine.calls.clear();
        windowState(*w.dlg).list.SetRowStep(2);
        w.dlg->PlayRecording(1);
        EXPECT_EQ(w.engine.calls, QStringList{"PausePlayer(1)"});
        EXPECT_FALSE(g_IsPlaying);
        EXPECT_EQ(w.dlg->CurrentRow(), 1);
        EXPECT_EQ(w.shown(), two ? "--fr" : "--f-");
        EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState,
                  two ? PH_FRONT_DONE : PH_PLAYBACK_DONE);
        EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 197)->m_nState, PH_REAR_DONE);
        EXPECT_EQ(windowState(*w.dlg).m_strSpeed, "---");
        EXPECT_EQ(windowControl<CDataParser>(*w.dlg, 187)->m_enabled, 0);

        // The opening value plays row 0 without pausing what played.
        g_IsPlaying = TRUE;
        w.engine.calls.clear();
        w.dlg->PlayRecording(-255);
        EXPECT_FALSE(w.engine.calls.contains("PausePlayer(1)"));
        EXPECT_EQ(w.opens().size(), 1);
        EXPECT_EQ(w.dlg->CurrentRow(), 0);
    }
}

TEST(PlayerPlayback, IntervalRowsAreSteppedOverEitherWay)
{
    PlaybackWindow w;
    // Rows: interval, interval, A, interval, B, interval.
    w.open(301, {"rec0_20240302_120010.avi", "rec0_20240302_130010.avi"}, healthyAvi(),
           {{"Info/record_stop.info",
             "20240302_110000 20240302_111000\n"
             "20240302_113000 20240302_114000\n"
             "20240302_123000 20240302_124000\n"
             "20240302_140000 20240302_141000\n"}});
    ASSERT_EQ(w.list()->GetItemCount(), 6);
    const QString a = "Open(" + w.path("rec0_20240302_120010.avi") + ",)";
    const QString b = "Open(" + w.path("rec0_20240302_130010.avi") + ",)";
    struct Case {
        const char* what;
        int step;
        int row;
        QString open;  // empty: the complete state
        int current;
    };
    const Case cases[] = {
        {"next onto an interval", 2, 3, b, 4},
        {"previous onto an interval", 1, 3, a, 2},
        {"opening onto intervals", 0, 0, a, 2},
        // Two intervals at the top used to bounce between rows 0 and 1 for ever.
        {"previous onto the two at the top", 1, 1, a, 2},
        {"next onto the last row", 2, 5, "", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.engine.calls.clear();
        windowState(*w.dlg).list.SetRowStep(c.step);
        w.dlg->PlayRecording(c.row);
        EXPECT_EQ(w.dlg->CurrentRow(), c.current);
        EXPECT_EQ(windowState(*w.dlg).list.RowStep(), c.open.isEmpty() ? c.step : 0);
        if (c.open.isEmpty()) {
            EXPECT_TRUE(w.opens().isEmpty());
            EXPECT_EQ(windowState(*w.dlg).m_strSpeed, "0");
            EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState, PH_FRONT_DONE);
            EXPECT_EQ(w.list()->GetFirstSelected(), 5);
            EXPECT_FALSE(g_IsPlaying);
        } else {
            EXPECT_EQ(w.opens(), QStringList{c.open});
            EXPECT_EQ(w.list()->GetFirstSelected(), c.current);
        }
    }
}

TEST(PlayerPlayback, RowWithoutMomentAndTheBusyGuard)
{
    PlaybackWindow w;
    w.open(301, {"rec0_" + A + ".avi"}, healthyAvi());
    {
        // An open or a scan runs: only its own first play goes ahead.
        const BusyGuard busy;
        w.dlg->PlayRecording(0);
        EXPECT_TRUE(w.opens().isEmpty());
        w.dlg->PlayRecording(-255);
        EXPECT_EQ(w.opens().size(), 1);
    }
    w.engine.calls.clear();
    w.list()->SetItemText(0, 3, "2030-01-01 00:00:00");
    w.dlg->PlayRecording(0);
    EXPECT_TRUE(w.opens().isEmpty());
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(windowControl<CDataParser>(*w.dlg, 187)->m_enabled, 0);
    EXPECT_FALSE(windowState(*w.dlg).panes.FrontOpen() || windowState(*w.dlg).panes.RearOpen());
}

TEST(PlayerPlayback, OneCameraPairPlaysFrontThenRearInTheFrontPane)
{
    PlaybackWindow w;
    w.open(205, {"drf0_" + A + ".avi", "drf1_" + A + ".avi"}, healthyAvi());
    ASSERT_EQ(w.list()->GetItemCount(), 2);
    for (int pass = 0; pass < 2; ++pass) {
        for (int row : {0, 1}) {
            w.engine.calls.clear();
            w.dlg->PlayRecording(row);
            const QString file = w.path((row == 0 ? "drf0_" : "drf1_") + A + ".avi");
            EXPECT_EQ(w.opens(), QStringList{"Open(" + file + ",)"}) << row;
            EXPECT_EQ(w.shown(), "F---");
            EXPECT_TRUE(windowState(*w.dlg).panes.FrontOpen());
            EXPECT_FALSE(windowState(*w.dlg).panes.RearOpen());
        }
    }
}

TEST(PlayerPlayback, PendingRateAndSound)
{
    PlaybackWindow w;
    w.open(301, {"rec0_" + A + ".avi", "rec0_" + B + ".avi", "rec1_" + B + ".avi"}, healthyAvi());
    // Time-lapse: a one-channel moment refuses the rate, which stays pending for the next play.
    g_TimeLapseMode = TRUE;
    windowState(*w.dlg).panes.SetRateChangePending(TRUE);
    windowState(*w.dlg).m_nVolume = 150;
    w.dlg->PlayRecording(0);
    EXPECT_TRUE(w.engine.calls.contains("SetRate(0.1)"));
    EXPECT_TRUE(windowState(*w.dlg).panes.RateChangePending());
    EXPECT_FLOAT_EQ(windowState(*w.dlg).panes.PlayRate(), 0.1f);
    EXPECT_FLOAT_EQ(windowState(*w.dlg).panes.AppliedRate(), 0.1f);
    EXPECT_FALSE(windowState(*w.dlg).m_bSoundOn);
    EXPECT_TRUE(w.engine.calls.contains("SetVolume(0)"));
    EXPECT_FALSE(windowControl<CSkinSlider>(*w.dlg, 279)->m_bEnabled);
    w.engine.calls.clear();
    w.dlg->PlayRecording(1);
    EXPECT_TRUE(w.engine.calls.contains("SetRate(0.1)"));
    EXPECT_FALSE(windowState(*w.dlg).panes.RateChangePending());
    w.engine.calls.clear();
    w.dlg->PlayRecording(0);
    EXPECT_TRUE(w.engine.calls.filter("SetRate").isEmpty());

    // The normal rate brings the sound back at the chosen volume.
    g_TimeLapseMode = FALSE;
    windowState(*w.dlg).panes.SetRateChangePending(TRUE);
    windowState(*w.dlg).panes.SetPlayRate(1.0f);
    w.engine.calls.clear();
    w.dlg->PlayRecording(0);
    EXPECT_TRUE(w.engine.calls.contains("SetRate(1)"));
    EXPECT_FALSE(windowState(*w.dlg).panes.RateChangePending());
    EXPECT_TRUE(windowState(*w.dlg).m_bSoundOn);
    EXPECT_TRUE(w.engine.calls.contains("SetVolume(150)"));
    EXPECT_TRUE(windowControl<CSkinSlider>(*w.dlg, 279)->m_bEnabled);
}

TEST(PlayerPlayback, PaneSizesFromTheFiles)
{
    PlaybackWindow w;
    kcvtest::AviBuilder b;
    b.video("MJPG");
    QByteArray avi = b.build();
    // The frame size where the player reads it from an AVI header.
    avi.replace(64, 2, QByteArray("\x20\x03", 2));  // 800
    avi.replace(68, 2, QByteArray("\x58\x02", 2));  // 600
    w.open(301, {}, {}, {{"rec0_" + A + ".avi", avi}, {"rec1_" + A + ".avi", healthyAvi()}});
    ASSERT_TRUE(IsAviFile(w.path("rec0_" + A + ".avi")));
    w.dlg->PlayRecording(0);
    EXPECT_EQ(windowControl<CPlayWindow>(*w.dlg, 192)->m_nVideoWidth, 800);
    EXPECT_EQ(windowControl<CPlayWindow>(*w.dlg, 192)->m_nVideoHeight, 600);
    EXPECT_EQ(windowControl<CPlayWindow>(*w.dlg, 193)->m_nVideoWidth, 1280);
    EXPECT_EQ(windowControl<CPlayWindow>(*w.dlg, 193)->m_nVideoHeight, 720);
}

// An AVI of four frames without its index and with no RIFF size: the player offers to repair it.
QByteArray damagedAvi()
{
    kcvtest::AviBuilder b;
    b.video("MJPG").withIndex(false);
    for (int i = 0; i < 4; ++i) {
        QByteArray frame(90, char('a' + i));
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        b.chunk("00dc", frame);
    }
    QByteArray damaged = b.build();
    damaged.replace(4, 4, QByteArray(4, '\0'));
    return damaged;
}

TEST(PlayerPlayback, DamagedRecordingIsRepairedOnRequest)
{
    const QByteArray damaged = damagedAvi();

    for (int answer : {IDYES, IDCANCEL}) {
        SCOPED_TRACE(answer);
        PlaybackWindow w;
        w.open(301, {}, {}, {{"rec0_" + A + ".avi", damaged}});
        const QString front = w.path("rec0_" + A + ".avi");
        kcvtest::UiScript ui;
        ui.answerMessageBox(answer, "1st Channel");
        if (answer == IDYES)
            ui.answerMessageBox(IDOK, "Recovery of the file was completed");
        w.dlg->PlayRecording(0);
        // The players let go of the file before it is asked about, and open it afterwards.
        const int stop = int(w.engine.calls.indexOf("Stop"));
        ASSERT_GE(stop, 0);
        EXPECT_GT(int(w.engine.calls.indexOf("Open(" + front + ",)")), stop);
        EXPECT_EQ(bool(IsAviFile(front)), answer == IDYES);
        EXPECT_EQ(QFile::exists(w.path("Original/rec0_" + A + "_Original.avi")), answer == IDYES);
        EXPECT_TRUE(g_IsPlaying);
    }
}

// While the repair of another row's recording is asked about, the players have let the recording
// before go: the panes show nothing of it (black placeholders in their place), not its last picture
// under a time label of 00:00, and Space plays nothing unseen behind them. Once the question is
// answered the new moment shows.
TEST(PlayerPlayback, TheRepairQuestionShowsNothingOfTheRecordingBefore)
{
    // Answers the repair question as the user would, noting what the window shows meanwhile.
    struct Watching : kcvtest::UiScript {
        std::function<void()> atQuestion;
        UiAnswer answer(const UiPrompt& prompt) override
        {
            if (prompt.text.contains("1st Channel") && atQuestion)
                atQuestion();
            return kcvtest::UiScript::answer(prompt);
        }
    };
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused before" : "playing before");
        PlaybackWindow w;
        w.open(301, {}, {},
               {{"rec0_" + A + ".avi", healthyAvi()},
                {"rec1_" + A + ".avi", healthyAvi()},
                {"rec0_" + B + ".avi", damagedAvi()},
                {"rec1_" + B + ".avi", healthyAvi()}});
        w.dlg->PlayRecording(0);
        ASSERT_EQ(w.shown(), "FR--");
        if (paused) {
            w.dlg->OnPlayPause();
            w.dlg->SeekTo(3000);
        }
        QString shown, label, placeholder;
        QStringList afterSpace;
        Watching ui;
        ui.atQuestion = [&] {
            shown = w.shown();
            label = windowControl<CPlayTime>(*w.dlg, 191)->m_strTime;
            placeholder = PlaceholderText(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState);
            w.engine.calls.clear();
            w.dlg->OnPlayPause();
            afterSpace = w.engine.calls;
        };
        ui.answerMessageBox(IDCANCEL, "1st Channel");
        w.dlg->PlayRecording(1);
        EXPECT_EQ(shown, "--fr");
        EXPECT_EQ(placeholder, PlaceholderText(PH_BLANK));
        EXPECT_EQ(label, "00:00/00:00");
        EXPECT_EQ(afterSpace, QStringList());
        // Declined: the moment plays as it is.
        EXPECT_EQ(w.shown(), "FR--");
        EXPECT_TRUE(g_IsPlaying);
    }
}

// A pipe named like a recording is never opened (reading it would hold the window until someone
// writes to it): the box says it cannot be read and the moment plays without it. A link that leaves
// the card is no recording of the card; one that stays on it plays.
TEST(PlayerPlayback, APipeOrALinkLeavingTheCardIsNotPlayed)
{
    kcvtest::TempDir outside;
    const QString elsewhere = outside.write("system.avi", healthyAvi());
    PlaybackWindow w;
    ASSERT_EQ(mkfifo(QFile::encodeName(w.path("rec0_" + A + ".avi")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(elsewhere, w.path("rec0_" + B + ".avi")));
    w.card.write("kept/inside.avi", healthyAvi());
    ASSERT_TRUE(QFile::link(w.path("kept/inside.avi"), w.path("rec0_" + C + ".avi")));
    w.open(301, {"rec1_" + A + ".avi", "rec1_" + B + ".avi", "rec1_" + C + ".avi"}, healthyAvi());
    ASSERT_EQ(w.list()->GetItemCount(), 3);
    const struct {
        int row;
        QString open;
        const char* box;
    } cases[] = {
        {0, "Open(," + w.path("rec1_" + A + ".avi") + ")", "cannot be read, so it cannot be played"},
        {1, "Open(," + w.path("rec1_" + B + ".avi") + ")", nullptr},
        {2, "Open(" + w.path("rec0_" + C + ".avi") + "," + w.path("rec1_" + C + ".avi") + ")", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        w.engine.calls.clear();
        kcvtest::UiScript ui;
        if (c.box)
            ui.answerMessageBox(IDOK, c.box);
        w.dlg->PlayRecording(c.row);
        EXPECT_EQ(w.opens(), QStringList{c.open});
        EXPECT_EQ(ui.prompts().size(), c.box ? 1 : 0);
    }
}

TEST(PlayerPlayback, NextRowUntilTheEnd)
{
    PlaybackWindow w;
    w.open(301, {"rec0_" + A + ".avi", "rec0_" + B + ".avi"}, healthyAvi());
    // Nothing open: nothing happens, not even in motion-edit mode.
    windowState(*w.dlg).motion.SetEditing(TRUE);
    w.dlg->OnPlayNext();
    EXPECT_TRUE(w.engine.calls.isEmpty());

    windowState(*w.dlg).motion.SetEditing(FALSE);
    w.dlg->PlayRecording(-255);
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, "motion detection area");
        windowState(*w.dlg).motion.SetEditing(TRUE);
        w.engine.calls.clear();
        w.dlg->OnPlayNext();
        EXPECT_TRUE(w.opens().isEmpty());
        windowState(*w.dlg).motion.SetEditing(FALSE);
    }
    w.dlg->OnPlayNext();
    EXPECT_EQ(w.opens(), QStringList{"Open(" + w.path("rec0_" + B + ".avi") + ",)"});
    EXPECT_EQ(w.dlg->CurrentRow(), 1);
    w.dlg->OnPlayNext();
    EXPECT_EQ(w.dlg->CurrentRow(), 2);
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState, PH_FRONT_DONE);
    // The players keep the last file open (paused), so next stays at the end.
    w.dlg->OnPlayNext();
    EXPECT_EQ(w.dlg->CurrentRow(), 2);
    EXPECT_EQ(windowState(*w.dlg).list.RowStep(), 2);
}

// However playback starts, pauses, ends or moves on, Play shows what the engine does, and nothing
// plays that the window does not show.
TEST(PlayerPlayback, PlayButtonShowsTheEngineStateWhateverMovesPlayback)
{
    PlaybackWindow w;
    w.open(301, {"rec0_" + A + ".avi", "rec0_" + B + ".avi"}, healthyAvi());
    auto* play = static_cast<CSkinButton*>(w.dlg->GetDlgItem(172));
    const auto doubleClick = [&](int row) {
        PostMessage(w.dlg.get(), WM_USER, WPARAM(SN_LIST_DBLCLK), LPARAM(row));
        QCoreApplication::processEvents();
    };
    const auto ended = [&] {
        w.engine.state = 6;
        w.engine.postEnded();
        QCoreApplication::processEvents();
        w.dlg->WindowProc(WM_TIMER, WPARAM(TIMER_AUTO_NEXT), 0);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool playing;
        int row;
    };
    const Step steps[] = {
        {"first play after opening", [&] { w.dlg->StartFirstRecording(); }, true, 0},
        {"Space pauses", [&] { w.dlg->OnKeyDown(VK_SPACE); }, false, 0},
        {"the button plays", [&] { QTest::mouseClick(play, Qt::LeftButton); }, true, 0},
        {"the button pauses", [&] { QTest::mouseClick(play, Qt::LeftButton); }, false, 0},
        {"double-click while paused", [&] { doubleClick(1); }, true, 1},
        {"double-click while playing", [&] { doubleClick(0); }, true, 0},
        {"the next recording follows on", ended, true, 1},
        {"the end of the list", ended, false, 2},
        // The engine still holds the last recording, ended, behind the placeholders: Space starts
        // nothing unseen, and Play stays as it is.
        {"Space at the end", [&] { w.dlg->OnKeyDown(VK_SPACE); }, false, 2},
        {"Space at the end again", [&] { w.dlg->OnKeyDown(VK_SPACE); }, false, 2},
        {"a row chosen after the end", [&] { doubleClick(0); }, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(g_IsPlaying), step.playing);
        EXPECT_EQ(w.engine.state == 3, step.playing);
        EXPECT_EQ(play->IsToggled(), step.playing);
        EXPECT_EQ(play->CaptionText(), loadString(step.playing ? 244u : 245u));
        EXPECT_EQ(w.dlg->CurrentRow(), step.row);
    }
}

// The time label, the graph's cursor and the value panel show one moment, whatever moved playback
// last: a dialog over the window while the engine went on, a rate change, the automatic next
// recording paused as it starts, and the end of the list (all three cleared together).
TEST(PlayerPlayback, TimeCursorAndValuesShowOneMoment)
{
    PlaybackWindow w;
    const auto tick = [&](qint64 ms) {
        w.engine.time = ms;
        w.engine.postTime(ms);
        QCoreApplication::processEvents();
    };
    // The converter is a modal dialog. The engine's last ticks before it paused come while it is
    // open, and the window, paused, does not take them.
    w.services.runImageConverter = [&](const QString&, QWidget* parent) {
        QDialog dialog(parent);
        QTimer::singleShot(0, &dialog, [&] {
            tick(6000);
            dialog.reject();
        });
        return dialog.exec();
    };
    // The clock stands: between the engine's tellings the playing moment moves on with it, and the
    // moments checked here are the ones told.
    w.services.clockMs = [] { return qint64(0); };
    // The window takes its services when it is made.
    w.dlg.reset();
    w.dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(w.services);
    AfxSetMainWnd(w.dlg.get());
    w.dlg->show();
    QCoreApplication::processEvents();
    // Eight sensor records over each recording, so the values differ from second to second.
    const QByteArray recording =
        healthyAvi() +
        kcvtest::sensGpsBlocks(kcvtest::records(kcvtest::sensorSeries(8), kcvtest::sensorRecord),
                               kcvtest::records(kcvtest::gpsSeries(8), kcvtest::gpsRecord));
    w.open(301, {}, {}, {{"rec0_" + A + ".avi", recording}, {"rec0_" + B + ".avi", recording}});
    w.engine.length = 8000;
    const auto* label = windowControl<CPlayTime>(*w.dlg, 191);
    auto* graph = windowControl<CDataParser>(*w.dlg, 187);
    const auto* panel = windowControl<CSkinScope>(*w.dlg, 270);
    const auto values = [&] { return QStringList(std::begin(panel->m_texts), std::end(panel->m_texts)); };
    const auto afterOpen = [&] {
        w.dlg->WindowProc(WM_TIMER, WPARAM(TIMER_AFTER_OPEN), 0);
        QCoreApplication::processEvents();
    };
    const auto ended = [&] {
        w.engine.state = 6;
        w.engine.postEnded();
        QCoreApplication::processEvents();
        w.dlg->WindowProc(WM_TIMER, WPARAM(TIMER_AUTO_NEXT), 0);
        // The engine starts the next recording at its beginning.
        w.engine.time = 0;
        QCoreApplication::processEvents();
    };

    struct Step {
        const char* what;
        std::function<void()> act;
        int second;  // the moment all three show; -1: none (cleared)
        int row;
    };
    const Step steps[] = {
        {"playing at 5 s",
         [&] {
             w.dlg->PlayRecording(0);
             afterOpen();
             tick(5000);
         },
         5, 0},
        {"after the picture converter", [&] { w.dlg->OnDisplayImage(); }, 6, 0},
        {"playing again at 7 s",
         [&] {
             w.dlg->OnKeyDown(VK_SPACE);
             tick(7900);
         },
         7, 0},
        {"paused as the automatic next recording starts",
         [&] {
             tick(8000);
             ended();
             w.dlg->OnKeyDown(VK_SPACE);
             afterOpen();
         },
         0, 1},
        {"playing the next recording at 3 s",
         [&] {
             w.dlg->OnKeyDown(VK_SPACE);
             tick(3000);
         },
         3, 1},
        {"the post-open timer asks before the engine knows its time",
         [&] {
             w.engine.time = -1;
             afterOpen();
         },
         3, 1},
        {"the recording before, its time not known yet at the post-open timer",
         [&] {
             w.dlg->OnPlayPrevious();
             afterOpen();
         },
         0, 0},
        {"on to the next one alone",
         [&] {
             tick(8000);
             ended();
             afterOpen();
         },
         0, 1},
        {"a rate change runs it to the end of the list",
         [&] {
             const DropMenuResult fast{4, 105, 2.0f};
             PostMessage(w.dlg.get(), WM_USER, WPARAM(SN_MENU_CHOSEN), LPARAM(&fast));
             QCoreApplication::processEvents();
             tick(8000);
             ended();
         },
         -1, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.dlg->CurrentRow(), step.row);
        if (step.second < 0) {
            EXPECT_EQ(label->m_strTime, "00:00/00:00");
            EXPECT_EQ(graph->m_loaded, 0);
            EXPECT_EQ(values().join(""), "");
            continue;
        }
        EXPECT_EQ(label->m_strTime, PlayTimeText(8000, step.second * 1000));
        EXPECT_EQ(graph->m_positionMs / 1000, step.second);
        // The values are the graph's own at its cursor.
        const QStringList shown = values();
        EXPECT_NE(shown.join(""), "");
        graph->SetPosition(graph->m_positionMs);
        EXPECT_EQ(shown, values());
    }
}

}  // namespace
