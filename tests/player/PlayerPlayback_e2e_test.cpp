// The main window on a real X server playing a card's front and rear recordings through the real
// engine bound to its panes. The engine's snapshots prove both pictures; a grab of the window is kept
// for people only (a bound GL output does not show in a grab of a virtual screen).

#include "PlaybackWindow.h"

#include "common/ProgramState.h"
#include "player/CardFileAccess.h"
#include "player/RecordingListRows.h"
#include "player/RecordingScan.h"
#include "player/VlcControl.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "support/MediaFixtures.h"
#include "support/MessageRecorder.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/ui/DataParser.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>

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

TEST(PlayerPlaybackE2e, FrontAndRearPlayInTheirPanes)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    TempDir card;
    const QString stamp = "20240302_140501";
    // The recordings carry G-sensor and GPS blocks behind their RIFF chunk, as the devices write them.
    QList<SensorSample> sensors;
    QList<GpsSample> gps;
    for (int i = 0; i < 80; ++i) {
        sensors << SensorSample{0, int(900 * std::sin(i / 6.0)), int(500 * std::cos(i / 9.0)), -300, i == 40};
        gps << GpsSample{0, 1, 37340000, 126580000, quint32(20 + i)};
    }
    const QByteArray recording = readAll(mediaFixtures().rearAvi) +
                                 sensGpsBlocks(records(sensors, sensorRecord), records(gps, gpsRecord));
    for (const char* camera : {"rec0_", "rec1_"})
        card.write(camera + stamp + ".avi", recording);

    CVlcControl vlc;
    PlayerServices services;
    auto dlg = windowOnEngine(vlc, services, {"--aout=adummy"});

    ASSERT_EQ(showSource(*dlg, card.path() + "/", card.path() + "/", 301), 1);
    dlg->m_ListTwoChannel->show();
    g_ViewMode = 0;

    dlg->PlayRecording(-255);
    ASSERT_TRUE(g_IsPlaying);
    EXPECT_EQ(dlg->m_Graph->m_loaded, 1);
    qint64 time = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(time) && time > 1500; }, 20000));
    // The engine saves a picture only once one was shown in the pane.
    const auto snapshot = [&](int channel) {
        const QString path = card.file(QString("snapshot%1.png").arg(channel));
        waitUntil([&] { return vlc.TakeSnapshot(path, channel) && QFileInfo(path).size() > 0; }, 10000);
        return QImage(path);
    };
    EXPECT_TRUE(showsFixturePicture(snapshot(1)));
    EXPECT_TRUE(showsFixturePicture(snapshot(2)));

    if (const QByteArray dir = qgetenv("KCV_GRAB_DIR"); !dir.isEmpty()) {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(dlg->winId()).toImage();
        shot.save(QString::fromLocal8Bit(dir) + "/player-playing.png");
    }
    vlc.Stop();
    AfxSetMainWnd(nullptr);
    dlg.reset();
    vlc.Release();
}

}  // namespace
