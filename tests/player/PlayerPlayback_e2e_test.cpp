// The main window on a real X server playing a card's front and rear recordings through the real
// engine bound to its panes, from the card found in the reader to the end of its list, and editing the
// motion area over the playing picture. The engine's snapshots prove both pictures; grabs of the window
// are kept for people only (a bound GL output does not show in a grab of a virtual screen).

#include "MainWindowTestAccess.h"
#include "PlaybackWindow.h"

#include "common/ProgramState.h"
#include "motion/ui/Motion.h"
#include "player/dialogs/DlgRotate1CH.h"
#include "player/engine/VlcControl.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/CardFileAccess.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingScan.h"
#include "skin/DialogLayout.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "skin/SkinScope.h"
#include "support/MediaFixtures.h"
#include "support/MessageRecorder.h"
#include "support/QStringPrinter.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "support/UiScript.h"
#include "telemetry/ui/DataParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

using namespace kcvtest;

// Red on the left of the picture, blue on its right, as the fixture draws it.
bool showsFixturePicture(const QImage& image)
{
    if (image.isNull())
        return false;
    const QColor left = image.pixelColor(image.width() / 10, image.height() / 2);
    const QColor right = image.pixelColor(image.width() * 9 / 10, image.height() / 2);
    return left.red() > 150 && left.blue() < 100 && right.blue() > 150 && right.red() < 100;
}

// The engine's picture of a channel; it saves one only once one was shown in the pane.
QImage engineSnapshot(CVlcControl& vlc, const QString& folder, int channel)
{
    const QString path = folder + QString("/snapshot%1.png").arg(channel);
    waitUntil([&] { return vlc.TakeSnapshot(path, channel) && QFileInfo(path).size() > 0; }, 10000);
    return QImage(path);
}

void keepGrab(QWidget* window, const QString& name)
{
    if (const QByteArray dir = qgetenv("KCV_GRAB_DIR"); !dir.isEmpty()) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        shot.save(QString::fromLocal8Bit(dir) + "/" + name);
    }
}

TEST(PlayerPlaybackE2e, ACardInTheReaderPlaysInBothPanesToTheEnd)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    const QString first = "20240302_140501";
    const QString second = "20240302_141001";
    // The first moment carries G-sensor and GPS blocks behind its RIFF chunk, as the devices write
    // them; the second is short, so the card plays to its end within the test.
    QList<SensorSample> sensors;
    QList<GpsSample> gps;
    for (int i = 0; i < 80; ++i) {
        sensors << SensorSample{0, int(900 * std::sin(i / 6.0)), int(500 * std::cos(i / 9.0)), -300, i == 40};
        gps << GpsSample{0, 1, 37340000, 126580000, quint32(20 + i)};
    }
    const QByteArray recording = readAll(mediaFixtures().rearAvi) +
                                 sensGpsBlocks(records(sensors, sensorRecord), records(gps, gpsRecord));
    // The 510HD button of the create-settings command: a two-camera model.
    CardInReader reader(159, {"rec0_" + first + ".avi", "rec1_" + first + ".avi"}, recording);
    for (const char* camera : {"rec0_", "rec1_"})
        reader.card.write(camera + second + ".avi", readAll(mediaFixtures().shortAvi));

    CVlcControl vlc;
    PlayerServices services;
    // The window opens the card it finds at start.
    UiScript ui;
    ui.answerMessageBox(IDOK, "Model: KCV-510HD");
    auto dlg = windowOnEngine(vlc, services, {"--aout=adummy"});
    EXPECT_EQ(g_ModelCode, 301);
    EXPECT_TRUE(windowControl<CSkinListCtrl>(*dlg, 196)->isVisible());
    EXPECT_EQ(windowControl<CSkinListCtrl>(*dlg, 196)->GetItemCount(), 2);
    ASSERT_TRUE(g_IsPlaying);
    EXPECT_EQ(windowControl<CDataParser>(*dlg, 187)->m_loaded, 1);
    qint64 time = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(time) && time > 1500; }, 20000));
    EXPECT_TRUE(showsFixturePicture(engineSnapshot(vlc, reader.card.path(), 1)));
    EXPECT_TRUE(showsFixturePicture(engineSnapshot(vlc, reader.card.path(), 2)));
    keepGrab(dlg.get(), "player-playing.png");

    EXPECT_FALSE(windowControl<CSkinScope>(*dlg, 270)->m_texts[1].isEmpty());

    // The engine's end of each moment moves on by itself, and the last one leaves the complete state.
    ASSERT_TRUE(waitUntil([&] { return dlg->CurrentRow() == 1; }, 30000));
    // The second moment has no telemetry: the panel keeps none of the first one's values.
    EXPECT_EQ(QStringList(std::begin(windowControl<CSkinScope>(*dlg, 270)->m_texts),
                          std::end(windowControl<CSkinScope>(*dlg, 270)->m_texts))
                  .join(""),
              "");
    ASSERT_TRUE(waitUntil([&] { return dlg->CurrentRow() == 2; }, 30000));
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(windowControl<CPlayWindowEmpty>(*dlg, 194)->m_nState, PH_FRONT_DONE);
    EXPECT_EQ(windowControl<CPlayWindowEmpty>(*dlg, 197)->m_nState, PH_REAR_DONE);
    EXPECT_TRUE(windowControl<CPlayWindowEmpty>(*dlg, 194)->isVisible() &&
                windowControl<CPlayWindowEmpty>(*dlg, 197)->isVisible());
    EXPECT_EQ(ui.prompts().size(), 1);
    QTest::qWait(300);
    keepGrab(dlg.get(), "player-played.png");
    AfxSetMainWnd(nullptr);
    dlg.reset();
    vlc.Release();
}

// The window closed while both players of the card it found are still opening, by its caption's close
// and by Exit of its menu (which leaves the players as they are): the engine, which outlives the window
// as the program's services hold it, stops its players before the panes they draw into and the window
// it tells the time go, and nothing of it reaches them afterwards.
TEST(PlayerPlaybackE2e, TheWindowClosedWhileThePlayersOpenLeavesThemStopped)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    const struct {
        const char* name;
        std::function<void(CKestrovaCarvaultPCPlayerDlg&)> close;
    } cases[] = {
        {"close", [](CKestrovaCarvaultPCPlayerDlg& dlg) { SendMessage(&dlg, WM_CLOSE, 0, 0); }},
        {"exit", [](CKestrovaCarvaultPCPlayerDlg& dlg) { dlg.OnExit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardInReader reader(159, {"rec0_20240302_140501.avi", "rec1_20240302_140501.avi"},
                            readAll(mediaFixtures().rearAvi));
        CVlcControl vlc;
        PlayerServices services;
        UiScript ui;
        ui.answerMessageBox(IDOK, "Model: KCV-510HD");
        auto dlg = windowOnEngine(vlc, services, {"--aout=adummy"});
        // The card's first moment was asked to play; its players have only begun to open.
        ASSERT_TRUE(g_IsPlaying);
        ASSERT_TRUE(vlc.IsOpen());
        c.close(*dlg);
        AfxSetMainWnd(nullptr);
        dlg.reset();
        EXPECT_FALSE(vlc.IsOpen());
        // The engine lives on a while, as the services do after the window: nothing it does reaches
        // what has gone.
        QTest::qWait(1500);
        EXPECT_NE(vlc.GetMediaState(1), 3);
        EXPECT_NE(vlc.GetMediaState(2), 3);
        vlc.Release();
    }
}

// The motion-area command on a grid model while a recording plays: the editors show the engine's
// pictures, a click crosses out a cell, and saving changes the mask bytes of the settings file only.
TEST(PlayerPlaybackE2e, EventAreaEditsTheMaskOverThePlayingPicture)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    // The 2300HD button: a two-camera grid model, front mask at byte 105.
    CardInReader reader(153, {"rec0_20240302_140501.avi", "rec1_20240302_140501.avi"},
                        readAll(mediaFixtures().rearAvi));
    const QString setupPath = reader.card.file("Setup/setup.bin");
    const QByteArray original = readAll(setupPath);
    ASSERT_GT(original.size(), 105);

    CVlcControl vlc;
    PlayerServices services;
    // The window opens the card it finds at start.
    UiScript ui;
    ui.answerMessageBox(IDOK, "Model: KCV-2300HD");
    auto dlg = windowOnEngine(vlc, services, {"--aout=adummy"});
    ASSERT_EQ(g_ModelCode, 302);
    qint64 time = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(time) && time > 1000; }, 20000));

    QWidget* eventArea = dlg->GetDlgItem(140);
    ASSERT_TRUE(eventArea->isVisible());
    ui.answerMessageBox(IDYES, "If you choose the block to be excluded");
    QTest::mouseClick(eventArea, Qt::LeftButton);
    CMotion* front = windowControl<CMotion>(*dlg, 189);
    CMotion* rear = windowControl<CMotion>(*dlg, 190);
    ASSERT_TRUE(
        waitUntil([&] { return front->isVisible() && front->HasPicture() && rear->HasPicture(); }, 10000))
        << front->isVisible() << front->HasPicture() << rear->isVisible() << rear->HasPicture();
    EXPECT_FALSE(g_IsPlaying);
    QTest::qWait(300);
    keepGrab(dlg.get(), "player-event-area.png");

    // Cell 0, bit 0 of the mask, is the bottom-right one.
    const int before = front->m_CellFlags[0];
    ASSERT_EQ(front->m_ColumnEdges.size(), 9u);
    ASSERT_EQ(front->m_RowEdges.size(), 7u);
    QTest::mouseClick(front, Qt::LeftButton, {},
                      QPoint((front->m_ColumnEdges[7] + front->m_ColumnEdges[8]) / 2,
                             (front->m_RowEdges[5] + front->m_RowEdges[6]) / 2));
    EXPECT_NE(front->m_CellFlags[0], before);

    // The press latch holds for three seconds of the clock; the user would wait them out.
    windowState(*dlg).motion.SetBusy(FALSE);
    ui.answerMessageBox(IDYES, "Do you want to save the motion area settings?")
        .answerMessageBox(IDOK, "Setting for motion detection area is complete.");
    QTest::mouseClick(eventArea, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return ui.prompts().size() == 4; }));
    QByteArray expected = original;
    expected[105] = char(expected[105] ^ 1);
    EXPECT_EQ(readAll(setupPath), expected);
    EXPECT_FALSE(front->isVisible() || rear->isVisible());
    EXPECT_TRUE(windowControl<CPlayWindow>(*dlg, 192)->isVisible() &&
                windowControl<CPlayWindow>(*dlg, 193)->isVisible());
    vlc.Stop();
    AfxSetMainWnd(nullptr);
    dlg.reset();
    vlc.Release();
}

// The pane's picture as the screen shows it; the output is X11's own, so that a grab shows it.
QImage paneOnScreen(CKestrovaCarvaultPCPlayerDlg& dlg)
{
    const QWidget* video = windowControl<CPlayWindow>(dlg, 192)->VideoWindow();
    const QPoint origin = video->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), video->width(), video->height())
        .toImage();
}

// Red near the pane's left edge and blue near its right one (mirrored: the other way round).
bool paneShowsFixture(const QImage& pane, bool mirrored)
{
    if (pane.isNull())
        return false;
    const QColor left = pane.pixelColor(pane.width() / 8, pane.height() / 2);
    const QColor right = pane.pixelColor(pane.width() * 7 / 8, pane.height() / 2);
    const auto red = [](const QColor& c) { return c.red() > 150 && c.blue() < 100; };
    const auto blue = [](const QColor& c) { return c.blue() > 150 && c.red() < 100; };
    return mirrored ? blue(left) && red(right) : red(left) && blue(right);
}

// A flip chosen while the moment is paused shows in the pane at once, still paused.
TEST(PlayerPlaybackE2e, FlipOfAPausedMomentShowsInThePaneAtOnce)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    CardInReader reader(153, {"rec0_20240302_140501.avi"}, readAll(mediaFixtures().rearAvi));
    CVlcControl vlc;
    PlayerServices services;
    UiScript ui;
    ui.answerMessageBox(IDOK, "Model: KCV-2300HD");
    auto dlg = windowOnEngine(vlc, services, {"--aout=adummy", "--vout=xcb_x11"});
    qint64 time = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(time) && time > 1000; }, 20000));
    dlg->OnPlayPause();
    ASSERT_FALSE(g_IsPlaying);
    const bool before = waitUntil([&] { return paneShowsFixture(paneOnScreen(*dlg), false); }, 10000);
    keepGrab(dlg.get(), "player-before-flip.png");
    ASSERT_TRUE(before);

    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CDlgRotate1CH*>(QApplication::activeModalWidget());
        for (int i = 0; i < 250 && !dialog; ++i) {
            QTest::qWait(20);
            dialog = dynamic_cast<CDlgRotate1CH*>(QApplication::activeModalWidget());
        }
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(GetDlgItem(dialog, 266), Qt::LeftButton);
        QTest::mouseClick(GetDlgItem(dialog, 170), Qt::LeftButton);
    });
    dlg->OnRotate();
    EXPECT_EQ(vlc.Rotation(), 1);
    EXPECT_TRUE(waitUntil([&] { return paneShowsFixture(paneOnScreen(*dlg), true); }, 10000));
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(vlc.GetMediaState(1), 4);
    keepGrab(dlg.get(), "player-after-flip.png");
    vlc.Stop();
    AfxSetMainWnd(nullptr);
    dlg.reset();
    vlc.Release();
}

}  // namespace
