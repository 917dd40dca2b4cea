#pragma once
// What the writes (AtomicFile.cpp) and the moves beneath a held folder (AtomicFileHeld.cpp) ask of the
// temporary files (AtomicFileTemporaries.cpp): a new one, and the clean-up of the folder it is made in,
// in the one order that keeps a live writer's file from being taken for a dead one. Internal to the
// AtomicFile*.cpp files.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace atomicfile {

// A new temporary file of fileName in the open folder (folder: its path), locked before any other
// program can see it. Once it is there and held, the temporaries killed writes left in the folder go;
// where the file system has no locks the file is made unlocked and the folder is never looked through
// in this run. The descriptor with the file's name in *name, or -1 with errno.
int createTemporaryIn(int folderFd, const QString& folder, const QString& fileName, QByteArray* name);

}  // namespace atomicfile
