#include "platform/PathResolver.h"

#include "platform/KeptFolderListings.h"

#include <QtCore/QFileInfo>

namespace {

// The entry of folder whose name matches name ignoring case; the exact name first, else the first
// match in sorted order. Empty when there is none. With kept, a kept listing of the folder answers.
QString matchEntry(const QString& folder, const QString& name, bool kept)
{
    const QString exact = folder.endsWith('/') ? folder + name : folder + '/' + name;
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return name;
    if (kept) {
        const std::shared_ptr<const FolderListing> listing = KeptFolderListings::of(folder);
        const FolderListing::Entry* entry = listing->find(name);
        return entry ? entry->name : QString();
    }
    const FolderListing listing = FolderListing::read(folder);
    const FolderListing::Entry* entry = listing.find(name);
    return entry ? entry->name : QString();
}

// Walks the path one name at a time. When a name is missing: an empty text, or with keepMissing the
// rest of the path as given.
QString resolve(const QString& path, bool keepMissing, bool kept = false)
{
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith('/');
    const bool trailing = path.endsWith('/') && path.size() > 1;
    const QStringList names = path.split('/', Qt::SkipEmptyParts);
    QString done = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        QString found;
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            found = name;
        else
            found = matchEntry(done, name, kept);
        if (found.isEmpty()) {
            if (!keepMissing)
                return {};
            QString rest = names.mid(i).join('/');
            done += done.isEmpty() || done.endsWith('/') ? rest : '/' + rest;
            return trailing ? done + '/' : done;
        }
        done += done.isEmpty() || done.endsWith('/') ? found : '/' + found;
    }
    return trailing ? done + '/' : done;
}

}  // namespace

QString resolveExistingPath(const QString& path)
{
    return resolve(path, false);
}

QString resolveCardPath(const QString& path)
{
    return resolve(path, true);
}

QString resolveListedPath(const QString& path)
{
    return resolve(path, false, true);
}

QString resolveListedCardPath(const QString& path)
{
    return resolve(path, true, true);
}
