#pragma once
// The steps the whole-file operations by path (AtomicFile.cpp) and beneath a held folder
// (AtomicFileHeld.cpp) share, so that both keep one rule for each: what a failure says, a rename that
// never takes an existing file's place, a write that is whole or an error, and a flush that a file
// system unable to flush does not fail. Each counts its step for the tests' fault plan as every other
// step does. Internal to the AtomicFile*.cpp files.

#include "platform/AtomicFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

namespace atomicfile {

inline QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// A failed operation: the file and the cause (why, or the error number's text).
AtomicFileResult failure(const QString& path, int error, const QString& why = QString());
AtomicFileResult success();

// A rename that refuses to take the place of an existing file: 0 or the error number. File systems
// without the kernel's no-replace rename get a check just before the rename. Not counted: the caller
// counts its Rename step.
int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to);
// Every byte of data to fd, each attempt a Write step (a write cut short by a signal goes on): 0, or
// the error number (ENOSPC when the file system takes no more).
int writeAll(int fd, const char* data, qint64 size);
// Reads in (total bytes long, for progress) to its end in pieces of 4 MiB, hands each to put (0 or
// the error number) and tells progress after it: 0, ECANCELED when progress stops the copy, or the
// error; *readFailed (when given) says whether reading in failed rather than put.
using PutPiece = std::function<int(const char* data, qint64 size)>;
int copyPieces(int in, std::int64_t total, const AtomicCopyProgress& progress, const PutPiece& put,
               bool* readFailed = nullptr);
// A Flush step: fd's bytes reach the disk (a file or file system that cannot flush does not fail it).
// 0 or the error number.
int flushFile(int fd);
// A written file's bytes reach the disk before it takes its name: the descriptor just opened on it
// (or -1 with errno) is flushed and closed. 0, or the error.
int flushAndClose(int fd);

}  // namespace atomicfile
