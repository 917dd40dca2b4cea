/*
 * Tests exportGpsTrack with a writer callback standing in for the KML writer. The export probes
 * sources in order until one has GPS data. It then writes every source, one call each, into one
 * document and reports Saved, NoGpsData or WriteFailed. FakeWriter logs each call, so the tests
 * can check probe order, index and total, and the final text. The failure tests check that a
 * failed write, flush or rename leaves the older document and no other file.
 */
#include "recordings/GpsTrackExport.h"

#include "platform/AtomicFile.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>

using kcvtest::readAll;
using kcvtest::TempDir;

namespace {

// A writer that logs its calls, answers the probe for the sources in withGps and writes a document
// that its last call closes.
struct FakeWriter {
    // Sources whose probe answers TRUE and whose write sets started to 1.
    QStringList withGps;
    // One line per call: probe or write, the source, index/total and the ext argument.
    QStringList log;

    KmlWriter writer()
    {
        return [this](int& started, const QString& source, const QString& doc, int index, int total,
                      BOOL probeOnly, int ext) {
            log << QString("%1 %2 %3/%4 ext%5")
                       .arg(probeOnly ? "probe" : "write", source)
                       .arg(index)
                       .arg(total)
                       .arg(ext);
            if (probeOnly)
                return withGps.contains(source) ? TRUE : FALSE;
            QFile f(doc);
            // The first call truncates and later calls append, so one export builds the document
            // one source at a time.
            if (!f.open(index == 1 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append))
                return FALSE;
            if (withGps.contains(source))
                started = 1;
            // The closing tag follows only the last source, where index equals total.
            f.write(source.toLatin1() + "\r\n" + (index == total ? "</kml>\r\n" : ""));
            return TRUE;
        };
    }
};

}  // namespace

TEST(GpsTrackExport, ProbeStopsAtTheFirstTrackAndTheExportTakesThemAll)
{
    TempDir dir;
    const QString kml = dir.file("OrviaBlack GPS Data.kml");
    FakeWriter fake;
    fake.withGps = {"b", "c"};
    // b is the first source with GPS, so probing stops there. The second value of each pair
    // reaches the writer as ext, as the probe of b with ext1 shows.
    EXPECT_EQ(exportGpsTrack({{"a", 0}, {"b", 1}, {"c", 2}}, kml, fake.writer()), GpsExportOutcome::Saved);
    ASSERT_EQ(fake.log.size(), 5);
    EXPECT_EQ(fake.log.mid(0, 2), (QStringList{"probe a 1/3 ext0", "probe b 2/3 ext1"}));
    // Then every source, a included though it has no GPS, is written in order as k+1 of 3.
    // startsWith leaves ext unchecked here.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(fake.log[2 + k].startsWith(QString("write %1 %2/3").arg(QChar(u"abc"[k])).arg(k + 1)));
    EXPECT_EQ(readAll(kml), "a\r\nb\r\nc\r\n</kml>\r\n");
    // Hidden files are listed too, so any temporary file left beside the KML would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"OrviaBlack GPS Data.kml"});
    EXPECT_EQ(QFile(kml).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);

    fake.log.clear();
    fake.withGps.clear();
    // With no source having GPS there is a single probe and no write.
    EXPECT_EQ(exportGpsTrack({{"a", 0}}, kml, fake.writer()), GpsExportOutcome::NoGpsData);
    EXPECT_EQ(fake.log, QStringList{"probe a 1/1 ext0"});
    EXPECT_EQ(exportGpsTrack({}, kml, fake.writer()), GpsExportOutcome::NoGpsData);
    // Neither NoGpsData export touched the document saved earlier.
    EXPECT_EQ(readAll(kml), "a\r\nb\r\nc\r\n</kml>\r\n");
}

TEST(GpsTrackExport, AFailedWriteIsReportedAndKeepsTheOlderDocument)
{
    TempDir dir;
    FakeWriter fake;
    fake.withGps = {"a"};
    // The save folder's place is taken by a file.
    dir.write("save", "");
    EXPECT_EQ(exportGpsTrack({{"a", 0}}, dir.file("save/OrviaBlack GPS Data.kml"), fake.writer()),
              GpsExportOutcome::WriteFailed);

    // A writer that cannot finish the document.
    const QString kml = dir.write("out.kml", "older");
    // Probing succeeds, but the write leaves a cut document and reports failure.
    const KmlWriter cut = [](int&, const QString&, const QString& doc, int, int, BOOL probeOnly, int) {
        if (probeOnly)
            return TRUE;
        QFile f(doc);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("<kml>");
        return FALSE;
    };
    EXPECT_EQ(exportGpsTrack({{"a", 0}}, kml, cut), GpsExportOutcome::WriteFailed);
    // The writer truncated its doc, yet out.kml keeps its old text, so the path given to the
    // writer is not the KML itself.
    EXPECT_EQ(readAll(kml), "older");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"out.kml", "save"}));
}

// The document's flush and rename fail in turn: the older document stays and nothing is left beside it.
TEST(GpsTrackExport, AFailedFlushOrRenameKeepsTheOlderDocument)
{
    using Step = AtomicFileFaults::Step;
    for (const Step step : {Step::Flush, Step::Rename}) {
        SCOPED_TRACE(int(step));
        TempDir dir;
        const QString kml = dir.write("OrviaBlack GPS Data.kml", "older");
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(dir.path());
        FakeWriter fake;
        fake.withGps = {"a"};
        AtomicFileFaults::clear();
        // Fail the first flush or rename with ENOSPC. Clearing before and after keeps the fault
        // out of other calls and tests.
        AtomicFileFaults::failAt(step, 1, ENOSPC);
        EXPECT_EQ(exportGpsTrack({{"a", 0}}, kml, fake.writer()), GpsExportOutcome::WriteFailed);
        AtomicFileFaults::clear();
        // An empty difference means the older KML is intact and nothing was left beside it.
        EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(dir.path())), QString());
    }
}
