#pragma once
// Names on a card match in any case, as they do on a FAT volume elsewhere: "Setup/setup.bin" finds
// "SETUP/Setup.BIN". An exact match is always preferred; among names that differ only in case the
// first in sorted order wins, so the answer does not depend on directory order.

#include <QtCore/QString>

// The existing path that matches path ignoring case, or an empty text when there is none.
QString resolveExistingPath(const QString& path);

// The path with its longest existing leading part replaced by the names found on disk and the rest
// kept as given: the right name to create a new file in a folder whose case differs.
QString resolveCardPath(const QString& path);

// resolveExistingPath answered from the listings a live KeptFolderListings holds, each folder read at
// most once while it lives; for the many questions of one card's open.
QString resolveListedPath(const QString& path);
// resolveCardPath answered the same way.
QString resolveListedCardPath(const QString& path);
