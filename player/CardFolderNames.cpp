#include "player/CardFolderNames.h"

#include <QtCore/QDir>

#include <algorithm>

namespace {

QStringList entriesOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::NoSort);
}

}  // namespace

CardFolderNames CardFolderNames::read(const QString& folder)
{
    CardFolderNames names;
    const QStringList entries = entriesOf(folder);
    names.byFolded_.reserve(entries.size());
    for (const QString& entry : entries)
        names.insert(entry);
    return names;
}

QStringList CardFolderNames::sortedEntries(const QString& folder)
{
    QStringList entries = entriesOf(folder);
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return entries;
}

void CardFolderNames::insert(const QString& name)
{
    QStringList& same = byFolded_[name.toCaseFolded()];
    if (!same.contains(name))
        same.append(name);
}

QString CardFolderNames::actualName(const QString& name) const
{
    const auto it = byFolded_.constFind(name.toCaseFolded());
    if (it == byFolded_.constEnd())
        return {};
    if (it->contains(name))
        return name;
    return *std::min_element(it->begin(), it->end());
}
