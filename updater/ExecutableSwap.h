#pragma once
// Putting a downloaded and verified executable in place of the installed one: used by the update
// program for the player and by the player for the update program.

#include <QtCore/QString>

// Makes newPath executable and renames it onto localPath. An existing localPath is moved to backupPath
// first (a backup left by an earlier run is overwritten), comes back when the rename fails, and is
// deleted once the new file is in place. TRUE when the new executable is in place; otherwise the old
// one is where it was and newPath is the caller's to remove.
bool ReplaceExecutable(const QString& newPath, const QString& localPath, const QString& backupPath);
