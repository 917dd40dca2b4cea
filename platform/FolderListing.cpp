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

// An ASCII name is the same text in every encoding a file name may have; it is copied as it stands,
// which is several times quicker than the full decoding a large folder would pay for every name.
QString decodeName(const char* name)
{
    std::size_t length = 0;
    bool ascii = true;
    for (; name[length] != 0; ++length)
        ascii = ascii && uchar(name[length]) < 0x80;
    return ascii ? QString::fromLatin1(name, qsizetype(length)) : QFile::decodeName(name);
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
        Entry found{decodeName(name)};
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
