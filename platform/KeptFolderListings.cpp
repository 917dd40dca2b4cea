#include "platform/KeptFolderListings.h"

#include <QtCore/QHash>

namespace {

int g_keepers = 0;
QHash<QString, std::shared_ptr<const FolderListing>>& kept()
{
    static QHash<QString, std::shared_ptr<const FolderListing>> listings;
    return listings;
}

// "/a/b/" and "/a/b" are one folder.
QString keyOf(const QString& folder)
{
    QString key = folder.isEmpty() ? QStringLiteral(".") : folder;
    while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

}  // namespace

KeptFolderListings::KeptFolderListings()
{
    ++g_keepers;
}

KeptFolderListings::~KeptFolderListings()
{
    if (--g_keepers == 0)
        kept().clear();
}

void KeptFolderListings::clear()
{
    kept().clear();
}

std::shared_ptr<const FolderListing> KeptFolderListings::of(const QString& folder)
{
    if (g_keepers == 0)
        return std::make_shared<const FolderListing>(FolderListing::read(folder));
    const QString key = keyOf(folder);
    auto it = kept().find(key);
    if (it == kept().end())
        it = kept().insert(key, std::make_shared<const FolderListing>(FolderListing::read(key)));
    return *it;
}
