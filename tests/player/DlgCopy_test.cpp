// The copy dialog offscreen with its real worker.

#include "player/DlgCopy.h"

#include "common/ProgramState.h"
#include "platform/ui/WinMessage.h"
#include "skin/TextProgressCtrl.h"
#include "support/RunModal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kcvtest::readAll;
using kcvtest::TempDir;

namespace {

struct CopyRun {
    int end = 0;
    qint64 ms = 0;
};

CopyRun runCopy(CDlgCopy& dlg, const std::function<void()>& script = {})
{
    CopyRun run;
    QElapsedTimer clock;
    clock.start();
    run.end = kcvtest::runModal(dlg, script, 30000);
    run.ms = clock.elapsed();
    return run;
}

// A source the worker blocks on until the test writes it, so a key can arrive in the middle of a copy.
QString makeFifo(const TempDir& dir, const QString& name)
{
    const QString path = dir.file(name);
    EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// Opens the FIFO for writing once the worker is waiting on it, so that what happens next happens in
// the middle of that file.
int openWhenRead(const QString& fifo)
{
    for (int tries = 0; tries < 6000; ++tries) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            return fd;
        QThread::msleep(10);
    }
    ADD_FAILURE() << "nobody read the FIFO";
    return -1;
}

void finish(int fd)
{
    if (fd < 0)
        return;
    EXPECT_EQ(::write(fd, "fifo data", 9), 9);
    ::close(fd);
}

// Counts the ticks that found the worker done. The worker may finish between this look and the
// dialog's own, so the dialog's count lies between the ticks done before and after its handler.
class TickCountingDlgCopy : public CDlgCopy {
public:
    int doneBefore = 0;
    int doneAfter = 0;

    void expectTicksAfterDone(int ticks) const
    {
        EXPECT_LE(doneBefore, ticks);
        EXPECT_GE(doneAfter, ticks);
    }

protected:
    void OnTimer(UINT_PTR id) override
    {
        doneBefore += Done() ? 1 : 0;
        CDlgCopy::OnTimer(id);
        doneAfter += Done() ? 1 : 0;
    }
};

}  // namespace

TEST(DlgCopy, CopiesAllMovesTheBarAndClosesAfterTotalPlusOneTicks)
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
    EXPECT_GE(run.ms, 6 * CDlgCopy::kTickMs - 50);
    EXPECT_EQ(dlg.TextLines(),
              (QStringList{"Copy to VU-VOVEREVO folder", "If you want to stop, press ESC button."}));
    g_ModelCode = 101;
    EXPECT_EQ(dlg.TextLines().first(), "Copy to DU-DOZ folder");
}

TEST(DlgCopy, OverAHundredFilesStillShowProgress)
{
    TempDir dir;
    CDlgCopy dlg;
    for (int k = 0; k < 150; ++k) {
        const QString name = QString("r%1.mp4").arg(k);
        dlg.AddFile(dir.write("src/" + name, "x"), dir.file("out/" + name));
    }
    // Closed once the worker is done, so the test does not wait out the 151 ticks.
    runCopy(dlg, [&] {
        while (!dlg.Done())
            QThread::msleep(10);
        dlg.close();
    });
    EXPECT_EQ(dlg.Copied(), 150);
    EXPECT_EQ(dlg.ProgressCtrl()->GetPos(), 100);
}

TEST(DlgCopy, EmptyListClosesWithinTwoTicks)
{
    TickCountingDlgCopy dlg;
    dlg.AddFile("", "");
    const CopyRun run = runCopy(dlg);
    EXPECT_EQ(run.end, 0);
    // The first tick that finds the worker done ends it.
    dlg.expectTicksAfterDone(1);
    EXPECT_EQ(dlg.ProgressCtrl()->GetPos(), 0);
}

TEST(DlgCopy, EscOrCloseStopsAfterTheCurrentFile)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "Esc");
        TempDir dir;
        TickCountingDlgCopy dlg;
        QStringList targets;
        for (int k = 0; k < 10; ++k) {
            const QString name = QString("r%1.mp4").arg(k);
            const QString source = k == 2 ? makeFifo(dir, name) : dir.write(name, "x");
            targets << dir.file("out/" + name);
            dlg.AddFile(source, targets.back());
        }
        const CopyRun run = runCopy(dlg, [&] {
            const int fd = openWhenRead(dir.file("r2.mp4"));
            if (close)
                dlg.close();
            else
                QTest::keyClick(&dlg, Qt::Key_Escape);
            EXPECT_TRUE(dlg.isVisible());
            finish(fd);
        });
        EXPECT_EQ(run.end, 0);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(QFile::exists(targets[k]), k <= 2) << k;
        EXPECT_EQ(readAll(targets[2]), "fifo data");
        EXPECT_EQ(dlg.Copied(), 3);
        EXPECT_EQ(dlg.ProgressCtrl()->GetPos(), 30);
        // Esc lets the dialog run out its ticks; a close ends it at the first tick after the worker
        // has stopped.
        dlg.expectTicksAfterDone(close ? 1 : 11);
    }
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
