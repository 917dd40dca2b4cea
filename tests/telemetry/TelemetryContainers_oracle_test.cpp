// Telemetry injected into real AVI and MP4 recordings made by ffmpeg: ffprobe still reads the same
// streams and frames, and the loaders read back exactly what was injected.

#include "common/ProgramState.h"
#include "support/SeriesCompare.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

using namespace kcvtest;

namespace {

// One second of a 64x48 test pattern at 10 fps with a 440 Hz tone. -shortest ends the output with
// the shorter stream.
const QStringList kVideoInput = {"-f",       "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1",
                                 "-f",       "lavfi", "-i", "sine=frequency=440:duration=1",
                                 "-shortest"};

// Writes the injected file and checks that ffprobe sees the original's streams and frame counts.
QString writeChecked(const TempDir& dir, const QString& name, const QString& original,
                     const QByteArray& injected)
{
    const QString path = dir.write(name, injected);
    const QString before = ffprobeStreams(original);
    // An empty probe of the original would make the next comparison pass without checking
    // anything.
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(ffprobeStreams(path), before);
    return path;
}

}  // namespace

// Each case pairs a codec with a device code. Code 302 is written and read with extended GPS
// records, and 201 with the plain ones.
TEST(TelemetryContainers, AviTrailers)
{
    struct Case {
        const char* name;
        QStringList codecs;
        int code;
    };
    const Case cases[] = {
        {"mjpeg.avi", {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}, 201},
        {"h264.avi", {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "pcm_s16le"}, 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = ffmpegFixture(c.name, kVideoInput + c.codecs);
        ASSERT_FALSE(original.isEmpty());
        const QByteArray gps =
            c.code == 302 ? records(gpsExtSeries(7), gpsExtRecord) : records(gpsSeries(7), gpsRecord);
        const QByteArray blocks = sensGpsBlocks(records(sensorSeries(40), sensorRecord), gps);
        TempDir dir;
        // The date-time stamp in the file name is the same string passed to LoadTelemetry below.
        const QString path = writeChecked(dir, "rec_20150101_120000.avi", original,
                                          injectAviTrailer(readAll(original), blocks));

        CTelemetryModel model;
        ASSERT_EQ(model.LoadTelemetry(path, c.code, 0, "20150101_120000"), TRUE);
        // Only the first g_SensorSampleCount samples are compared, since the loader's buffers can
        // be longer than the count.
        EXPECT_EQ(firstOf(model.m_sensorSamples, g_SensorSampleCount), asVector(sensorSeries(40)));
        if (c.code == 302) {
            // Under code 302 the GPS series lands in m_gpsSamplesExt and not in m_gpsSamples.
            EXPECT_EQ(firstOf(model.m_gpsSamplesExt, model.m_gpsCount), asVector(gpsExtSeries(7)));
        } else {
            EXPECT_EQ(firstOf(model.m_gpsSamples, model.m_gpsCount), asVector(gpsSeries(7)));
        }
    }
}

// Two injections into the same original: first udta GPSI and SENS boxes read as code 102, then a
// finf block of 25 records read as code 303 by the same model.
TEST(TelemetryContainers, Mp4UdtaAndFinf)
{
    const QString original = ffmpegFixture(
        "h264-aac.mp4", kVideoInput + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
    ASSERT_FALSE(original.isEmpty());
    const QByteArray mp4 = readAll(original);
    TempDir dir;

    const QByteArray sensors =
        records(floatSensorSeries(30), [](const FloatSensorSample& s) { return floatSensorRecord(s); });
    const QString udta =
        writeChecked(dir, "udta.mp4", original,
                     injectUdta(mp4, box("GPSI", records(gpsSeries(30), gpsRecord)) + box("SENS", sensors)));
    CTelemetryModel model;
    ASSERT_EQ(model.LoadMp4Udta(udta, 102), TRUE);
    EXPECT_EQ(firstOf(model.m_floatSamples, g_SensorSampleCount), asVector(floatSensorSeries(30)));
    EXPECT_EQ(firstOf(model.m_gpsSamples, model.m_gpsCount), asVector(gpsSeries(30)));
    // The udta load sets the global GPS flag because a GPSI box was present.
    EXPECT_EQ(g_GpsPresent, 1);

    const QByteArray telemetry = finfTelemetry(records(finfSensorSeries(25), finfSensorRecord),
                                               records(finfGpsSeries(25), finfGpsRecord));
    const QString finf = writeChecked(dir, "finf.mp4", original, injectFinf(mp4, telemetry, 25));
    // Reusing the model checks that a finf load works after a udta load on the same object.
    ASSERT_EQ(model.LoadMp4Finf(finf, 303), TRUE);
    EXPECT_EQ(firstOf(model.m_finfSamples, g_SensorSampleCount), asVector(finfSensorSeries(25)));
    EXPECT_EQ(firstOf(model.m_finfGpsSamples, model.m_gpsCount), asVector(finfGpsSeries(25)));
}
