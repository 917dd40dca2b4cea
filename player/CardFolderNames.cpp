/*
 * Maps a folder's entry names by their case-folded form to find the spelling actually in the
 * folder. It keeps the code-unit-smallest spelling for each folded name and, where spellings
 * clash, a list of all of them. It also lists the entries in case-insensitive order.
 */
#include "player/CardFolderNames.h"

#include "platform/KeptFolderListings.h"

#include <algorithm>

namespace {

QStringList entriesOf(const QString& folder)
{
    // An empty folder text lists nothing instead of reading a folder.
    if (folder.isEmpty())
        return {};
    // The kept listing where the caller keeps them (a card being opened), else one read now.
    const std::shared_ptr<const FolderListing> listing = KeptFolderListings::of(folder);
    QStringList names;
    names.reserve(qsizetype(listing->entries().size()));
    for (const FolderListing::Entry& entry : listing->entries())
        names.append(entry.name);
    return names;
}

}  // namespace

CardFolderNames CardFolderNames::read(const QString& folder)
{
    CardFolderNames names;
    const QStringList entries = entriesOf(folder);
    names.smallest_.reserve(entries.size());
    for (const QString& entry : entries)
        names.insert(entry);
    return names;
}

QStringList CardFolderNames::sortedEntries(const QString& folder)
{
    QStringList entries = entriesOf(folder);
    // Case-insensitive order, with ties broken by code-unit order: {"b", "a", "A"} sorts to "A",
    // "a", "b" because 'A' (0x41) comes before 'a' (0x61).
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return entries;
}

void CardFolderNames::insert(const QString& name)
{
    const QString folded = name.toCaseFolded();
    const auto it = smallest_.find(folded);
    if (it == smallest_.end()) {
        smallest_.insert(folded, name);
        return;
    }
    if (*it == name)
        return;
    // A second spelling of a folded name starts the clash list with the kept spelling, then adds
    // each new one once. Inserting "a.mp4" then "A.MP4" lists both and keeps "A.MP4" as the
    // smallest.
    QStringList& all = clashes_[folded];
    if (all.isEmpty())
        all.append(*it);
    if (!all.contains(name))
        all.append(name);
    if (name < *it)
        *it = name;
}

// A spelling that is in the folder is returned as given; otherwise the smallest spelling with the
// same folded form, or an empty text when none matches.
QString CardFolderNames::actualName(const QString& name) const
{
    const QString folded = name.toCaseFolded();
    const auto it = smallest_.constFind(folded);
    if (it == smallest_.constEnd())
        return {};
    if (*it == name)
        return name;
    const auto all = clashes_.constFind(folded);
    if (all != clashes_.constEnd() && all->contains(name))
        return name;
    return *it;
}
