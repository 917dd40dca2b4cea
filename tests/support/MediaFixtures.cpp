/*
 * Builds the three ffmpeg recordings once per process. make asks ffmpegFixture for each recording
 * made from lavfi test sources, and mediaFixtures keeps the result in a function-local static that
 * later calls reuse. ok is true only when all three paths are non-empty.
 */
#include "support/MediaFixtures.h"

#include "support/TelemetryFixtures.h"

namespace kcvtest {

namespace {

MediaFixtures make()
{
    MediaFixtures f;
    // Placeholders map as w to %1, h to %2, w/4 to %3 and seconds to %4, so 320x240 gives a blue
    // frame with an 80-pixel red band on the left, at 25 frames a second.
    const auto picture = [](int w, int h, int seconds = 8) {
        return QString("color=c=blue:s=%1x%2:d=%4:r=25,drawbox=x=0:y=0:w=%3:h=%2:color=red:t=fill")
            .arg(w)
            .arg(h)
            .arg(w / 4)
            .arg(seconds);
    };
    f.frontMp4 = ffmpegFixture(
        "front.mp4", {"-f", "lavfi", "-i", picture(320, 240), "-f", "lavfi", "-i", "sine=f=440:d=8", "-c:v",
                      "libx264", "-pix_fmt", "yuv420p", "-g", "5", "-c:a", "aac", "-shortest"});
    f.rearAvi = ffmpegFixture(
        "rear.avi", {"-f", "lavfi", "-i", picture(160, 120), "-f", "lavfi", "-i", "sine=f=660:d=8", "-c:v",
                     "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", "-shortest"});
    f.shortAvi = ffmpegFixture(
        "short.avi", {"-f", "lavfi", "-i", picture(160, 120, 2), "-f", "lavfi", "-i", "sine=f=660:d=2",
                      "-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", "-shortest"});
    f.ok = !f.frontMp4.isEmpty() && !f.rearAvi.isEmpty() && !f.shortAvi.isEmpty();
    return f;
}

}  // namespace

const MediaFixtures& mediaFixtures()
{
    static const MediaFixtures fixtures = make();
    return fixtures;
}

}  // namespace kcvtest
