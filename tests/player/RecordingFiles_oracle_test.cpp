// The files the recording commands write, read back by outside tools.

#include "player/commands/GpsExportWriter.h"
#include "recordings/GpsTrackExport.h"
#include "recordings/RecordingCopyJobs.h"

#include "TrackFixtures.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>

using kcvtest::TempDir;

namespace {

// Holds what run gives back; a tool that never finished in time keeps the code of -1, so any check
// that expects 0 fails.
struct Output {
    int code = -1;
    QString text;
};

// Starts the tool and waits up to 30 seconds; merged channels put its errors into the same text
// that failure messages print.
Output run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

}  // namespace

TEST(RecordingFilesOracle, ExportedTrackReadsBackInXmllintAndGpsbabel)
{
    TempDir dir;
    // The first recording's points are all zero and add nothing to the expected track, which holds
    // only the two points of b and the one of c.
    const QString a = dir.write("rec_20240302_140500.avi", kcvtest::aviWithTrack({{0, 0}, {0, 0}}));
    const QString b = dir.write("rec_20240302_140600.avi",
                                kcvtest::aviWithTrack({{48300000, 11150000}, {48310000, 11160000}}));
    const QString c = dir.write("rec_20240302_140700.avi", kcvtest::aviWithTrack({{48320000, 11170000}}));
    const QString kml = dir.file("save/OrviaBlack GPS Data.kml");
    QDir().mkpath(dir.file("save"));
    CTelemetryModel model;
    ASSERT_EQ(exportGpsTrack({{a, 0}, {b, 0}, {c, 0}}, kml, kmlWriterFor(model, 201)),
              GpsExportOutcome::Saved);

    // With --noout xmllint prints only parse errors, so its text explains a non-zero code.
    const Output lint = run("xmllint", {"--noout", kml});
    EXPECT_EQ(lint.code, 0) << lint.text.toStdString();
    // "-F -" sends the GPX to standard output, where run collects it.
    const Output gpx = run("gpsbabel", {"-i", "kml", "-f", kml, "-o", "gpx", "-F", "-"});
    ASSERT_EQ(gpx.code, 0) << gpx.text.toStdString();
    QStringList points;
    const QRegularExpression trackPoint(QStringLiteral("<trkpt lat=\"([0-9.]+)\" lon=\"([0-9.]+)\""));
    for (auto it = trackPoint.globalMatch(gpx.text); it.hasNext();) {
        const auto m = it.next();
        // Each coordinate is rounded to six decimals, so the comparison does not depend on how
        // many digits gpsbabel writes.
        points << QString::number(m.captured(1).toDouble(), 'f', 6) + "," +
                      QString::number(m.captured(2).toDouble(), 'f', 6);
    }
    EXPECT_EQ(points, (QStringList{"48.500000,11.250000", "48.516667,11.266667", "48.533333,11.283333"}))
        << gpx.text.toStdString();
}

TEST(RecordingFilesOracle, CopiesAreIdenticalForCmp)
{
    TempDir dir;
    // 9 << 20 is 9437184 bytes, a multiple of four, so filling size / 4 words covers the whole
    // buffer; the fixed seed gives the same bytes on every run.
    QByteArray bytes(9 << 20, Qt::Uninitialized);  // larger than one read of the copy
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    const QString source = dir.write("card/rec0_20240302_140500.avi", bytes);
    const QString target = dir.file("save/20240302_1405/rec0_20240302_140500.avi");
    ASSERT_EQ(copyPairKeepingTarget({source, target}), PairCopyResult::Copied);
    // cmp exits with 0 only when both files match byte for byte.
    const Output same = run("cmp", {source, target});
    EXPECT_EQ(same.code, 0) << same.text.toStdString();
}
