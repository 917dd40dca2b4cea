/*
 * Keeps one process-wide table of listings keyed by folder text. The table is used only while a
 * keeper exists and only on the thread that made the first keeper; the last keeper's destructor
 * empties it.
 */
#include "platform/KeptFolderListings.h"

#include <QtCore/QHash>

#include <atomic>
#include <thread>

namespace {

// Keepers live on one thread; any other thread reads folders afresh and never touches the kept ones.
std::atomic<int> g_keepers{0};
std::atomic<std::thread::id> g_keeperThread{};
QHash<QString, std::shared_ptr<const FolderListing>>& kept()
{
    static QHash<QString, std::shared_ptr<const FolderListing>> listings;
    return listings;
}

// "/a/b/" and "/a/b" are one folder.
QString keyOf(const QString& folder)
{
    // Only trailing slashes are trimmed, so "/a/./b" and "/a/b" stay two keys, each read once.
    QString key = folder.isEmpty() ? QStringLiteral(".") : folder;
    while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

}  // namespace

KeptFolderListings::KeptFolderListings()
{
    // The first keeper claims the thread; later ones, made on any thread, only add to the count.
    if (g_keepers++ == 0)
        g_keeperThread = std::this_thread::get_id();
}

KeptFolderListings::~KeptFolderListings()
{
    if (--g_keepers == 0)
        kept().clear();
}

void KeptFolderListings::clear()
{
    if (g_keeperThread.load() == std::this_thread::get_id())
        kept().clear();
}

std::shared_ptr<const FolderListing> KeptFolderListings::of(const QString& folder)
{
    if (g_keepers == 0 || g_keeperThread.load() != std::this_thread::get_id())
        return std::make_shared<const FolderListing>(FolderListing::read(folder));
    const QString key = keyOf(folder);
    auto it = kept().find(key);
    // The folder is read by its key, so "/a/b/" is read as "/a/b".
    if (it == kept().end())
        it = kept().insert(key, std::make_shared<const FolderListing>(FolderListing::read(key)));
    return *it;
}
