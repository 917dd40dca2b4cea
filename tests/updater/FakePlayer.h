#pragma once
// The stand-in player (tests/support/fakeplayer) for the installation and process-control tests: copies
// of its executable in temp folders, started detached, watched through the markers it writes, and
// ended by pid when a test is over.

#include "support/TempDir.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <csignal>

namespace kcvtest {

inline QByteArray fakePlayerBytes()
{
    static const QByteArray bytes = readAll(QStringLiteral(KCV_FAKE_PLAYER));
    return bytes;
}

// Writes an executable copy of the stand-in, with extra bytes appended (it still runs, its hash
// differs).
inline QString writeFakePlayer(const QString& path, const QByteArray& extra = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(fakePlayerBytes() + extra) < 0)
        return {};
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline bool waitForFile(const QString& path, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Running and not a zombie.
inline bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text[close + 2] : 'X';
    return state != 'Z' && state != 'X';
}

inline bool waitUntilGone(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (isRunning(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The markers the stand-ins write into one folder, which the fixture hands them by the environment.
class FakePlayerMarkers {
public:
    FakePlayerMarkers() { qputenv("KCV_FAKE_PLAYER_MARKERS", QFile::encodeName(dir_.path())); }
    ~FakePlayerMarkers()
    {
        // Every stand-in that wrote here was started by this test, directly or by the code under test.
        for (const qint64 pid : startedPids()) {
            if (isRunning(pid) &&
                QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).startsWith(sessionRoot()))
                ::kill(pid_t(pid), SIGKILL);
        }
        qunsetenv("KCV_FAKE_PLAYER_MARKERS");
    }

    QList<qint64> startedPids() const
    {
        QList<qint64> pids;
        for (const QString& name : QDir(dir_.path()).entryList({QStringLiteral("*.start")}, QDir::Files))
            pids.append(name.section(u'.', 0, 0).toLongLong());
        return pids;
    }
    // The size of the executable the process found itself started from; -1 without a marker.
    qint64 startedSize(qint64 pid) const
    {
        const QByteArray text = readAll(dir_.file(QStringLiteral("%1.start").arg(pid)));
        return text.isEmpty() ? -1 : text.trimmed().split(' ').value(1).toLongLong();
    }
    bool terminated(qint64 pid) const { return QFile::exists(dir_.file(QStringLiteral("%1.term").arg(pid))); }
    bool waitForTerminated(qint64 pid, int timeoutMs) const
    {
        return waitForFile(dir_.file(QStringLiteral("%1.term").arg(pid)), timeoutMs);
    }

    // Starts the executable detached and waits for its start marker; 0 on failure.
    qint64 start(const QString& path, const QStringList& arguments = {}) const
    {
        qint64 pid = 0;
        if (!QProcess::startDetached(path, arguments, QString(), &pid))
            return 0;
        return waitForFile(dir_.file(QStringLiteral("%1.start").arg(pid)), 10000) ? pid : 0;
    }

    // Waits for a start marker of a process not in known; 0 when none came.
    qint64 waitForNewStart(const QList<qint64>& known, int timeoutMs) const
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (const qint64 pid : startedPids()) {
                if (!known.contains(pid))
                    return pid;
            }
            if (deadline.hasExpired())
                return 0;
            QThread::msleep(10);
        }
    }

private:
    TempDir dir_;
};

}  // namespace kcvtest
