#pragma once
// Stopping a running program before its executable is replaced.
// A process matches only when it runs the very file about to be replaced (the kernel's link
// /proc/<pid>/exe, never the 15-character comm name) and belongs to the calling user; this process
// never matches. A handle is a pidfd, so a signal can never reach a later process that got the same
// pid. Stopping asks with SIGTERM, waits a bounded time, then uses SIGKILL and waits briefly.

#include "platform/WinTypes.h"

#include <QtCore/QString>

using ProcessHandle = int;
inline constexpr ProcessHandle INVALID_HANDLE_VALUE = -1;

// How long a process gets to end after SIGTERM before it is killed.
inline constexpr int kProcessStopWaitMs = 10000;
// How long a killed process gets to disappear.
inline constexpr int kProcessKillWaitMs = 2000;

// The first process (lowest pid) of this user, other than this one, running the executable at
// exePath; INVALID_HANDLE_VALUE when none. The caller closes the handle with CloseProcessHandle.
ProcessHandle FindProcessByName(const QString& exePath);

// Makes the process end: SIGTERM, up to stopWaitMs for it to end (the event loop keeps running),
// then SIGKILL and a short wait. TRUE when it was running and has ended.
BOOL TerminateProcessRemote(ProcessHandle process, int stopWaitMs = kProcessStopWaitMs);

// Finds and stops the process running exePath; the outcome is traced.
void KillProcessByName(const QString& exePath, int stopWaitMs = kProcessStopWaitMs);

void CloseProcessHandle(ProcessHandle process);
