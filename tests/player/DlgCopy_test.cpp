// The copy dialog offscreen with its real worker.

#include "player/dialogs/DlgCopy.h"

#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/ui/WinMessage.h"
#include "skin/TextProgressCtrl.h"
#include "support/RunModal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <sys/stat.h>

#include <atomic>

using kcvtest::readAll;
using kcvtest::TempDir;

namespace {

struct CopyRun {
    int end = 0;
};

CopyRun runCopy(CDlgCopy& dlg, const std::function<void()>& script = {})
{
    return CopyRun{kcvtest::runModal(dlg, script, 30000)};
}

// Holds the worker at the start of its nth file until released, so that a key can arrive in the
// middle of a copy.
class CopyHold {
public:
    explicit CopyHold(int nth)
    {
        AtomicFileFaults::clear();
        AtomicFileFaults::setStepHook([this, nth](AtomicFileFaults::Step step, int n) {
            if (step != AtomicFileFaults::Step::Create || n != nth)
                return;
            m_reached = true;
            while (!m_released)
                QThread::msleep(5);
        });
    }
    ~CopyHold()
    {
        release();
        AtomicFileFaults::clear();
    }
    bool waitReached()
    {
        return QTest::qWaitFor([this] { return m_reached.load(); }, 60000);
    }
    void release() { m_released = true; }

private:
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_released{false};
};

}  // namespace

TEST(DlgCopy, CopiesAllMovesTheBarAndClosesOnceDone)
{
    TempDir dir;
    CDlgCopy dlg;
    QStringList targets;
    for (const char* name : {"a.mp4", "b.MP4", "c.avi", "d.AVI", "e.dat"}) {
        dir.write(QString("src/") + name, name);
        targets << dir.file(QString("out/sub/") + name);
        dlg.AddFile(dir.file(QString("src/") + name), targets.back());
    }
    dlg.AddFile("", "");  // an empty job is neither copied nor counted
    EXPECT_EQ(dlg.Total(), 5);
    const CopyRun run = runCopy(dlg);
    EXPECT_EQ(run.end, 0);
    for (const QString& t : targets)
        EXPECT_EQ(readAll(t), QFileInfo(t).fileName().toLatin1());
    // ".AVI" and ".dat" are copied but do not move the bar.
    EXPECT_EQ(dlg.Copied(), 3);
    EXPECT_EQ(dlg.ProgressCtrl()->GetPos(), 60);
    EXPECT_EQ(dlg.NotCopied(), 0);
    EXPECT_LE(dlg.TicksAfterDone(), 1);
    EXPECT_EQ(dlg.TextLines(),
              (QStringList{"Copy to VU-VOVEREVO folder", "If you want to stop, press ESC button."}));
    g_ModelCode = 101;
    EXPECT_EQ(dlg.TextLines().first(), "Copy to DU-DOZ folder");
}

TEST(DlgCopy, ManyFilesShowFullProgressAndEndWithoutWaitingOutTicks)
{
    for (const int files : {40, 150}) {
        SCOPED_TRACE(files);
        TempDir dir;
        CDlgCopy dlg;
        for (int k = 0; k < files; ++k) {
            const QString name = QString("r%1.mp4").arg(k);
            dlg.AddFile(dir.write("src/" + name, "x"), dir.file("out/" + name));
        }
        EXPECT_EQ(runCopy(dlg).end, 0);
        EXPECT_EQ(dlg.Copied(), files);
        EXPECT_EQ(dlg.ProgressCtrl()->GetPos(), 100);
        // At most the tick already on its way when the worker finished; no tick per file after it.
        EXPECT_LE(dlg.TicksAfterDone(), 1);
    }
}

TEST(DlgCopy, EmptyListClosesAtOnce)
{
    CDlgCopy dlg;
    dlg.AddFile("", "");
    const CopyRun run = runCopy(dlg);
    EXPECT_EQ(run.end, 0);
    EXPECT_LE(dlg.TicksAfterDone(), 1);
    EXPECT_EQ(dlg.ProgressCtrl()->GetPos(), 0);
}

TEST(DlgCopy, EscOrCloseStopsAfterTheCurrentFile)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "Esc");
        TempDir dir;
        CDlgCopy dlg;
        QStringList targets;
        for (int k = 0; k < 10; ++k) {
            const QString name = QString("r%1.mp4").arg(k);
            targets << dir.file("out/" + name);
            dlg.AddFile(dir.write(name, name.toLatin1()), targets.back());
        }
        CopyHold hold(3);
        const CopyRun run = runCopy(dlg, [&] {
            ASSERT_TRUE(hold.waitReached());
            if (close)
                dlg.close();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
            EXPECT_TRUE(dlg.isVisible());
            hold.release();
        });
        EXPECT_EQ(run.end, 0);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(QFile::exists(targets[k]), k <= 2) << k;
        EXPECT_EQ(readAll(targets[2]), "r2.mp4");
        EXPECT_EQ(dlg.Copied(), 3);
        EXPECT_EQ(dlg.ProgressCtrl()->GetPos(), 30);
        // Either way the dialog ends once the worker has stopped, without ticks waited out.
        EXPECT_LE(dlg.TicksAfterDone(), 1);
    }
}

// A pipe named like a recording is never opened for reading (which would wait for a writer for
// good): it is counted as a file that could not be copied, and the copy goes on to its end.
TEST(DlgCopy, APipeIsNotCopiedAndDoesNotHoldTheCopy)
{
    TempDir dir;
    const QString fifo = dir.file("src/b.mp4");
    QDir().mkpath(dir.file("src"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CDlgCopy dlg;
    dlg.AddFile(dir.write("src/a.mp4", "a"), dir.file("out/a.mp4"));
    dlg.AddFile(fifo, dir.file("out/b.mp4"));
    dlg.AddFile(dir.write("src/c.mp4", "c"), dir.file("out/c.mp4"));
    EXPECT_EQ(runCopy(dlg).end, 0);
    EXPECT_EQ(readAll(dir.file("out/a.mp4")), "a");
    EXPECT_EQ(readAll(dir.file("out/c.mp4")), "c");
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"a.mp4", "c.mp4"}));
    EXPECT_EQ(dlg.NotCopied(), 1);
}

TEST(DlgCopy, ADifferentFileAtTheTargetIsKeptAndCounted)
{
    TempDir dir;
    const QString kept = dir.write("out/a.mp4", "the user's own");
    dir.write("out/b.mp4", "same");
    CDlgCopy dlg;
    dlg.AddFile(dir.write("src/a.mp4", "recording"), kept);
    dlg.AddFile(dir.write("src/b.mp4", "same"), dir.file("out/b.mp4"));
    dlg.AddFile(dir.file("src/missing.mp4"), dir.file("out/missing.mp4"));
    runCopy(dlg);
    EXPECT_EQ(readAll(kept), "the user's own");
    EXPECT_EQ(dlg.NotCopied(), 2);
    EXPECT_EQ(dlg.Copied(), 3);
}
