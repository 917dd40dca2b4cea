#include "platform/FolderListing.h"

#include <QtCore/QFile>

#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

FolderListing::ReadHook& readHook()
{
    static FolderListing::ReadHook hook;
    return hook;
}

}  // namespace

FolderListing FolderListing::read(const QString& folder)
{
    if (readHook())
        readHook()(folder);
    FolderListing listing;
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return listing;
    listing.readable_ = true;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        Entry found{QFile::decodeName(name)};
        found.folder = entry->d_type == DT_DIR;
        // Links (followed) and file systems that give no type are asked.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            found.link = entry->d_type == DT_LNK ||
                         (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode));
            const bool target = ::fstatat(fd, name, &st, 0) == 0;
            found.folder = target && S_ISDIR(st.st_mode);
            found.broken = found.link && !target;
        }
        listing.entries_.push_back(std::move(found));
    }
    ::closedir(dir);
    return listing;
}

FolderListing::ReadHook FolderListing::setReadHook(ReadHook hook)
{
    std::swap(hook, readHook());
    return hook;
}

const FolderListing::Entry* FolderListing::find(const QString& name) const
{
    const Entry* best = nullptr;
    for (const Entry& entry : entries_) {
        if (entry.name.size() != name.size() || entry.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (entry.name == name)
            return &entry;
        if (!best || entry.name < best->name)
            best = &entry;
    }
    return best;
}
