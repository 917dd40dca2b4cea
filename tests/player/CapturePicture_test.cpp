// One channel's picture taken from an engine that may not have a picture yet: a cold engine answers
// "not ready" or writes nothing for a while after playback starts, and the capture asks again within
// its wait; an engine that never gives a picture still ends in "not taken".

#include "player/engine/CapturePicture.h"

#include "player/engine/VlcControl.h"
#include "support/FakeMediaEngine.h"
#include "support/MediaFixtures.h"
#include "support/MessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QImage>

using kcvtest::TempDir;

namespace {

// Gives no picture for its first asks: it refuses them (no picture output yet) or accepts them and
// writes nothing (no picture decoded yet); later asks write a whole picture, or a cut one.
class ColdEngine : public kcvtest::FakeMediaEngine {
public:
    enum class Cold { Refuses, WritesNothing };
    Cold cold = Cold::Refuses;
    int coldAsks = 0;  // asks that give no picture; -1: every ask
    bool cut = false;
    int closeAfterAsks = -1;  // the channel closes after this many asks (playback stopped meanwhile)
    int asks = 0;

    BOOL TakeSnapshot(const QString& path, int channel) override
    {
        FakeMediaEngine::TakeSnapshot(path, channel);
        ++asks;
        if (asks == closeAfterAsks)
            hasFront = FALSE;
        if (!HasChannel(channel))
            return FALSE;
        if (coldAsks < 0 || asks <= coldAsks)
            return cold == Cold::WritesNothing;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::green);
        if (!picture.save(path, "PNG"))
            return FALSE;
        if (cut)
            QFile(path).resize(QFileInfo(path).size() / 2);
        return TRUE;
    }
};

}  // namespace

TEST(CapturePicture, AColdEngineIsAskedAgainUntilItsPictureComes)
{
    const struct {
        const char* what;
        ColdEngine::Cold cold;
        int coldAsks;
        bool cut;
        int closeAfterAsks;
        CaptureResult result;
    } cases[] = {
        {"ready at once", ColdEngine::Cold::Refuses, 0, false, -1, CaptureResult::Saved},
        {"no picture output for three asks", ColdEngine::Cold::Refuses, 3, false, -1, CaptureResult::Saved},
        {"no picture decoded for three asks", ColdEngine::Cold::WritesNothing, 3, false, -1,
         CaptureResult::Saved},
        {"never a picture output", ColdEngine::Cold::Refuses, -1, false, -1, CaptureResult::NotTaken},
        {"never a picture decoded", ColdEngine::Cold::WritesNothing, -1, false, -1, CaptureResult::NotTaken},
        {"only cut pictures", ColdEngine::Cold::Refuses, 0, true, -1, CaptureResult::NotTaken},
        {"playback stops while waiting", ColdEngine::Cold::Refuses, -1, false, 2, CaptureResult::NotTaken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString source = dir.write("rec0_20130405_101112.avi", "f");
        ColdEngine engine;
        engine.Open(source, {});
        engine.cold = c.cold;
        engine.coldAsks = c.coldAsks;
        engine.cut = c.cut;
        engine.closeAfterAsks = c.closeAfterAsks;
        const QString target = dir.file("Capture/picture.png");
        QDir().mkpath(dir.file("Capture"));
        EXPECT_EQ(capturePicture(engine, 1, source, target, [](int) {}), c.result);
        if (c.result == CaptureResult::Saved) {
            EXPECT_EQ(QImage(target).size(), QSize(64, 48));
            EXPECT_EQ(engine.asks, c.coldAsks + 1);
        } else {
            // Asked again within the wait, and no more once the channel closed.
            EXPECT_GT(engine.asks, 1);
            if (c.closeAfterAsks > 0) {
                EXPECT_EQ(engine.asks, c.closeAfterAsks);
            }
        }
        EXPECT_EQ(QDir(dir.file("Capture")).entryList(QDir::Files | QDir::Hidden),
                  c.result == CaptureResult::Saved ? QStringList{"picture.png"} : QStringList{});
    }
}

TEST(CapturePicture, WithoutAWayToWaitTheEngineIsAskedOnce)
{
    TempDir dir;
    const QString source = dir.write("rec0_20130405_101112.avi", "f");
    ColdEngine engine;
    engine.Open(source, {});
    engine.coldAsks = 1;
    EXPECT_EQ(capturePicture(engine, 1, source, dir.file("picture.png"), {}), CaptureResult::NotTaken);
    EXPECT_EQ(engine.asks, 1);
    EXPECT_FALSE(QFile::exists(dir.file("picture.png")));
}

// The wait serves the window, so the players may move on before a cold engine gives its picture: the
// picture is named for the play time of the request that gave it, and none is kept once the channel
// holds another recording.
TEST(CapturePicture, APictureIsKeptOnlyForTheRecordingAndMomentItsNameSays)
{
    const struct {
        const char* what;
        int changeAfterAsks;  // the channel gets another recording after this many asks; -1 never
        CaptureResult result;
        QStringList saved;
    } cases[] = {
        {"the same recording throughout", -1, CaptureResult::Saved, {"picture-1500.png"}},
        {"another recording before the picture came", 2, CaptureResult::RecordingChanged, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString source = dir.write("rec0_20130405_101112.avi", "f");
        ColdEngine engine;
        engine.Open(source, {});
        engine.coldAsks = 3;
        engine.time = 0;
        int recording = 0;
        CaptureRequest request;
        request.channel = 1;
        request.source = source;
        request.targetAt = [&](qint64 ms) { return dir.file(QString("Capture/picture-%1.png").arg(ms)); };
        request.sameRecording = [&] { return recording == 0; };
        // Playback goes on during the wait.
        request.sleepMs = [&](int ms) {
            engine.time += ms;
            if (engine.asks == c.changeAfterAsks)
                recording = 1;
        };
        QDir().mkpath(dir.file("Capture"));
        QString saved;
        EXPECT_EQ(capturePicture(engine, request, &saved), c.result);
        EXPECT_EQ(QDir(dir.file("Capture")).entryList(QDir::Files | QDir::Hidden), c.saved);
        EXPECT_EQ(saved, c.saved.isEmpty() ? QString() : dir.file("Capture/" + c.saved[0]));
    }
}

// A new engine, asked as soon as playback reports started: its decoders and picture outputs are still
// being made, and both pictures are saved with their videos' sizes.
TEST(CapturePictureRealEngine, AColdEngineSavesTheFirstCapture)
{
    const kcvtest::MediaFixtures& media = kcvtest::mediaFixtures();
    ASSERT_TRUE(media.ok) << "ffmpeg could not make the test recordings";
    CVlcControl vlc;
    ASSERT_TRUE(
        vlc.Create(CVlcControl::DefaultOptions() + QStringList{"--vout=dummy", "--aout=adummy", "--quiet"}));
    ASSERT_TRUE(vlc.Open(media.frontMp4, media.rearAvi));
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(kcvtest::waitUntil([&] { return vlc.GetMediaState(1) == 3 && vlc.GetMediaState(2) == 3; }));
    TempDir save;
    const auto sleepPumping = [](int ms) {
        QCoreApplication::processEvents();
        QThread::msleep(ulong(ms));
    };
    EXPECT_EQ(capturePicture(vlc, 1, media.frontMp4, save.file("front.png"), sleepPumping),
              CaptureResult::Saved);
    EXPECT_EQ(capturePicture(vlc, 2, media.rearAvi, save.file("rear.png"), sleepPumping),
              CaptureResult::Saved);
    EXPECT_EQ(QImage(save.file("front.png")).size(), QSize(320, 240));
    EXPECT_EQ(QImage(save.file("rear.png")).size(), QSize(160, 120));
    vlc.Release();
}
