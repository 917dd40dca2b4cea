#include "recordings/FrameTime.h"

#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// A duration in lowest terms, for comparing with what ffprobe says.
QString reduced(FrameDuration d)
{
    const qint64 g = std::gcd(d.num, d.den);
    return g ? QString("%1/%2").arg(d.num / g).arg(d.den / g) : QString("0/0");
}

}  // namespace

// The frame shown for a moment is the first at or after it, in whole milliseconds rounded up, so that
// its second is the second of the frame: 3,999 ms of 25 frames a second show the frame of 4 s, and
// so does 3,967 ms at 30 (frame 120), while 3,966 ms shows frame 119 of 3,966.7 ms.
TEST(FrameTime, TheFrameAtOrAfterAMoment)
{
    const struct {
        FrameDuration duration;
        qint64 ms;
        qint64 frame;
    } cases[] = {
        {{1, 25}, 3999, 4000},
        {{1, 25}, 3960, 3960},
        {{1, 25}, 3961, 4000},
        {{1, 25}, 0, 0},
        {{1, 25}, 1, 40},
        {{1, 30}, 3999, 4000},
        {{1, 30}, 3967, 4000},
        {{1, 30}, 3966, 3967},
        {{1001, 30000}, 4000, 4004},
        {{1001, 30000}, 3971, 4004},
        {{1001, 30000}, 3970, 3971},
        // Unknown rate, or no moment: the moment itself.
        {{0, 1}, 3999, 3999},
        {{1, 25}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1/%2 at %3").arg(c.duration.num).arg(c.duration.den).arg(c.ms).toStdString());
        EXPECT_EQ(frameAtOrAfter(c.ms, c.duration), c.frame);
    }
}

// The last frame of a recording starts before its end, at a whole frame: a seek to its start rounded
// down shows it (frame 239 of 8 s at 30 frames a second starts at 7,966.7 ms). Without a rate, the
// last millisecond.
TEST(FrameTime, TheLastFrameStartsBeforeTheEnd)
{
    const struct {
        FrameDuration duration;
        qint64 length;
        qint64 start;
    } cases[] = {
        {{1, 25}, 8000, 7960},
        {{1, 25}, 7999, 7960},
        {{1, 25}, 8001, 8000},
        {{1, 30}, 8000, 7966},
        {{1, 30}, 8020, 8000},
        {{1001, 30000}, 8008, 7974},
        {{1, 25}, 40, 0},
        {{1, 25}, 1, 0},
        {{0, 1}, 8000, 7999},
        {{1, 25}, 0, 0},
        {{1, 30}, 3600000, 3599966},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QString("%1/%2 of %3").arg(c.duration.num).arg(c.duration.den).arg(c.length).toStdString());
        const qint64 start = lastFrameStart(c.length, c.duration);
        EXPECT_EQ(start, c.start);
        // A seek there shows a frame before the end; a millisecond later, none.
        if (c.duration.num && c.length > 0) {
            EXPECT_LT(frameAtOrAfter(start, c.duration), c.length);
            EXPECT_GE(frameAtOrAfter(start + 1, c.duration), c.length);
        }
    }
}

// The frame duration read from a recording is the one ffprobe reads from it, for AVI and MP4 at
// whole and fractional rates; a file that is neither says none.
TEST(FrameTime, TheRecordingsFrameRateIsTheOneFfprobeReads)
{
    kcvtest::TempDir dir;
    const struct {
        const char* name;
        const char* rate;
        QStringList codec;
    } cases[] = {
        {"a.avi", "25", {"-c:v", "mjpeg"}},
        {"b.avi", "15", {"-c:v", "mjpeg"}},
        {"c.mp4", "30", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        {"d.mp4", "30000/1001", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        // The movie box at the file's start, as a camera may write it.
        {"e.mp4", "24", {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-movflags", "+faststart"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(c.name);
        const QString source = QString("testsrc=size=160x120:rate=%1:duration=1").arg(c.rate);
        ASSERT_EQ(kcvtest::runTool("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", source} +
                                                 c.codec + QStringList{path}),
                  0);
        QString probed;
        ASSERT_EQ(kcvtest::runTool("ffprobe",
                                   {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=r_frame_rate", "-of", "csv=p=0", path},
                                   &probed),
                  0);
        // ffprobe gives frames a second; the duration is its inverse.
        const QStringList rate = probed.trimmed().split('/');
        ASSERT_EQ(rate.size(), 2);
        const FrameDuration duration = videoFrameDuration(path);
        EXPECT_EQ(reduced(duration), reduced({rate[1].toLongLong(), rate[0].toLongLong()}));
    }
    EXPECT_EQ(videoFrameDuration(dir.write("text.avi", "not a recording")).num, 0);
    EXPECT_EQ(videoFrameDuration(dir.file("missing.mp4")).num, 0);
}
