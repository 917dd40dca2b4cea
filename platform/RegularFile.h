#pragma once
// Card files are read only when they are regular files. A folder copied from another system may hold
// a pipe, socket or device named like a recording or a settings file: opening a pipe for reading waits
// until someone writes to it, which would hold the window (or a copy) for good. These opens never wait
// and refuse anything but a regular file; a symbolic link is judged by the file it names.

#include <QtCore/QFile>
#include <QtCore/QString>

// Opens path read-only into file; false (and nothing open) for anything that is not a regular file or
// cannot be opened, with errno's cause in *error when given (EISDIR, EINVAL for a pipe or device).
bool openRegularFile(QFile& file, const QString& path, int* error = nullptr);

// Whether path names a regular file (links followed), asked without opening it.
bool isRegularFile(const QString& path);
