/*
 * Finds another process of this user that runs a given executable, and stops it through a pidfd.
 * The search scans /proc in ascending pid order and compares each process's exe link with the
 * target's resolved path. It also compares the process's real uid with ours, and checks both again
 * after opening the pidfd. Stopping polls the pidfd to learn when the process has ended and
 * signals through it: SIGTERM first, then SIGKILL. KillProcessByName chains find, terminate and
 * close.
 */
#include "platform/ProcessControl.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcProcess, "kcv.process", QtInfoMsg)

#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif
#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace {

QByteArray exeLink(pid_t pid)
{
    // readlink adds no terminator. A result that fills the whole buffer may be cut short, so it
    // counts as unreadable.
    char buffer[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || n == ssize_t(sizeof buffer))
        return {};
    return QByteArray(buffer, n);
}

// The real uid from /proc/<pid>/status; -1 when it cannot be read.
long long realUid(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            // The Uid line lists real, effective, saved and filesystem ids, and the first one is
            // taken: "Uid:\t1000\t1000\t1000\t1000" gives 1000.
            const long long uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

bool runsExecutable(pid_t pid, const QByteArray& target)
{
    // Both tests are needed: the same file run by another user never matches.
    return exeLink(pid) == target && realUid(pid) == static_cast<long long>(::getuid());
}

// The path as the kernel names a running executable: symbolic links resolved.
QByteArray kernelPath(const QString& exePath)
{
    const QFileInfo info(exePath);
    // canonicalFilePath is empty when the file does not exist, and then the cleaned absolute path
    // is used instead.
    const QString canonical = info.canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical);
}

std::vector<pid_t> runningPids()
{
    std::vector<pid_t> pids;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return pids;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        // Only names made entirely of digits are processes; "self" parses to 0 with end on 's' and
        // is skipped.
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && end && *end == '\0')
            pids.push_back(pid_t(pid));
    }
    ::closedir(dir);
    // readdir gives no order, so sorting is what makes the lowest pid win.
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool hasEnded(ProcessHandle process, int timeoutMs)
{
    // A pidfd turns readable once its process ends. A timeout of 0 only checks, and a poll error
    // counts as not ended.
    pollfd fd{process, POLLIN, 0};
    return ::poll(&fd, 1, timeoutMs) > 0;
}

// Waits in short slices so that the window keeps painting meanwhile.
bool waitForEnd(ProcessHandle process, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Each poll lasts at most 20 ms, so a 10000 ms wait gives events a turn about 500 times.
        // Expiry is tested after the poll, so a zero-length final check still runs.
        if (hasEnded(process, int(std::clamp<qint64>(deadline.remainingTime(), 0, 20))))
            return true;
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
}

bool sendSignal(ProcessHandle process, int signal)
{
    // No siginfo and no flags; zero means the signal was queued.
    return ::syscall(SYS_pidfd_send_signal, process, signal, nullptr, 0) == 0;
}

}  // namespace

ProcessHandle FindProcessByName(const QString& exePath)
{
    if (exePath.isEmpty())
        return INVALID_HANDLE_VALUE;
    const QByteArray target = kernelPath(exePath);
    const pid_t self = ::getpid();
    for (const pid_t pid : runningPids()) {
        if (pid == self || !runsExecutable(pid, target))
            continue;
        // Fails when the process has already gone, in which case the next pid is tried.
        const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0)
            continue;
        // The pid may have been reused between the check and the open: the handle counts only
        // when the process it names still runs that file.
        if (!runsExecutable(pid, target)) {
            ::close(fd);
            continue;
        }
        qCDebug(lcProcess, "Process ID of %s : %d", target.constData(), int(pid));
        // The caller owns the descriptor from here on.
        return fd;
    }
    return INVALID_HANDLE_VALUE;
}

BOOL TerminateProcessRemote(ProcessHandle process, int stopWaitMs)
{
    // A handle that is invalid or already ended gets no signal. TRUE therefore means the process
    // was running and ended after being signalled.
    if (process < 0 || hasEnded(process, 0))
        return FALSE;
    if (!sendSignal(process, SIGTERM))
        return FALSE;
    if (waitForEnd(process, stopWaitMs))
        return TRUE;
    qCDebug(lcProcess, "No end %d ms after SIGTERM; killing", stopWaitMs);
    // The result is not checked: the wait that follows decides the answer.
    sendSignal(process, SIGKILL);
    return waitForEnd(process, kProcessKillWaitMs) ? TRUE : FALSE;
}

void KillProcessByName(const QString& exePath, int stopWaitMs)
{
    const ProcessHandle process = FindProcessByName(exePath);
    // Traced before the check, so a search that finds nothing is logged too.
    qCDebug(lcProcess, "Terminating %s...", qUtf8Printable(exePath));
    if (process == INVALID_HANDLE_VALUE)
        return;
    if (TerminateProcessRemote(process, stopWaitMs))
        qCDebug(lcProcess, "Terminated %s.", qUtf8Printable(exePath));
    else
        qCDebug(lcProcess, "%s did not end", qUtf8Printable(exePath));
    // Closed whatever the outcome.
    CloseProcessHandle(process);
}

void CloseProcessHandle(ProcessHandle process)
{
    // Negative values, INVALID_HANDLE_VALUE among them, are ignored.
    if (process >= 0)
        ::close(process);
}
