#include "platform/PathResolver.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// The entry of folder whose name matches name ignoring case; the exact name first, else the first
// match in sorted order. Empty when there is none.
QString matchEntry(const QString& folder, const QString& name)
{
    const QString exact = folder.endsWith('/') ? folder + name : folder + '/' + name;
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return name;
    QStringList entries =
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(entries.begin(), entries.end());
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

// Walks the path one name at a time. When a name is missing: an empty text, or with keepMissing the
// rest of the path as given.
QString resolve(const QString& path, bool keepMissing)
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
            found = matchEntry(done, name);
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
