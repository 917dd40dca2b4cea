#include "player/engine/VlcControl.h"

#include "player/engine/VlcLibrary.h"
#include "skin/SkinCodes.h"
#include "support/MediaFixtures.h"
#include "support/MessageRecorder.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using namespace kcvtest;

namespace {

QStringList headlessOptions()
{
    return CVlcControl::DefaultOptions() + QStringList{"--vout=dummy", "--aout=adummy", "--quiet"};
}

class VlcControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
        ASSERT_TRUE(vlc.Create(headlessOptions()));
        vlc.SetNotifyWindow(&receiver);
    }

    QList<LPARAM> times() const
    {
        QList<LPARAM> out;
        for (const auto& m : receiver.withCode(WM_USER)) {
            if (m.wParam == SN_MEDIA_TIME)
                out << m.lParam;
        }
        return out;
    }
    int ends() const
    {
        int n = 0;
        for (const auto& m : receiver.withCode(WM_USER))
            n += m.wParam == SN_MEDIA_ENDED;
        return n;
    }
    // The front recording playing at a quarter of its speed, its pictures shown.
    void playFrontSlowly()
    {
        ASSERT_TRUE(vlc.Open(front, QString()));
        vlc.SetRate(0.25f);
        ASSERT_TRUE(vlc.Play());
        ASSERT_TRUE(waitPlaying(1));
    }
    // The moving bar (movingBarAvi, below) on both players at half its speed, both pictures shown.
    void playMovingBarOnBoth();
    bool waitPlaying(int channel)
    {
        return waitUntil(
            [&] {
                SIZE f, r;
                vlc.GetVideoSize(f, r);
                return vlc.GetMediaState(channel) == 3 && (channel == 1 ? f.cx : r.cx) > 0;
            },
            15000);
    }

    MessageRecorder receiver;
    CVlcControl vlc;
    const QString front = mediaFixtures().frontMp4;
    const QString rear = mediaFixtures().rearAvi;
};

}  // namespace

TEST_F(VlcControlTest, BothChannelsPlayPostTimesBelowTheLengthAndOneEnd)
{
    ASSERT_TRUE(vlc.Open(front, rear));
    // A second open of the same moment without a stop in between must not double the messages.
    ASSERT_TRUE(vlc.Open(front, rear));
    EXPECT_TRUE(vlc.SetRate(4.0f));
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(waitUntil([&] { return ends() > 0; }, 30000));
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(ends(), 1);
    const QList<LPARAM> t = times();
    ASSERT_FALSE(t.isEmpty());
    for (int i = 1; i < t.size(); ++i)
        EXPECT_NE(t[i], t[i - 1]) << "time " << t[i] << " posted twice";
    for (LPARAM v : t)
        EXPECT_LE(v, 8100);
    SIZE f, r;
    vlc.GetVideoSize(f, r);
    (void)f;
    (void)r;
}

TEST_F(VlcControlTest, OneChannelMomentsDriveOnlyThatPlayer)
{
    struct Case {
        bool withFront;
        SIZE size;
    };
    for (const Case c : {Case{true, {320, 240}}, Case{false, {160, 120}}}) {
        receiver.clear();
        ASSERT_TRUE(vlc.Open(c.withFront ? front : QString(), c.withFront ? QString() : rear));
        EXPECT_EQ(vlc.HasChannel(1), c.withFront ? TRUE : FALSE);
        EXPECT_EQ(vlc.HasChannel(2), c.withFront ? FALSE : TRUE);
        // The rate reaches the one player, yet a one-channel moment reports FALSE.
        EXPECT_FALSE(vlc.SetRate(1.0f));
        ASSERT_TRUE(vlc.Play());
        const int channel = c.withFront ? 1 : 2;
        ASSERT_TRUE(waitPlaying(channel));
        SIZE f, r;
        vlc.GetVideoSize(f, r);
        EXPECT_EQ(channel == 1 ? f : r, c.size);
        EXPECT_EQ(channel == 1 ? r : f, SIZE{});
        // The callbacks sit on the open player, whichever it is.
        ASSERT_TRUE(waitUntil([&] { return !times().isEmpty(); }, 15000));
        // A snapshot of the closed channel fails.
        TempDir dir;
        EXPECT_FALSE(vlc.TakeSnapshot(dir.file("x.png"), channel == 1 ? 2 : 1));
        EXPECT_FALSE(vlc.TakeSnapshot(dir.file("x.png"), 3));
        EXPECT_TRUE(vlc.Stop());
    }
}

TEST_F(VlcControlTest, SeeksAreClampedToTheRecording)
{
    ASSERT_TRUE(vlc.Open(front, rear));
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(waitPlaying(1));
    vlc.Pause();
    qint64 length = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetLength(length) && length > 0; }));
    EXPECT_TRUE(vlc.SeekBy(-10));
    qint64 now = -1;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(now) && now < 200; }));
    EXPECT_TRUE(vlc.SeekTo(length + 5000));
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(now) && now > length - 600; })) << now << " of " << length;
    EXPECT_LE(now, length);
}

// The engine refuses to start (an option it does not know), its library is missing, or the library
// lacks a function the engine calls: the start fails with one warning that says why, and every later
// call fails quietly.
TEST(VlcControl, WithoutAnEngineEveryCallFailsQuietly)
{
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                                                const QString& text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("The media engine could not be started")))
            warnings << text;
    });
    const VlcLibrary missing("libkcv-no-such-engine.so.5");
    const VlcLibrary foreign("libm.so.6");
    const struct {
        const VlcLibrary* library;
        QStringList options;
        const char* reason;
    } cases[] = {
        {nullptr, {"--no-such-option-anywhere"}, ""},
        {&missing, {}, "libkcv-no-such-engine.so.5"},
        {&foreign, {}, "libvlc_new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        warnings.clear();
        CVlcControl vlc(c.library);
        EXPECT_FALSE(vlc.Create(c.options));
        EXPECT_FALSE(vlc.Create(c.options));
        EXPECT_FALSE(vlc.Open(mediaFixtures().frontMp4, mediaFixtures().rearAvi));
        EXPECT_FALSE(vlc.Play());
        EXPECT_FALSE(vlc.Stop());
        EXPECT_FALSE(vlc.SeekTo(100));
        EXPECT_FALSE(vlc.SetRate(2.0f));
        EXPECT_FALSE(vlc.TakeSnapshots("a.png", "b.png"));
        qint64 ms = 7;
        EXPECT_FALSE(vlc.GetTime(ms));
        EXPECT_EQ(ms, 0);
        vlc.Pause();
        vlc.RotateOn(90);
        vlc.Release();
        vlc.Release();
        EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        EXPECT_TRUE(warnings.value(0).contains(QLatin1String(c.reason))) << warnings.value(0).toStdString();
    }
    qInstallMessageHandler(previous);
}

TEST_F(VlcControlTest, ReleaseTwiceAndNothingOpenIsHarmless)
{
    EXPECT_FALSE(vlc.IsOpen());
    EXPECT_FALSE(vlc.SetVolume(50));
    EXPECT_FALSE(vlc.Open(front + ".missing", QString()));
    vlc.Release();
    vlc.Release();
    EXPECT_FALSE(vlc.Open(front, rear));
}

namespace {

// Share of red pixels in a vertical strip of the picture, 0..1.
double redShare(const QImage& image, double fromX, double toX)
{
    int red = 0, all = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = int(fromX * image.width()); x < int(toX * image.width()); x += 2) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.blue() < 100;
            ++all;
        }
    }
    return all ? double(red) / all : 0;
}

QImage snapshot(CVlcControl& vlc, const QString& path, int channel = 1)
{
    QFile::remove(path);
    // The engine has a picture to save only once one was shown.
    if (!waitUntil([&] { return vlc.TakeSnapshot(path, channel); }, 8000))
        return {};
    waitUntil([&] { return QFileInfo(path).size() > 0; }, 8000);
    return QImage(path);
}

}  // namespace

TEST_F(VlcControlTest, ZoomShowsTheChosenRegionAndOffShowsTheWholePicture)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(playFrontSlowly());
    const QImage plain = snapshot(vlc, dir.file("plain.png"));
    ASSERT_FALSE(plain.isNull());
    EXPECT_GT(redShare(plain, 0.0, 0.2), 0.9);
    EXPECT_LT(redShare(plain, 0.5, 1.0), 0.05);

    vlc.SetZoomRegion(1, QRect(0, 0, 80, 240));
    ASSERT_TRUE(vlc.Magnify(0));
    QImage zoomed;
    ASSERT_TRUE(waitUntil(
        [&] {
            zoomed = snapshot(vlc, dir.file("zoom.png"));
            return !zoomed.isNull() && redShare(zoomed, 0.1, 0.9) > 0.9;
        },
        15000))
        << "the zoomed picture should be the red band only";

    ASSERT_TRUE(vlc.Magnify(1));
    QImage whole;
    ASSERT_TRUE(waitUntil(
        [&] {
            whole = snapshot(vlc, dir.file("whole.png"));
            return !whole.isNull() && redShare(whole, 0.5, 1.0) < 0.05;
        },
        15000));
}

namespace {

// The mean brightness of a picture, 0..255.
double brightness(const QImage& image)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    return n ? sum / n : 0;
}

}  // namespace

// The brightness set reaches the picture and the engine says so: set while a recording plays, set
// before the output of a fresh engine exists, kept through the magnifier on and off and into the next
// recording.
TEST_F(VlcControlTest, BrightnessReachesThePictureAndStaysThroughZoomAndTheNextRecording)
{
    TempDir dir;
    // Pictures are taken while it plays: a freshly paused engine gives none.
    ASSERT_NO_FATAL_FAILURE(playFrontSlowly());
    EXPECT_TRUE(vlc.AdjustmentShown());  // none set
    const QImage plain = snapshot(vlc, dir.file("plain.png"));
    ASSERT_FALSE(plain.isNull());
    const double base = brightness(plain);
    const auto bright = [&](CVlcControl& engine, const char* name) {
        const QImage picture = snapshot(engine, dir.file(name));
        return !picture.isNull() && brightness(picture) > base * 1.2 + 8;
    };

    ASSERT_TRUE(vlc.SetBrightness(1.6));
    EXPECT_TRUE(waitUntil([&] { return vlc.AdjustmentShown() && bright(vlc, "set.png"); }, 15000));

    vlc.SetZoomRegion(1, QRect(0, 0, 80, 240));
    ASSERT_TRUE(vlc.Magnify(0));
    ASSERT_TRUE(vlc.Magnify(1));
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage whole = snapshot(vlc, dir.file("unzoomed.png"));
            return !whole.isNull() && redShare(whole, 0.5, 1.0) < 0.05 && bright(vlc, "unzoomed.png");
        },
        15000));

    vlc.Stop();
    ASSERT_TRUE(vlc.Open(front, QString()));
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(waitPlaying(1));
    EXPECT_TRUE(waitUntil([&] { return vlc.AdjustmentShown() && bright(vlc, "next.png"); }, 15000));

    // A fresh engine, told before its first picture.
    CVlcControl fresh;
    ASSERT_TRUE(fresh.Create(headlessOptions()));
    ASSERT_TRUE(fresh.Open(front, QString()));
    ASSERT_TRUE(fresh.SetBrightness(1.6));
    fresh.SetRate(0.25f);
    ASSERT_TRUE(fresh.Play());
    EXPECT_TRUE(waitUntil([&] { return fresh.AdjustmentShown() && bright(fresh, "fresh.png"); }, 15000));
    // Without a recording the engine takes no adjustment.
    fresh.Stop();
    fresh.Release();
    EXPECT_FALSE(fresh.SetBrightness(1.0));
}

// Set before the first picture of both players, the brightness shows on each from its first picture,
// and on the outputs of the engine a turn makes anew: every output is made with the filter, each
// counted on its own, and the values reach both.
TEST_F(VlcControlTest, BrightnessShowsOnBothOutputsFromTheFirstPicture)
{
    TempDir dir;
    ASSERT_TRUE(vlc.Open(front, rear));
    ASSERT_TRUE(vlc.SetBrightness(1.6));
    vlc.SetRate(0.25f);
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(waitPlaying(1) && waitPlaying(2));
    EXPECT_TRUE(waitUntil([&] { return vlc.AdjustmentShown(); }, 15000));
    // The fixtures' blue and red average about 40 of 255 unadjusted; 1.6 lifts them past 150.
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const QImage first = snapshot(vlc, dir.file(QString("first-%1.png").arg(channel)), channel);
        ASSERT_FALSE(first.isNull());
        EXPECT_GT(brightness(first), 110);
    }
    // A turn makes the engine anew: its outputs show the values from their first picture too.
    vlc.RotateOn(180);
    ASSERT_TRUE(waitPlaying(1) && waitPlaying(2));
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const QImage turned = snapshot(vlc, dir.file(QString("turned-%1.png").arg(channel)), channel);
        ASSERT_FALSE(turned.isNull());
        EXPECT_GT(brightness(turned), 110);
    }
    EXPECT_TRUE(waitUntil([&] { return vlc.AdjustmentShown(); }, 15000));
    // Back to 1.0: both pictures plain again, without their outputs made anew.
    ASSERT_TRUE(vlc.SetBrightness(1.0));
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        EXPECT_TRUE(waitUntil(
            [&] {
                const QImage plain = snapshot(vlc, dir.file(QString("plain-%1.png").arg(channel)), channel);
                return !plain.isNull() && brightness(plain) < 70;
            },
            15000));
    }
}

namespace {

// A picture that tells its moment: a red bar 20 pixels wide moving 17 pixels a second across blue,
// 8 seconds of 160x120.
constexpr double kBarPixelsPerSecond = 17;

QString movingBarAvi()
{
    return ffmpegFixture("moving-bar.avi",
                         {"-f", "lavfi", "-i",
                          "color=c=blue:s=160x120:d=8:r=25[b];color=c=red:s=20x120:d=8:r=25[r];"
                          "[b][r]overlay=x=t*17:y=0",
                          "-c:v", "mjpeg", "-q:v", "3"});
}

void VlcControlTest::playMovingBarOnBoth()
{
    const QString moving = movingBarAvi();
    ASSERT_FALSE(moving.isEmpty());
    ASSERT_TRUE(vlc.Open(moving, moving));
    vlc.SetRate(0.5f);
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(waitPlaying(1) && waitPlaying(2));
}

// The moment of a picture of the moving bar, read from its middle row; mirrored: flipped left to
// right. Negative without a bar.
double barMoment(const QImage& picture, bool mirrored)
{
    const int y = picture.height() / 2;
    for (int k = 0; k < picture.width(); ++k) {
        const int x = mirrored ? picture.width() - 1 - k : k;
        const QColor c = picture.pixelColor(x, y);
        if (c.red() > 150 && c.blue() < 100)
            return k * 160.0 / picture.width() / kBarPixelsPerSecond;
    }
    return -1;
}

}  // namespace

// A flip of a paused recording: the new players stand paused at the same moment, the same picture
// flipped and the same time, before and after a while; Play goes on from there.
TEST_F(VlcControlTest, AFlipWhilePausedKeepsTheMomentAndPlayGoesOnFromIt)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(playMovingBarOnBoth());
    ASSERT_TRUE(vlc.SeekTo(2400));
    qint64 now = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(now) && now >= 2400; }, 15000));
    vlc.Pause();
    ASSERT_TRUE(waitUntil([&] { return vlc.GetMediaState(1) == 4 && vlc.GetMediaState(2) == 4; }, 15000));
    qint64 before = 0;
    ASSERT_TRUE(vlc.GetTime(before));

    vlc.RotateOn(1);
    EXPECT_EQ(vlc.GetMediaState(1), 4);
    EXPECT_EQ(vlc.GetMediaState(2), 4);
    qint64 after = -1;
    EXPECT_TRUE(vlc.GetTime(after));
    EXPECT_EQ(after, before);
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const QImage flipped = snapshot(vlc, dir.file(QString("flipped-%1.png").arg(channel)), channel);
        ASSERT_FALSE(flipped.isNull());
        // A frame of the paused moment, not one of seconds later.
        EXPECT_NEAR(barMoment(flipped, true), before / 1000.0, 0.3);
    }
    // Still there after the pictures were taken.
    EXPECT_EQ(vlc.GetMediaState(1), 4);
    EXPECT_TRUE(vlc.GetTime(after));
    EXPECT_NEAR(double(after), double(before), 100);

    receiver.clear();
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(waitUntil([&] { return !times().isEmpty(); }, 15000));
    // At half speed the first times told are the paused moment's, not seconds past it.
    EXPECT_GE(times().first(), before - 100);
    EXPECT_LT(times().first(), before + 1000);
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(now) && now > before + 300; }, 15000));
    EXPECT_EQ(vlc.GetMediaState(1), 3);
}

// A picture that comes late is dropped, as the engine does by default: none of the engine's options
// keeps late pictures, which would let the outputs run behind the clock the label follows.
TEST(VlcControl, LatePicturesAreDropped)
{
    for (const QString& option : CVlcControl::DefaultOptions())
        EXPECT_FALSE(option.contains("drop-late-frames")) << option.toStdString();
}

// A paused engine asked to draw its picture again (after a box, an adjustment) draws the picture of its
// moment on both outputs and stays paused there; playing, it is not moved.
TEST_F(VlcControlTest, APausedPictureDrawnAgainKeepsTheMomentAndThePause)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(playMovingBarOnBoth());
    // Playing, nothing moves: the time goes on from where it was.
    qint64 now = 0;
    ASSERT_TRUE(vlc.GetTime(now));
    vlc.ShowPausedPicture();
    qint64 later = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(later) && later > now; }, 15000));
    EXPECT_LT(later, now + 2000);
    ASSERT_TRUE(vlc.SeekTo(2400));
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(now) && now >= 2400; }, 15000));
    vlc.Pause();
    ASSERT_TRUE(waitUntil([&] { return vlc.GetMediaState(1) == 4 && vlc.GetMediaState(2) == 4; }, 15000));
    qint64 before = 0;
    ASSERT_TRUE(vlc.GetTime(before));

    // A paused output draws nothing more, so the engine has no picture to save (it saves one as the
    // output draws it, waiting a while); drawn again, a moment after the pause as a box or an
    // adjustment comes, each output saves the picture of the moment.
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        int attempt = 0;
        QString taken;
        const bool drawn = waitUntil(
            [&] {
                QTest::qWait(1100);
                const QString path = dir.file(QString("again-%1-%2.png").arg(channel).arg(++attempt));
                vlc.ShowPausedPicture();
                vlc.TakeSnapshot(path, channel);
                taken = path;
                return QFileInfo(path).size() > 0;
            },
            20000);
        ASSERT_TRUE(drawn);
        EXPECT_NEAR(barMoment(QImage(taken), false), before / 1000.0, 0.3);
    }
    EXPECT_EQ(vlc.GetMediaState(1), 4);
    EXPECT_EQ(vlc.GetMediaState(2), 4);
    qint64 after = -1;
    EXPECT_TRUE(vlc.GetTime(after));
    EXPECT_NEAR(double(after), double(before), 50);
}

TEST_F(VlcControlTest, RotationRecreatesTheEngineAndKeepsTheMoment)
{
    TempDir dir;
    ASSERT_TRUE(vlc.Open(front, rear));
    ASSERT_TRUE(vlc.SetVolume(80));
    ASSERT_TRUE(vlc.SetContrast(1.5));
    ASSERT_TRUE(vlc.Play());
    ASSERT_TRUE(waitPlaying(1));
    vlc.SetRate(0.5f);
    QThread::msleep(400);
    qint64 before = 0;
    vlc.GetTime(before);

    vlc.RotateOn(1);
    EXPECT_EQ(vlc.Rotation(), 1);
    EXPECT_TRUE(vlc.HasChannel(1));
    EXPECT_TRUE(vlc.HasChannel(2));
    ASSERT_TRUE(waitPlaying(1));
    EXPECT_FLOAT_EQ(vlc.Rate(), 0.5f);
    qint64 after = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(after) && after > 0; }));
    EXPECT_GE(after, before - 300);
    vlc.Pause();
    QImage mirrored;
    ASSERT_TRUE(waitUntil(
        [&] {
            mirrored = snapshot(vlc, dir.file("hflip.png"));
            return !mirrored.isNull() && redShare(mirrored, 0.8, 1.0) > 0.9;
        },
        15000))
        << "a horizontal flip puts the red band on the right";
    EXPECT_LT(redShare(mirrored, 0.0, 0.5), 0.05);

    receiver.clear();
    vlc.Pause();
    ASSERT_TRUE(waitUntil([&] { return !times().isEmpty(); }, 15000))
        << "events still arrive after re-creation";
    vlc.RotateOff();
    EXPECT_EQ(vlc.Rotation(), -1);
}

namespace {

// Everything written to stderr (fd 2) while it lives goes to a file instead: the sound library writes
// there directly, past the program's message handler.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(m_file.file("stderr.txt").toLocal8Bit().constData(), O_WRONLY | O_CREAT, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
    }
    QByteArray text() const
    {
        std::fflush(stderr);
        QFile file(m_file.file("stderr.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    TempDir m_file;
    int m_saved = -1;
};

}  // namespace

// A sound output that cannot be opened (as on machines without sound): the engine tried again for
// every block of sound, and the sound library printed each failure. It now plays on without sound,
// says so once, and an engine made again for a rotation stays silent.
TEST(VlcControlSound, WithoutASoundOutputItPlaysSilentlyAndSaysSoOnce)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    StderrCapture err;
    CVlcControl vlc;
    // Only an ALSA device that does not exist, with no other output to fall back on.
    ASSERT_TRUE(vlc.Create(CVlcControl::DefaultOptions() + QStringList{"--vout=dummy", "--aout=alsa,none",
                                                                       "--alsa-audio-device=kcv-no-device"}));
    ASSERT_TRUE(vlc.Open(mediaFixtures().frontMp4, mediaFixtures().rearAvi));
    ASSERT_TRUE(vlc.Play());
    const QByteArray said = "No sound output could be opened";
    ASSERT_TRUE(waitUntil([&] { return err.text().contains(said); })) << err.text().toStdString();
    const auto playOn = [&](qint64 ms) {
        qint64 start = -1, now = -1;
        return waitUntil([&] {
            vlc.GetTime(now);
            if (start < 0)
                start = now;
            return start >= 0 && now >= start + ms;
        });
    };
    // Tries already under way when the players were switched end first.
    ASSERT_TRUE(playOn(500));
    const qsizetype settled = err.text().size();
    ASSERT_TRUE(playOn(1500)) << "the recording should play on without sound";
    const QByteArray failure = "kcv-no-device";
    EXPECT_FALSE(err.text().mid(settled).contains(failure)) << err.text().mid(settled).toStdString();

    vlc.RotateOn(90);
    ASSERT_TRUE(playOn(1000));
    const QByteArray all = err.text();
    EXPECT_FALSE(all.mid(settled).contains(failure)) << all.mid(settled).toStdString();
    EXPECT_EQ(all.count(said), 1) << all.toStdString();
    vlc.Release();
}
