#pragma once
// Folders and files opened beneath a root folder (a card): the path is resolved once, from the root,
// and every link on the way is followed only while it stays beneath the root. What is then written
// through the descriptor stays in the folder found, whatever is swapped in on the way afterwards.

#include <QtCore/QString>

#include <sys/types.h>

// The folder, opened for reading (O_DIRECTORY) beneath root; -1 with errno otherwise: ELOOP when its
// path leaves root (by a link or by lying elsewhere), ENOENT or ENOTDIR as the system gives them. An
// empty root opens the folder as it is.
int openFolderBeneath(const QString& folder, const QString& root);

// The file at path, opened with flags (O_NOFOLLOW is added: a link in the file's own place is not
// followed) in its folder opened beneath root; -1 with errno otherwise.
int openFileBeneath(const QString& path, const QString& root, int flags, mode_t mode = 0);

// Removes the file at path (a link itself, never what it names) from its folder opened beneath root;
// 0, or the error number (ENOENT when there was none).
int removeFileBeneath(const QString& path, const QString& root);
