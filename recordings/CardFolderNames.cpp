#include "recordings/CardFolderNames.h"

#include "platform/KeptFolderListings.h"

#include <algorithm>
#include <numeric>

namespace {

QStringList entriesOf(const QString& folder)
{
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
    const QStringList entries = entriesOf(folder);
    QStringList sorted;
    sorted.reserve(entries.size());
    for (const qsizetype at : nameOrder(entries))
        sorted.append(entries.at(at));
    return sorted;
}

std::vector<qsizetype> CardFolderNames::nameOrder(const QStringList& names)
{
    std::vector<qsizetype> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    // Card names are ASCII: their lower-case bytes, made once, order them as comparing them ignoring
    // case would, at a fraction of the cost. Any other name takes the full comparison.
    bool ascii = true;
    std::vector<QByteArray> keys;
    keys.reserve(order.size());
    for (const QString& name : names) {
        QByteArray key(name.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name.at(i).unicode();
            ascii = ascii && c < 0x80;
            key[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
        if (!ascii)
            break;
        keys.push_back(std::move(key));
    }
    if (ascii) {
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int c = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
            return c != 0 ? c < 0 : names.at(a) < names.at(b);
        });
    } else {
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int c = names.at(a).compare(names.at(b), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : names.at(a) < names.at(b);
        });
    }
    return order;
}

QString CardFolderNames::folded(const QString& name)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(name.utf16());
    bool upper = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (p[i] >= 0x80)
            return name.toCaseFolded();
        upper = upper || (p[i] >= 'A' && p[i] <= 'Z');
    }
    if (!upper)
        return name;
    QString key(name.size(), Qt::Uninitialized);
    char16_t* q = reinterpret_cast<char16_t*>(key.data());
    for (qsizetype i = 0; i < name.size(); ++i)
        q[i] = p[i] >= 'A' && p[i] <= 'Z' ? char16_t(p[i] + ('a' - 'A')) : p[i];
    return key;
}

void CardFolderNames::insert(const QString& name)
{
    const QString key = folded(name);
    const auto it = smallest_.find(key);
    if (it == smallest_.end()) {
        smallest_.insert(key, name);
        return;
    }
    if (*it == name)
        return;
    QStringList& all = clashes_[key];
    if (all.isEmpty())
        all.append(*it);
    if (!all.contains(name))
        all.append(name);
    if (name < *it)
        *it = name;
}

QString CardFolderNames::actualName(const QString& name) const
{
    const QString key = folded(name);
    const auto it = smallest_.constFind(key);
    if (it == smallest_.constEnd())
        return {};
    if (*it == name)
        return name;
    const auto all = clashes_.constFind(key);
    if (all != clashes_.constEnd() && all->contains(name))
        return name;
    return *it;
}
