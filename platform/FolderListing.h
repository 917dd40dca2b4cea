#pragma once
// One folder's entries as the directory gives them: read once, in directory order, with whether each
// is a folder, and answering names in any case as a FAT card's own file system would. A hook sees
// every read, so tests can tell how often a folder was listed.

#include "platform/LargePages.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

class FolderListing {
public:
    struct Entry {
        QString name;
        bool folder = false;  // a folder, or a link to one
        bool link = false;    // a symbolic link
        bool broken = false;  // a link to nothing
    };

    // A large folder's entries lie in large pages.
    using Entries = std::vector<Entry, LargeAllocator<Entry>>;

    // Every entry of folder (hidden ones too, not "." and ".."); none when it cannot be read. An empty
    // folder text is the current folder.
    static FolderListing read(const QString& folder);
    // Told the folder of every read from now on (a seam for tests); the hook before is returned.
    using ReadHook = std::function<void(const QString& folder)>;
    static ReadHook setReadHook(ReadHook hook);

    bool readable() const { return readable_; }
    const Entries& entries() const { return entries_; }
    // The entry named name exactly, else the first in sorted order of those matching it ignoring
    // case; null when there is none.
    const Entry* find(const QString& name) const;

private:
    bool readable_ = false;
    Entries entries_;
};
