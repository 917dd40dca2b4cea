// The built player run by its test driver on cards and save folders that go wrong under it: a card
// that is full while a recording is repaired, a save folder too small for a picture, recordings
// removed after the list was read and a folder named like a recording. Each run must end with a true
// message and leave the user's files as they were. Small file systems are tmpfs mounts (the tests run
// as root); where none can be mounted those runs are skipped.

#include "PlayerProgram.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

using kcvtest::TempDir;

int run(const QString& program, const QStringList& args, QString* text = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return -1;
    if (text)
        *text = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A small tmpfs at folder for the test's life.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted =
            run("mount", {"-t", "tmpfs", "-o", QString("size=%1").arg(bytes), "kcv-e2e", folder}) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            run("umount", {m_folder});
    }
    bool mounted() const { return m_mounted; }
    // Fills the disk to its last byte.
    void fill() const
    {
        QFile filler(m_folder + "/filler.bin");
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

// A new user's home with the update server pointed at a closed port; the program's driver log.
struct ProgramRun {
    TempDir home;
    QString log() const { return home.file("driver.log"); }
    QString desktop() const { return home.file("home/Desktop"); }

    // Runs the player on script; poll sees the log while it runs. False when it did not end in time
    // or ended with a failure.
    bool start(const QStringList& script, const std::function<void(const QString&)>& poll = {})
    {
        kcvtest::PlayerProgramRun how;
        how.poll = poll;
        const kcvtest::PlayerProgramEnd end = kcvtest::runPlayerProgram(home, script, log(), how);
        return end.ended && end.code == 0;
    }
    QStringList messages() const
    {
        QStringList lines = QString::fromUtf8(kcvtest::readAll(log())).split('\n', Qt::SkipEmptyParts);
        return lines.filter(QRegularExpression("^message "));
    }
    QString logText() const { return QString::fromUtf8(kcvtest::readAll(log())); }
};

QString makeCard(const QString& folder, const QString& model)
{
    QString text;
    const int code = run(KCV_CARDGEN, {"card", model, folder}, &text);
    EXPECT_EQ(code, 0) << text.toStdString();
    return code == 0 ? folder : QString();
}

QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The card is exactly full when its damaged recording is repaired: the repair goes to the desktop, the
// repaired file cannot come back onto the card, and the damaged one is put back whole.
TEST(PlayerFaultsE2e, AFullCardKeepsTheRecordingBeingRepaired)
{
    TempDir work;
    const QString made = makeCard(work.file("made"), "avi1");
    ASSERT_FALSE(made.isEmpty());
    const QString card = work.file("card");
    SmallDisk disk(card, 16 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // Every recording loses its index and RIFF size, cut at a page boundary so that no slack of its
    // last page could hold the new index.
    for (const QString& name : filesBelow(made)) {
        QByteArray bytes = kcvtest::readAll(made + "/" + name);
        if (name.endsWith(".avi")) {
            const qsizetype idx1 = bytes.lastIndexOf("idx1");
            ASSERT_GT(idx1, 0) << name.toStdString();
            bytes.truncate((idx1 * 8 / 10) / 4096 * 4096);
            bytes.replace(4, 4, QByteArray(4, '\0'));
        }
        QDir().mkpath(QFileInfo(card + "/" + name).absolutePath());
        ASSERT_TRUE(kcvtest::writeAll(card + "/" + name, bytes));
    }
    disk.fill();
    const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card);

    ProgramRun program;
    ASSERT_TRUE(program.start({"open " + card, "wait 3000", "close"})) << program.logText().toStdString();
    const QStringList said = program.messages();
    SCOPED_TRACE(program.logText().toStdString());
    ASSERT_FALSE(said.filter("has been damaged").isEmpty());
    // The box names the cause: the card has no room for the repaired file.
    EXPECT_EQ(
        said.filter(
                "could not be repaired: the card has no room left for the repaired file. Nothing was moved")
            .size(),
        1);
    EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card)), QString());
    EXPECT_TRUE(filesBelow(program.desktop()).filter(QRegularExpression("_fix|_Original")).isEmpty())
        << filesBelow(program.desktop()).join(' ').toStdString();
}

// Recordings whose RIFF size was never written hide their telemetry trailer from the player; the one
// that plays first is repaired on the driver's yes and plays with its graph at once.
TEST(PlayerFaultsE2e, ARepairedRecordingPlaysWithItsTelemetry)
{
    TempDir work;
    const QString card = makeCard(work.file("card"), "avi1");
    ASSERT_FALSE(card.isEmpty());
    for (const QString& name : filesBelow(card)) {
        if (!name.endsWith(".avi"))
            continue;
        QByteArray bytes = kcvtest::readAll(card + "/" + name);
        // A ".dat" companion would give the telemetry without the repair: its blocks go behind the
        // RIFF chunk instead.
        const QString dat = card + "/" + name.chopped(4) + ".dat";
        if (QFile::exists(dat)) {
            bytes += kcvtest::readAll(dat);
            QFile::remove(dat);
        }
        bytes.replace(4, 4, QByteArray(4, '\0'));
        ASSERT_TRUE(kcvtest::writeAll(card + "/" + name, bytes));
    }
    ProgramRun program;
    ASSERT_TRUE(program.start({"open " + card, "playing 20000", "close"})) << program.logText().toStdString();
    SCOPED_TRACE(program.logText().toStdString());
    EXPECT_EQ(program.messages().filter("has been damaged").size(), 1);
    EXPECT_EQ(program.messages().filter("Recovery of the file was completed").size(), 1);
    const QStringList states =
        program.logText().split('\n').filter(QRegularExpression("^state model 201 rows 2 playing 0 "));
    ASSERT_FALSE(states.isEmpty());
    EXPECT_TRUE(states.last().contains(QRegularExpression(" graph 1 samples [1-9][0-9]* gps [1-9]")))
        << states.last().toStdString();
}

// The save folder's disk is full: the picture is not saved, the box says the disk is full, and no
// empty or cut picture stays.
TEST(PlayerFaultsE2e, ACaptureThatDoesNotFitLeavesNoCutPicture)
{
    TempDir work;
    const QString card = makeCard(work.file("card"), "avi1");
    ASSERT_FALSE(card.isEmpty());
    ProgramRun program;
    SmallDisk disk(program.desktop() + "/VU-VOVEREVO", 64 << 10);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    disk.fill();
    ASSERT_TRUE(program.start({"open " + card, "playing 20000", "wait 1000", "capture", "close"}))
        << program.logText().toStdString();
    SCOPED_TRACE(program.logText().toStdString());
    EXPECT_EQ(program.messages().filter("was not saved: the disk of the save folder").size(), 1);
    EXPECT_TRUE(program.messages().filter("was saved").isEmpty());
    EXPECT_EQ(filesBelow(program.desktop() + "/VU-VOVEREVO"), QStringList{"filler.bin"});
}

// Recordings removed while the list shows them are counted when they are copied; a folder named like a
// recording is not listed.
TEST(PlayerFaultsE2e, VanishedRecordingsAreReportedAndFoldersAreNoRecordings)
{
    TempDir work;
    const QString card = makeCard(work.file("card"), "avi2");
    ASSERT_FALSE(card.isEmpty());
    ASSERT_TRUE(QDir().mkpath(card + "/rec0_20240401_120500.avi"));
    const QStringList recordings = filesBelow(card).filter(QRegularExpression("^rec[01]_.*\\.avi$"));
    ASSERT_EQ(recordings.size(), 4) << recordings.join(' ').toStdString();
    // The later moment: the list's second row.
    const QString later = std::max(recordings[0].mid(5), recordings[1].mid(5));
    const QStringList second = recordings.filter(later);

    ProgramRun program;
    bool removed = false;
    ASSERT_TRUE(program.start({"open " + card, "playing 20000", "wait 3000", "select 1", "copy", "close"},
                              [&](const QString& log) {
                                  if (!removed && log.contains("\nrun wait")) {
                                      for (const QString& name : second)
                                          QFile::remove(card + "/" + name);
                                      removed = true;
                                  }
                              }))
        << program.logText().toStdString();
    SCOPED_TRACE(program.logText().toStdString());
    EXPECT_TRUE(removed);
    EXPECT_TRUE(program.logText().contains("state model 301 rows 2 playing 0"));
    EXPECT_TRUE(program.messages().filter("damaged").isEmpty());
    EXPECT_EQ(program.messages().filter("2 file(s) were not copied: they are no longer on the card.").size(),
              1);
}

}  // namespace
