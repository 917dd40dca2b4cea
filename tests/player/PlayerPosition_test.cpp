#include "MainWindowTestAccess.h"
#include "PlaybackWindow.h"

#include "platform/HtmlPage.h"
#include "player/mainwindow/DrawGps.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/map/HtmlMap.h"
#include "player/map/MapViewerLink.h"
#include "recordings/FrameTime.h"
#include "skin/SkinRadioButton.h"
#include "support/HttpTestServer.h"
#include "support/MessageRecorder.h"
#include "support/QStringPrinter.h"
#include "support/TelemetryFixtures.h"
#include "support/UiScript.h"
#include "telemetry/ui/DataParser.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <clocale>
#include <cmath>

namespace {

using namespace kcvtest;

const QString A = "20240302_140501";

// Four GPS records over the recording: 100 km/h at 37.5, 127.25; 1 km/h at -10.5, 20.25 (south); no
// fix; 1 km/h again.
QByteArray recordingWithGps()
{
    const auto nmea = [](double degrees) {
        const double a = std::abs(degrees);
        const int whole = int(a);
        const int value = int((whole * 100 + (a - whole) * 60) * 10000 + 0.5);
        return degrees < 0 ? -value : value;
    };
    const QList<GpsSample> gps = {
        {0, 1, nmea(37.5), nmea(127.25), 54},
        {0, 1, nmea(-10.5), nmea(20.25), 1},
        {0, 0, 0, 0, 0},
        {0, 1, nmea(-10.5), nmea(20.25), 1},
    };
    const QByteArray trailer = sensGpsBlocks(records(sensorSeries(8), sensorRecord), records(gps, gpsRecord));
    QByteArray avi = healthyAvi();
    // The RIFF chunk ends where the trailer begins.
    return avi + trailer;
}

struct PositionWindow : PlaybackWindow {
    void playWithGps()
    {
        open(301, {}, {}, {{"rec0_" + A + ".avi", recordingWithGps()}});
        dlg->PlayRecording(0);
        windowControl<CDataParser>(*dlg, 187)->m_totalMs = 4000;
    }
    void setMph(bool mph)
    {
        windowControl<CSkinRadioButton>(*dlg, 1189)->SetCheck(!mph);
        windowControl<CSkinRadioButton>(*dlg, 1190)->SetCheck(mph);
        windowState(*dlg).m_nSpeedUnit = mph ? SPEED_MPH : SPEED_KMH;
    }
};

TEST(PlayerPosition, SpeedTextUnitAndTheLastValidPosition)
{
    PositionWindow w;
    w.playWithGps();
    ASSERT_EQ(windowControl<CDataParser>(*w.dlg, 187)->m_loaded, 1);
    struct Tick {
        int ms;
        bool mph;
        const char* speed;
        BOOL valid;
        double latitude, longitude;
    };
    const Tick ticks[] = {
        {500, false, "100", TRUE, 37.5, 127.25},
        {500, true, "062", TRUE, 37.5, 127.25},
        {1500, false, "001", TRUE, -10.5, 20.25},
        {1500, true, "000", TRUE, -10.5, 20.25},
        // No fix: the speed of the answer, the position where it was last valid.
        {2500, false, "000", FALSE, -10.5, 20.25},
    };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.ms);
        w.setMph(t.mph);
        w.dlg->UpdatePosition(t.ms);
        EXPECT_EQ(windowState(*w.dlg).m_strSpeed, t.speed);
        EXPECT_EQ(windowState(*w.dlg).m_bGpsValid, t.valid);
        EXPECT_EQ(windowState(*w.dlg).m_bGpsReadout, t.valid);
        EXPECT_EQ(windowState(*w.dlg).m_nLastSpeed, QString(t.speed).toInt());
        EXPECT_NEAR(windowState(*w.dlg).m_dLastLatitude, t.latitude, 1e-6);
        EXPECT_NEAR(windowState(*w.dlg).m_dLastLongitude, t.longitude, 1e-6);
    }
}

// A recording whose RIFF size was never written hides its telemetry from the loader; once the user
// has it repaired, the same play shows the graph and the readings read from the repaired file.
TEST(PlayerPosition, ARepairedRecordingPlaysWithItsTelemetryAtOnce)
{
    QByteArray damaged = recordingWithGps();
    damaged.replace(4, 4, QByteArray(4, '\0'));
    for (const int answer : {IDYES, IDCANCEL}) {
        SCOPED_TRACE(answer);
        PositionWindow w;
        w.open(301, {}, {}, {{"rec0_" + A + ".avi", damaged}});
        UiScript ui;
        ui.answerMessageBox(answer, "1st Channel");
        if (answer == IDYES)
            ui.answerMessageBox(IDOK, "Recovery of the file was completed");
        w.dlg->PlayRecording(0);
        ASSERT_EQ(w.opens().size(), 1);
        CDataParser& graph = *windowControl<CDataParser>(*w.dlg, 187);
        if (answer == IDCANCEL) {
            EXPECT_EQ(graph.m_loaded, 0);
            continue;
        }
        ASSERT_EQ(graph.m_loaded, 1);
        EXPECT_EQ(graph.m_enabled, 1);
        EXPECT_EQ(g_SensorSampleCount, 8);
        EXPECT_EQ(graph.m_gpsCount, 4);
        graph.m_totalMs = 4000;
        w.setMph(false);
        w.dlg->UpdatePosition(500);
        EXPECT_EQ(windowState(*w.dlg).m_strSpeed, "100");
        EXPECT_TRUE(windowState(*w.dlg).m_bGpsValid);
        EXPECT_NEAR(windowState(*w.dlg).m_dLastLatitude, 37.5, 1e-6);
    }
}

// A click on the graph moves the recording to the place clicked, with telemetry and without (the
// graph then takes the engine's length), playing and paused: the engine is sent there, and the graph's
// cursor and the time label show that moment at once (paused, the engine posts no time).
TEST(PlayerPosition, AGraphClickSeeksWhereClickedWithOrWithoutTelemetry)
{
    const struct {
        const char* name;
        bool telemetry;
        bool playing;
    } cases[] = {
        {"no telemetry, paused", false, false},
        {"no telemetry, playing", false, true},
        {"telemetry, paused", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PositionWindow w;
        w.engine.length = 8000;
        if (c.telemetry)
            w.open(301, {}, {}, {{"rec0_" + A + ".avi", recordingWithGps()}});
        else
            w.open(301, {}, {}, {{"rec0_" + A + ".avi", healthyAvi()}});
        w.dlg->PlayRecording(0);
        w.dlg->WindowProc(WM_TIMER, WPARAM(TIMER_AFTER_OPEN), 0);
        auto* graph = windowControl<CDataParser>(*w.dlg, 187);
        ASSERT_EQ(graph->m_loaded, c.telemetry ? 1 : 0);
        g_IsPlaying = c.playing ? TRUE : FALSE;
        w.engine.calls.clear();

        // Three quarters of the way along: 6 s of 8.
        QTest::mouseClick(graph, Qt::LeftButton, Qt::NoModifier,
                          QPoint(graph->width() * 3 / 4, graph->height() / 2));
        QCoreApplication::processEvents();
        const int x = graph->width() * 3 / 4;
        const int expected = int(std::trunc(double(x) / graph->width() * 8000));
        // The press and the release both ask for the place.
        const QStringList seeks = w.engine.calls.filter("SeekTo(");
        EXPECT_FALSE(seeks.isEmpty());
        for (const QString& seek : seeks)
            EXPECT_EQ(seek, QString("SeekTo(%1)").arg(expected));
        EXPECT_EQ(graph->m_positionMs, expected);
        // Placed again from the moment, the cursor may lose the pixel's fraction.
        EXPECT_NEAR(graph->m_cursorX, x, 1);
        // The label names the second of the frame shown there, the first at or after the moment (the
        // recording has 25 frames a second).
        EXPECT_EQ(windowControl<CPlayTime>(*w.dlg, 191)->m_strTime,
                  PlayTimeText(8000, int(frameAtOrAfter(expected, {1, 25}))));
    }
}

// Paused, the engine sent to a moment shows the first frame at or after it: a click a millisecond
// before a whole second shows the frame of that second, and the time label names that second, not the
// one before. The engine is still sent where the click was, up to the last frame: a moment past it
// (the graph's last pixel) goes to the last frame, whose second the label names, as it does for a
// time the playing engine tells past it. A recording of 25 frames a second, 8 s long: its last frame
// starts at 7,960 ms.
TEST(PlayerPosition, TheLabelNamesTheSecondOfTheFrameASeekShows)
{
    PositionWindow w;
    w.engine.length = 8000;
    w.open(301, {}, {}, {{"rec0_" + A + ".avi", healthyAvi()}});
    w.dlg->PlayRecording(0);
    w.dlg->OnPlayPause();
    ASSERT_FALSE(g_IsPlaying);
    const struct {
        qint64 ms;
        qint64 sent;
        const char* label;
    } cases[] = {
        {3999, 3999, "00:04/00:08"}, {3961, 3961, "00:04/00:08"}, {3960, 3960, "00:03/00:08"},
        {1999, 1999, "00:02/00:08"}, {2000, 2000, "00:02/00:08"}, {7960, 7960, "00:07/00:08"},
        {7961, 7960, "00:07/00:08"}, {7999, 7960, "00:07/00:08"}, {8000, 7960, "00:07/00:08"},
        {9000, 7960, "00:07/00:08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        w.dlg->SeekTo(c.ms);
        EXPECT_EQ(w.engine.time, c.sent);
        EXPECT_EQ(windowControl<CPlayTime>(*w.dlg, 191)->m_strTime, c.label);
    }
    w.dlg->SeekTo(1000);
    w.dlg->OnPlayPause();
    ASSERT_TRUE(g_IsPlaying);
    w.engine.postTime(7990);
    QCoreApplication::processEvents();
    EXPECT_EQ(windowControl<CPlayTime>(*w.dlg, 191)->m_strTime, "00:07/00:08");
}

// The engine tells its time every 250 ms of the wall clock whatever the rate: between two tellings the
// cursor moves on at the play rate, so that at twice the speed it does not stand up to half a second
// behind the picture. A seek or a pause stops it where it was sent; the next telling starts it again.
TEST(PlayerPosition, BetweenTheEnginesTellingsTheCursorMovesOnAtThePlayRate)
{
    PositionWindow w;
    w.engine.length = 8000;
    w.open(301, {}, {}, {{"rec0_" + A + ".avi", healthyAvi()}});
    w.dlg->PlayRecording(0);
    ASSERT_TRUE(g_IsPlaying);
    qint64 now = 10000;
    windowState(*w.dlg).services.clockMs = [&] { return now; };
    windowState(*w.dlg).panes.SetRates(2.0f);
    auto* graph = windowControl<CDataParser>(*w.dlg, 187);
    const auto tick = [&] { w.dlg->WindowProc(WM_TIMER, WPARAM(TIMER_MEDIA_CLOCK), 0); };

    w.engine.postTime(4000);
    QCoreApplication::processEvents();
    EXPECT_EQ(graph->m_positionMs, 4000);
    now += 200;
    tick();
    EXPECT_EQ(graph->m_positionMs, 4400);
    EXPECT_EQ(windowControl<CPlayTime>(*w.dlg, 191)->m_strTime, "00:04/00:08");
    // An engine that tells nothing more is not run ahead of.
    now += 1000;
    tick();
    EXPECT_EQ(graph->m_positionMs, 4000 + 2 * MediaClock::kReachMs);

    // Sent back: the moment told before the seek moves the cursor no more.
    w.dlg->SeekTo(1000);
    EXPECT_EQ(graph->m_positionMs, 1000);
    now += 40;
    tick();
    EXPECT_EQ(graph->m_positionMs, 1000);
    w.engine.postTime(1100);
    QCoreApplication::processEvents();
    now += 100;
    tick();
    EXPECT_EQ(graph->m_positionMs, 1300);

    // Paused: the cursor stands.
    w.dlg->OnPlayPause();
    ASSERT_FALSE(g_IsPlaying);
    const int paused = graph->m_positionMs;
    now += 100;
    tick();
    EXPECT_EQ(graph->m_positionMs, paused);
}

TEST(PlayerPosition, CardNamedI2ReadsGps0WhateverTheModel)
{
    PlaybackWindow w;
    const QByteArray block = gps0Block(gps0Record(3, "48300000", "011150000", "57"), 0x3C);
    // The source is a folder named "I2", as a copy of such a card is.
    w.open(301, {}, {}, {{"I2/rec0_" + A + ".avi", healthyAvi() + block}}, "I2/");
    w.dlg->PlayRecording(0);
    ASSERT_EQ(w.opens().size(), 1);
    // A card with type folders names the file while it opens; this flat copy does not.
    windowControl<CDataParser>(*w.dlg, 187)->SetGpsSourcePath(w.card.file("I2/rec0_" + A + ".avi"));
    windowControl<CDataParser>(*w.dlg, 187)->m_totalMs = 1000;
    w.dlg->UpdatePosition(0);
    EXPECT_TRUE(windowState(*w.dlg).m_bGpsValid);
    EXPECT_EQ(windowState(*w.dlg).m_strSpeed, "057");
    EXPECT_NEAR(windowState(*w.dlg).m_dLastLatitude, 48.5, 1e-9);
    EXPECT_NEAR(windowState(*w.dlg).m_dLastLongitude, 11.25, 1e-9);
}

TEST(PlayerPosition, TheViewerGetsFramesWhileOnAndTheMapTurnsOffWhenItExits)
{
    const QString viewer = QStringLiteral(KCV_MAPVIEWER_STANDIN);
    const QString log = QFileInfo(viewer).dir().filePath("KSV_MapViewer.log");
    QProcess process;
    process.start(viewer, {});
    ASSERT_TRUE(process.waitForStarted());
    const qint64 pid = process.processId();
    // The log is shared with other runs of the stand-in: only the lines after this one's pid count.
    const auto ownLines = [&] {
        const QList<QByteArray> lines = readAll(log).split('\n');
        const qsizetype from = lines.indexOf("pid " + QByteArray::number(pid));
        return from < 0 ? QList<QByteArray>() : lines.mid(from + 1);
    };
    QElapsedTimer clock;
    clock.start();
    while (!ownLines().contains("listening") && clock.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_TRUE(ownLines().contains("listening"));

    PositionWindow w;
    MapViewerLink link;
    w.services.mapViewer = &link;
    w.dlg = nullptr;
    w.dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(w.services);
    AfxSetMainWnd(w.dlg.get());
    w.dlg->show();
    w.playWithGps();

    w.dlg->UpdatePosition(1500);  // the map is off: nothing goes out
    windowState(*w.dlg).m_bMapViewerOn = TRUE;
    w.dlg->UpdatePosition(1500);
    w.dlg->UpdatePosition(2500);  // no fix: the last valid position again
    EXPECT_TRUE(windowState(*w.dlg).m_bMapViewerOn);
    EXPECT_TRUE(link.SendClose());  // the stand-in ends on the close frame
    ASSERT_TRUE(process.waitForFinished(5000));
    QList<QByteArray> frames = ownLines();
    frames.removeIf([](const QByteArray& line) { return !line.startsWith("0x9999"); });
    EXPECT_EQ(frames, (QList<QByteArray>{"0x9999 24 '-10.500000','20.250000'",
                                         "0x9999 24 '-10.500000','20.250000'"}));

    w.dlg->UpdatePosition(500);
    EXPECT_FALSE(windowState(*w.dlg).m_bMapViewerOn);
    EXPECT_FALSE(link.IsFound());
}

TEST(PlayerPosition, MapPageTextsIgnoreADecimalCommaLocale)
{
    HttpTestServer server;
    server.setBody("/map.html", "<html><input name=X value=0><input name=Y value=0></html>");
    PositionWindow w;
    w.playWithGps();
    windowState(*w.dlg).m_Map->page().load(QUrl(QString::fromLatin1(server.baseUrl() + "/map.html")));
    ASSERT_TRUE(waitUntil([&] { return windowState(*w.dlg).m_Map->page().hasDocument(); }));

    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w.dlg->UpdatePosition(500);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(windowState(*w.dlg).m_Map->page().inputs(),
              (QList<HtmlInput>{{"X", "127.250000"}, {"Y", "37.500000"}}));
    if (!comma)
        GTEST_SKIP() << "no decimal-comma C locale installed; only Qt's default locale was German";
}

}  // namespace
