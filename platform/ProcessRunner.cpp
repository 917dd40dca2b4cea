/*
 * Runs programs by absolute path through QProcess, always with standard input on the null device.
 * startQuietly detaches and returns at once, while RunProcess blocks until the end.
 * RunProcessWhilePumping waits in 15 ms slices and runs the caller's pump or the event loop
 * between them, killing the program at the time limit.
 */
#include "platform/ProcessRunner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

namespace {

// How long one wait for the program may hold up the caller's event loop.
constexpr int kPumpSliceMs = 15;

void prepare(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    // A child that reads standard input sees end of file at once instead of waiting on a terminal.
    process.setStandardInputFile(QProcess::nullDevice());
}

}  // namespace

bool startQuietly(const QString& program, const QStringList& arguments, qint64* pid)
{
    // A relative path is rejected before any process is made.
    if (!QDir::isAbsolutePath(program))
        return false;
    QProcess process;
    prepare(process, program, arguments);
    // A child writing into a pipe nobody reads would die of SIGPIPE; the null device takes it all.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

BOOL RunProcess(QString& output, const QString& program, const QStringList& arguments, BOOL wait)
{
    output.clear();
    if (!QDir::isAbsolutePath(program))
        return FALSE;
    // Without wait, output stays empty.
    if (!wait)
        return startQuietly(program, arguments) ? TRUE : FALSE;
    QProcess process;
    prepare(process, program, arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    // -1 waits without a limit; a program that cannot start gives FALSE.
    if (!process.waitForStarted(-1))
        return FALSE;
    // The finish result is not checked: TRUE only says the program started.
    process.waitForFinished(-1);
    output = QString::fromLocal8Bit(process.readAll());
    return TRUE;
}

ProcessOutcome RunProcessWhilePumping(const QString& program, const QStringList& arguments, int timeLimitMs,
                                      const std::function<void()>& pump)
{
    ProcessOutcome outcome;
    if (!QDir::isAbsolutePath(program))
        return outcome;
    QProcess process;
    prepare(process, program, arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return outcome;
    outcome.started = true;
    QElapsedTimer clock;
    clock.start();
    // waitForFinished returns false both when the slice runs out and when the process has already
    // stopped; the state check tells the two apart.
    while (!process.waitForFinished(kPumpSliceMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (pump)
            pump();
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Checked after the pump, so a limit of 1000 ms ends the run at the first check at or past
        // 1000 ms, late by at most one slice plus the pump's time.
        if (timeLimitMs != kNoProcessTimeLimit && clock.elapsed() >= timeLimitMs) {
            process.kill();
            // Waiting after the kill collects the process and lets the output read next be whole.
            process.waitForFinished(-1);
            outcome.timedOut = true;
            outcome.output = QString::fromLocal8Bit(process.readAll());
            return outcome;
        }
    }
    outcome.output = QString::fromLocal8Bit(process.readAll());
    // exitCode is kept only for a normal exit and stays -1 when the program crashed.
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    if (!outcome.crashed)
        outcome.exitCode = process.exitCode();
    return outcome;
}
