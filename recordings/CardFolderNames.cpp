#include "recordings/CardFolderNames.h"

#include "platform/KeptFolderListings.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <cstring>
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

// A name case-folded: an ASCII name by a plain loop into a buffer of its own, which gives the same
// text as the full folding without a copy on the heap.
class Folded {
public:
    explicit Folded(QStringView name)
    {
        const char16_t* p = name.utf16();
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (p[i] >= 0x80) {
                full_ = name.toString().toCaseFolded();
                view_ = full_;
                return;
            }
        }
        ascii_.resize(name.size());
        char16_t* q = ascii_.data();
        for (qsizetype i = 0; i < name.size(); ++i)
            q[i] = p[i] >= 'A' && p[i] <= 'Z' ? char16_t(p[i] + ('a' - 'A')) : p[i];
        view_ = QStringView(ascii_.constData(), ascii_.size());
    }
    QStringView view() const { return view_; }

private:
    QVarLengthArray<char16_t, 64> ascii_;
    QString full_;
    QStringView view_;
};

std::size_t slotOf(QStringView key, std::size_t mask)
{
    return qHash(key, 0) & mask;
}

}  // namespace

CardFolderNames CardFolderNames::read(const QString& folder)
{
    CardFolderNames names;
    const QStringList entries = entriesOf(folder);
    names.reserve(entries.size());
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
    // Card names are ASCII: their lower-case bytes, made once into one buffer, order them as comparing
    // them ignoring case would, at a fraction of the cost. Any other name takes the full comparison.
    std::size_t total = 0;
    bool ascii = true;
    for (const QString& name : names) {
        total += std::size_t(name.size());
        const char16_t* p = reinterpret_cast<const char16_t*>(name.utf16());
        for (qsizetype i = 0; ascii && i < name.size(); ++i)
            ascii = p[i] < 0x80;
        if (!ascii)
            break;
    }
    if (!ascii) {
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int c = names.at(a).compare(names.at(b), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : names.at(a) < names.at(b);
        });
        return order;
    }
    std::vector<char> bytes(total);
    struct Key {
        const char* bytes;
        std::size_t length;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(order.size());
    char* q = bytes.data();
    for (qsizetype n = 0; n < names.size(); ++n) {
        const QString& name = names.at(n);
        const char16_t* p = reinterpret_cast<const char16_t*>(name.utf16());
        keys.push_back({q, std::size_t(name.size()), n});
        for (qsizetype i = 0; i < name.size(); ++i)
            *q++ = char(p[i] >= 'A' && p[i] <= 'Z' ? p[i] + ('a' - 'A') : p[i]);
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        const int c = std::memcmp(a.bytes, b.bytes, std::min(a.length, b.length));
        if (c != 0)
            return c < 0;
        if (a.length != b.length)
            return a.length < b.length;
        return names.at(a.index) < names.at(b.index);
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return order;
}

void CardFolderNames::reserve(qsizetype names)
{
    names_.reserve(std::size_t(names));
    std::size_t size = 16;
    while (size < 2 * std::size_t(names))
        size *= 2;
    if (size > slots_.size())
        grow(size);
}

void CardFolderNames::grow(std::size_t size)
{
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t n = 0; n < names_.size(); ++n) {
        std::size_t at = slotOf(QStringView(keys_.data() + names_[n].offset, names_[n].length), mask);
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = quint32(n + 1);
    }
}

qsizetype CardFolderNames::find(QStringView key) const
{
    if (slots_.empty())
        return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = slotOf(key, mask); slots_[at] != 0; at = (at + 1) & mask) {
        const Name& name = names_[slots_[at] - 1];
        if (name.length == key.size() &&
            std::equal(key.utf16(), key.utf16() + key.size(), keys_.data() + name.offset))
            return qsizetype(slots_[at] - 1);
    }
    return -1;
}

void CardFolderNames::insert(const QString& name)
{
    const Folded folded(name);
    const QStringView key = folded.view();
    const qsizetype found = find(key);
    if (found < 0) {
        if (2 * (names_.size() + 1) > slots_.size())
            grow(std::max<std::size_t>(16, 2 * slots_.size()));
        names_.push_back({keys_.size(), key.size(), name});
        keys_.insert(keys_.end(), key.utf16(), key.utf16() + key.size());
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = slotOf(key, mask);
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = quint32(names_.size());
        return;
    }
    QString& smallest = names_[std::size_t(found)].smallest;
    if (smallest == name)
        return;
    QStringList& all = clashes_[key.toString()];
    if (all.isEmpty())
        all.append(smallest);
    if (!all.contains(name))
        all.append(name);
    if (name < smallest)
        smallest = name;
}

bool CardFolderNames::contains(QStringView name) const
{
    return find(Folded(name).view()) >= 0;
}

QString CardFolderNames::actualName(const QString& name) const
{
    const Folded folded(name);
    const qsizetype found = find(folded.view());
    if (found < 0)
        return {};
    const QString& smallest = names_[std::size_t(found)].smallest;
    if (smallest == name)
        return name;
    const auto all = clashes_.constFind(folded.view().toString());
    if (all != clashes_.constEnd() && all->contains(name))
        return name;
    return smallest;
}
