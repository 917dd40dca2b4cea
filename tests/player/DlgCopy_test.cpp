// The copy dialog offscreen with its real worker.

#include "player/dialogs/DlgCopy.h"

#include "common/ProgramState.h"
#include "platform/ui/WinMessage.h"
#include "skin/TextProgressCtrl.h"
#include "support/RunModal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
};

CopyRun runCopy(CDlgCopy& dlg, const std::function<void()>& script = {})
{
    return CopyRun{kcvtest::runModal(dlg, script, 30000)};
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
        // Either way the dialog ends once the worker has stopped, without ticks waited out.
        EXPECT_LE(dlg.TicksAfterDone(), 1);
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
