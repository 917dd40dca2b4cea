#pragma once
// Starting another program: always by absolute path with an argument list, never through a shell or
// a search of PATH, so no text from outside can change which program runs or what it is told.

#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// Starts the program detached, every standard stream on the null device, and returns at once. False
// for a relative path or a program that could not be started.
bool startQuietly(const QString& program, const QStringList& arguments = {}, qint64* pid = nullptr);

// Empties output. With wait, runs the program to its end with standard output and error merged and
// no standard input, blocking the calling thread without dispatching anything, and leaves what the
// program wrote in output (local 8-bit text). Without wait, starts it detached with its output on
// the null device and returns at once. TRUE when the program started; FALSE for a relative path or
// a program that could not be started.
BOOL RunProcess(QString& output, const QString& program, const QStringList& arguments, BOOL wait);

struct ProcessOutcome {
    bool started = false;
    bool timedOut = false;  // killed at the time limit
    bool crashed = false;   // ended by a signal
    int exitCode = -1;      // valid when started, not timed out and not crashed
    QString output;         // standard output and error, merged
};

// A time limit that never ends the run, for RunProcessWhilePumping.
inline constexpr int kNoProcessTimeLimit = -1;

// Runs the program to its end while the caller's event loop keeps going (pump runs every few
// milliseconds; the event loop's own processing when empty). A program still running after timeLimitMs is
// killed; with kNoProcessTimeLimit it runs as long as it takes.
ProcessOutcome RunProcessWhilePumping(const QString& program, const QStringList& arguments, int timeLimitMs,
                                      const std::function<void()>& pump = {});
