#include "platform/ProcessControl.h"

#include "FakePlayer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <unistd.h>

namespace {

qint64 pidOf(ProcessHandle handle)
{
    const QByteArray info = kcvtest::readAll(QStringLiteral("/proc/self/fdinfo/%1").arg(handle));
    for (const QByteArray& line : info.split('\n')) {
        if (line.startsWith("Pid:"))
            return line.mid(4).trimmed().toLongLong();
    }
    return -1;
}

}  // namespace

TEST(ProcessControl, StopsOnlyTheProcessRunningThatVeryFile)
{
    kcvtest::FakePlayerMarkers markers;
    kcvtest::TempDir here;
    kcvtest::TempDir elsewhere;
    const QString target = kcvtest::writeFakePlayer(here.file("bin/Player"));
    const QString sameName = kcvtest::writeFakePlayer(elsewhere.file("Player"));
    ASSERT_TRUE(QFile::link(here.file("bin"), here.file("link")));

    const qint64 other = markers.start(sameName);
    ASSERT_NE(other, 0);
    EXPECT_EQ(FindProcessByName(target), INVALID_HANDLE_VALUE);
    const qint64 player = markers.start(target);
    ASSERT_NE(player, 0);

    // Through a symbolic link the kernel still names the same file.
    const ProcessHandle found = FindProcessByName(here.file("link/Player"));
    ASSERT_NE(found, INVALID_HANDLE_VALUE);
    EXPECT_EQ(pidOf(found), player);
    CloseProcessHandle(found);

    KillProcessByName(target, 3000);
    EXPECT_TRUE(markers.terminated(player));
    EXPECT_TRUE(kcvtest::waitUntilGone(player, 3000));
    EXPECT_FALSE(markers.terminated(other));
    EXPECT_TRUE(kcvtest::isRunning(other));
    EXPECT_EQ(FindProcessByName(target), INVALID_HANDLE_VALUE);
    // Nothing left to stop is not an error.
    KillProcessByName(target, 3000);
    EXPECT_TRUE(kcvtest::isRunning(other));
}

TEST(ProcessControl, NeverFindsItself)
{
    // Other copies of this test program may run at the same time and may be found; this one never.
    const ProcessHandle found = FindProcessByName(QCoreApplication::applicationFilePath());
    if (found != INVALID_HANDLE_VALUE) {
        EXPECT_NE(pidOf(found), qint64(::getpid()));
    }
    CloseProcessHandle(found);
    EXPECT_EQ(FindProcessByName(QString()), INVALID_HANDLE_VALUE);
}

TEST(ProcessControl, AProcessIgnoringSigtermIsKilledAfterTheBound)
{
    kcvtest::FakePlayerMarkers markers;
    kcvtest::TempDir dir;
    const QString path = kcvtest::writeFakePlayer(dir.file("Stubborn"));
    const qint64 pid = markers.start(path, {"--ignore-term"});
    ASSERT_NE(pid, 0);

    const ProcessHandle handle = FindProcessByName(path);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(TerminateProcessRemote(handle, 300));
    EXPECT_GE(timer.elapsed(), 300);
    // Killed, not left running: gone by the time the call returns, without its own end.
    EXPECT_FALSE(kcvtest::isRunning(pid));
    EXPECT_FALSE(markers.terminated(pid));
    // The handle still names the ended process, never a newcomer with its pid.
    EXPECT_FALSE(TerminateProcessRemote(handle, 300));
    CloseProcessHandle(handle);
}
