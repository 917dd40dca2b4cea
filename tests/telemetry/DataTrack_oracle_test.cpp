// The data-track reader against ffmpeg: a real recording with a text track, rebuilt as the devices
// lay it out, read by the loader and by ffprobe and ffmpeg alike.

#include "common/ProgramState.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

using namespace kcvtest;

namespace {

// Runs the program and returns its standard output as UTF-8, or an empty string if it runs longer
// than 60 seconds, crashes or exits nonzero; a missing ffprobe or ffmpeg therefore shows up as
// empty output, which the assertions below reject.
QString output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Cue text for sample k, with its fields shifted by k so that every cue differs: for k = 2 the
// loader must read sensor values 20, -37 and 1010 with flag 0 and a latitude of 48320000, as the
// loop at the end expects.
QByteArray textOf(int k)
{
    return paddedSampleText(sampleText(k % 2, k * 10, -35 - k, 1010, 1, "12.5",
                                       QByteArray::number(4830 + k) + ".0000", "01115.0000", 40 + k));
}

}  // namespace

TEST(DataTrackOracle, LoaderAndFfmpegReadTheSameSamples)
{
    const int n = 3;
    TempDir dir;
    QList<QByteArray> texts;
    for (int k = 0; k < n; ++k)
        texts << textOf(k);
    const QString srtPath = dir.write("t.srt", subtitleCues(texts));
    const QString mov = ffmpegFixture("datatrack-padded-text.mov",
                                      {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3", "-i",
                                       srtPath, "-c:s", "mov_text", "-f", "mov"});
    ASSERT_FALSE(mov.isEmpty());
    // The file is named with the same timestamp that LoadTelemetry is given below.
    const QString path = dir.write("20150101_120000.MP4", injectDataTrack(readAll(mov)));

    const QStringList packets =
        output("ffprobe", {"-v", "error", "-select_streams", "s", "-count_packets", "-show_entries",
                           "stream=nb_read_packets", "-of", "csv=p=0", path})
            .split('\n', Qt::SkipEmptyParts);
    // ffprobe prints one line per subtitle stream, so exactly one line means one text track; its
    // packet count is the sample count the loader must match.
    ASSERT_EQ(packets.size(), 1);
    const QString subtitles =
        output("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-map", "0:s", "-f", "srt", "-"});
    for (int k = 0; k < n; ++k)
        EXPECT_TRUE(subtitles.contains(QString::fromLatin1(textOf(k)).trimmed())) << k;

    for (int code : {304, 305}) {
        SCOPED_TRACE(code);
        CTelemetryModel model;
        model.LoadTelemetry(path, code, 1, "20150101_120000");
        ASSERT_EQ(model.m_loaded, 1);
        EXPECT_EQ(g_SensorSampleCount, packets[0].toInt());
        // The size comes from the testsrc input, 64x48.
        EXPECT_EQ(g_DataTrackVideoWidth, 64);
        EXPECT_EQ(g_DataTrackVideoHeight, 48);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(model.m_sensorSamples[size_t(k)], (SensorSample{0, k * 10, -35 - k, 1010, k % 2}));
            EXPECT_EQ(model.m_gpsSamplesExt[size_t(k)],
                      (GpsSampleExt{0, 1, (4830 + k) * 10000, 11150000, quint32(40 + k), 12}));
        }
    }
}
