#pragma once
// A copy the update program can stop: a player executable or a firmware file of hundreds of
// megabytes going to a slow card must end within a moment of the user's cancel, and leave nothing
// half-written. The file is written through AtomicFile in steps, flushed to the disk every few
// steps so that no long flush is left for the end, and takes the target's name only once it is whole
// and nobody has stopped it.

#include "platform/AtomicFile.h"
#include "updater/FileSha1.h"

// Bytes read and written per step, and the bytes written between two flushes.
inline constexpr qint64 kCopyStepBytes = 1 << 20;
inline constexpr qint64 kCopyFlushBytes = 8 << 20;

// Copies a regular file source to target. step is told after each step and once more after the last
// flush; false stops the copy: the temporary file goes, the target is as it was, and the result's error
// is ECANCELED. Replace::Never refuses an existing target, also one that appears during the copy.
AtomicFileResult CopyFileInSteps(const QString& source, const QString& target, const FileStepCallback& step,
                                 AtomicFile::Replace replace = AtomicFile::Replace::Allowed);
