// KML documents read by independent tools: xmllint checks the XML, gpsbabel reads the markers and
// the track.

#include "RepairHarness.h"
#include "common/ProgramState.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <cmath>

using namespace kcvtest;

namespace {

// exitCode stays -1 where the tool did not finish normally, so any check against 0 then fails.
struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    // A tool that takes longer than 30 s or crashes gives the default ToolRun; standard error is
    // not read.
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

QByteArray avi(const QList<GpsSample>& gps)
{
    // One zeroed sensor record and the given GPS records, in an AVI trailer.
    return aviWithTrailer(sensGpsBlocks(sensorRecord(SensorSample{}), records(gps, gpsRecord)));
}

}  // namespace

TEST(KmlOracle, XmllintAndGpsbabelReadTheDocument)
{
    TempDir dir;
    // Three recordings: no position, two positions and a skipped one, one position.
    const QString a = dir.write("a.avi", avi({GpsSample{0, 1, 0, 11150000, 0}}));
    const QString b =
        dir.write("b.avi", avi({GpsSample{0, 1, 48300000, 11150000, 0}, GpsSample{0, 1, 48310000, 0, 0},
                                GpsSample{0, 1, 48310000, 11160000, 0}}));
    const QString c = dir.write("c.avi", avi({GpsSample{0, 1, 48320000, 11170000, 0}}));
    const QString kml = dir.file("track.kml");
    CTelemetryModel model;
    int started = 0;
    g_ModelCode = 201;
    const QStringList sources{a, b, c};
    // One document across three calls, index k + 1 of 3, with started carried between them; FALSE
    // makes each call write rather than probe.
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(model.ExportKml(started, sources[k], kml, 201, k + 1, 3, FALSE, 0), TRUE);

    const ToolRun lint = run("xmllint", {"--noout", kml});
    EXPECT_EQ(lint.exitCode, 0);

    // Without -t, gpsbabel lists the Start Point and End Point placemarks: the start is b's first
    // record, 48.5 and 11.25, and the end is c's, 48 + 32/60 = 48.533333 and 11 + 17/60 =
    // 11.283333.
    const ToolRun points = run("gpsbabel", {"-i", "kml", "-f", kml, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(points.exitCode, 0);
    const QStringList pointLines = points.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(pointLines.size(), 3) << points.out.toStdString();  // header, Start Point, End Point
    EXPECT_TRUE(pointLines[1].contains("48.500000") && pointLines[1].contains("11.250000") &&
                pointLines[1].contains("Start Point"))
        << pointLines[1].toStdString();
    EXPECT_TRUE(pointLines[2].contains("48.533333") && pointLines[2].contains("11.283333") &&
                pointLines[2].contains("End Point"))
        << pointLines[2].toStdString();

    // With -t it lists the track: b's first and third records and c's record. b's second record,
    // with longitude 0, and a's record, with latitude 0, give no point; 48 + 31/60 reads
    // 48.516667.
    const ToolRun track = run("gpsbabel", {"-t", "-i", "kml", "-f", kml, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(track.exitCode, 0);
    const QStringList trackLines = track.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(trackLines.size(), 4) << track.out.toStdString();
    EXPECT_TRUE(trackLines[1].contains("48.500000") && trackLines[1].contains("11.250000"));
    EXPECT_TRUE(trackLines[2].contains("48.516667") && trackLines[2].contains("11.266667"));
    EXPECT_TRUE(trackLines[3].contains("48.533333") && trackLines[3].contains("11.283333"));
}

TEST(KmlOracle, DocumentWithoutPositionsStaysWellFormed)
{
    TempDir dir;
    const QString broken = dir.write("a.avi", "not a recording");
    const QString kml = dir.file("empty.kml");
    CTelemetryModel model;
    int started = 0;
    // An unreadable only recording makes ExportKml return FALSE, yet the document it leaves is one
    // both tools accept.
    EXPECT_EQ(model.ExportKml(started, broken, kml, 201, 1, 1, FALSE, 0), FALSE);
    EXPECT_EQ(run("xmllint", {"--noout", kml}).exitCode, 0);
    EXPECT_EQ(run("gpsbabel", {"-i", "kml", "-f", kml, "-o", "unicsv", "-F", "-"}).exitCode, 0);
}

// A recording whose trailer the camera cut inside its GPS records, before and after the repair, and
// as an earlier repair left it with a JUNK pad behind the cut block: the whole records are loaded and
// exported, and nothing read from beyond them becomes a position.
TEST(KmlOracle, ACutTrailerGivesNoPositionOffTheGlobe)
{
    QList<GpsSample> gps;
    for (int k = 0; k < 5; ++k)
        gps.append(GpsSample{0, 1, 3730000 + 1000 * k, 12715000 + 1000 * k, 40});
    const QByteArray blocks = sensGpsBlocks(records(sensorSeries(6), sensorRecord), records(gps, gpsRecord));
    // Dropping the last 7 bytes cuts into the fifth GPS record and leaves four whole ones.
    const QByteArray cut = blocks.left(blocks.size() - 7);
    const QByteArray riff = aviWithTrailer({});
    QByteArray riffLost = riff;
    // Zeroing the RIFF size, bytes 4 to 7, gives the repair a file to rebuild; its output must
    // still end with the cut trailer unchanged.
    riffLost.replace(4, 4, QByteArray(4, '\0'));
    // A JUNK chunk whose little-endian size is 100, followed by 100 zero bytes.
    QByteArray pad = "JUNK" + QByteArray(4, '\0');
    pad[4] = char(100);
    pad += QByteArray(100, '\0');

    TempDir dir;
    const QString repaired = dir.file("rec_repaired.avi");
    const RepairOutcome repair = runRepair(dir.write("rec_damaged.avi", riffLost + cut), repaired);
    ASSERT_TRUE(repair.result);
    EXPECT_TRUE(repair.output.endsWith(cut));
    const struct {
        const char* name;
        QString path;
    } files[] = {
        {"as the camera cut it", dir.write("rec_cut.avi", riff + cut)},
        {"repaired", repaired},
        {"padded by an earlier repair", dir.write("rec_padded.avi", riff + cut + pad)},
    };
    g_ModelCode = 201;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        CTelemetryModel model;
        ASSERT_EQ(model.LoadTelemetry(f.path, 201, 0, "20150101_120000"), TRUE);
        EXPECT_EQ(g_SensorSampleCount, 6);
        // At least four GPS records load and the first four equal those written; nothing past them
        // may reach the document.
        ASSERT_GE(model.m_gpsCount, 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(model.m_gpsSamples[size_t(k)], gps[k]);

        const QString kml = dir.file(QString(f.name) + ".kml");
        int started = 0;
        ASSERT_EQ(model.ExportKml(started, f.path, kml, 201, 1, 1, FALSE, 0), TRUE);
        EXPECT_EQ(run("xmllint", {"--noout", kml}).exitCode, 0);
        QProcess babel;
        // Standard error is merged into the output, so gpsbabel's warnings about invalid
        // coordinates are checked as well.
        babel.setProcessChannelMode(QProcess::MergedChannels);
        babel.start("gpsbabel", {"-t", "-i", "kml", "-f", kml, "-o", "unicsv", "-F", "-"});
        ASSERT_TRUE(babel.waitForFinished(30000));
        EXPECT_EQ(babel.exitCode(), 0);
        const QString out = QString::fromUtf8(babel.readAll());
        EXPECT_FALSE(out.contains("Invalid", Qt::CaseInsensitive)) << out.toStdString();
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1 + 4) << out.toStdString();  // the header and the four whole records
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.split(',');
            ASSERT_GE(fields.size(), 3) << line.toStdString();
            // Any point read from bytes past the whole records would show as a latitude beyond 90
            // or a longitude beyond 180.
            EXPECT_LE(std::abs(fields[1].toDouble()), 90.0) << line.toStdString();
            EXPECT_LE(std::abs(fields[2].toDouble()), 180.0) << line.toStdString();
        }
    }
}
