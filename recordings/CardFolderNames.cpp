#include "recordings/CardFolderNames.h"

#include "platform/KeptFolderListings.h"

#include <QtCore/QVarLengthArray>
#include <QtCore/QtEndian>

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

// The order of count names, nameAt(i) giving the name at i.
template <typename NameAt>
std::vector<qsizetype> orderOfNames(qsizetype count, const NameAt& nameAt)
{
    std::vector<qsizetype> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Card names are ASCII: their lower-case bytes, made once into one buffer, order them as comparing
    // them ignoring case would, at a fraction of the cost. Any other name takes the full comparison.
    bool ascii = true;
    for (qsizetype n = 0; n < count; ++n) {
        const QString& name = nameAt(n);
        const char16_t* p = reinterpret_cast<const char16_t*>(name.utf16());
        for (qsizetype i = 0; ascii && i < name.size(); ++i)
            ascii = p[i] < 0x80;
        if (!ascii)
            break;
    }
    if (!ascii) {
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int c = nameAt(a).compare(nameAt(b), Qt::CaseInsensitive);
            return c != 0 ? c < 0 : nameAt(a) < nameAt(b);
        });
        return order;
    }
    // Each key in words of eight bytes, the first byte highest and the last word filled with zeros,
    // so that comparing words compares bytes. The first three words, which hold most card names
    // whole, stand in the key itself, which is small enough to be sorted quickly; the rest in a buffer
    // beside, found by the name's place.
    constexpr std::size_t kInline = 3;
    struct Key {
        quint64 words[kInline];
        quint32 index;
    };
    std::vector<quint64> rest;
    std::vector<quint32> more(order.size());  // the place of a name's fourth word in rest
    std::vector<Key, LargeAllocator<Key>> keys(order.size());
    std::vector<char> bytes;
    for (qsizetype n = 0; n < count; ++n) {
        const QString& name = nameAt(n);
        const char16_t* p = reinterpret_cast<const char16_t*>(name.utf16());
        Key& key = keys[std::size_t(n)];
        more[std::size_t(n)] = quint32(rest.size());
        key.index = quint32(n);
        // The folded bytes, zero filled to whole words and to the words the key holds.
        const qsizetype words = std::max<qsizetype>(kInline, (name.size() + 7) / 8);
        bytes.assign(std::size_t(words) * 8, 0);
        for (qsizetype i = 0; i < name.size(); ++i)
            bytes[std::size_t(i)] = char(p[i] >= 'A' && p[i] <= 'Z' ? p[i] + ('a' - 'A') : p[i]);
        for (qsizetype w = 0; w < words; ++w) {
            const quint64 word = qFromBigEndian<quint64>(bytes.data() + 8 * w);
            if (w < qsizetype(kInline))
                key.words[w] = word;
            else
                rest.push_back(word);
        }
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        for (std::size_t i = 0; i < kInline; ++i) {
            if (a.words[i] != b.words[i])
                return a.words[i] < b.words[i];
        }
        const QString& nameA = nameAt(a.index);
        const QString& nameB = nameAt(b.index);
        const std::size_t shared = (std::size_t(std::min(nameA.size(), nameB.size())) + 7) / 8;
        for (std::size_t i = kInline; i < shared; ++i) {
            const quint64 wa = rest[more[a.index] + i - kInline];
            const quint64 wb = rest[more[b.index] + i - kInline];
            if (wa != wb)
                return wa < wb;
        }
        if (nameA.size() != nameB.size())
            return nameA.size() < nameB.size();
        return nameA < nameB;
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].index;
    return order;
}

}  // namespace

std::vector<qsizetype> CardFolderNames::nameOrder(const QStringList& names)
{
    return orderOfNames(names.size(), [&](qsizetype at) -> const QString& { return names.at(at); });
}

std::vector<qsizetype> CardFolderNames::nameOrder(const FolderListing::Entries& entries)
{
    return orderOfNames(qsizetype(entries.size()),
                        [&](qsizetype at) -> const QString& { return entries[std::size_t(at)].name; });
}

std::size_t CardFolderNames::hash(QStringView text)
{
    // Four characters at a time, each step mixed by a multiplication; the end mixes the high bits
    // into the low ones, which pick the slot.
    constexpr quint64 kMix = 0xff51afd7ed558ccdULL;
    quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(text.size());
    const char16_t* p = text.utf16();
    qsizetype left = text.size();
    for (; left >= 4; left -= 4, p += 4) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        h = (h ^ word) * kMix;
        h ^= h >> 32;
    }
    quint64 word = 0;
    for (qsizetype i = 0; i < left; ++i)
        word |= quint64(p[i]) << (16 * i);
    h = (h ^ word) * kMix;
    h ^= h >> 29;
    return std::size_t(h);
}

CardFolderNames CardFolderNames::read(const QString& folder)
{
    CardFolderNames names;
    const QStringList entries = entriesOf(folder);
    names.reserve(entries.size());
    for (const QString& entry : entries)
        names.insert(entry);
    return names;
}

void CardFolderNames::reserve(qsizetype names)
{
    names_.reserve(std::size_t(names));
    // Card names are some twenty characters long.
    keys_.reserve(std::size_t(names) * 24);
    std::size_t size = 16;
    while (size < 2 * std::size_t(names))
        size *= 2;
    if (size > slots_.size())
        grow(size);
}

void CardFolderNames::grow(std::size_t size)
{
    slots_ = decltype(slots_)(size);
    for (std::size_t n = 0; n < names_.size(); ++n)
        place(n, hash(QStringView(keys_.data() + names_[n].offset, names_[n].length)));
}

void CardFolderNames::place(std::size_t name, std::size_t hash)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].name != 0)
        at = (at + 1) & mask;
    slots_[at] = {quint32(name + 1), quint32(hash >> 32), names_[name].offset, names_[name].length};
}

qsizetype CardFolderNames::find(QStringView key, std::size_t h) const
{
    if (slots_.empty())
        return -1;
    const quint32 tag = quint32(h >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = h & mask; slots_[at].name != 0; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.tag != tag || slot.length != quint32(key.size()))
            continue;
        if (std::equal(key.utf16(), key.utf16() + key.size(), keys_.data() + slot.offset))
            return qsizetype(slot.name - 1);
    }
    return -1;
}

void CardFolderNames::insert(const QString& name)
{
    const Folded folded(name);
    insertFolded(name, folded.view(), hash(folded.view()));
}

void CardFolderNames::insert(const QString& name, std::size_t key)
{
    const Folded folded(name);
    insertFolded(name, folded.view(), key);
}

void CardFolderNames::insertFolded(const QString& name, QStringView key, std::size_t h)
{
    const qsizetype found = find(key, h);
    if (found < 0) {
        if (2 * (names_.size() + 1) > slots_.size())
            grow(std::max<std::size_t>(16, 2 * slots_.size()));
        names_.push_back({quint32(keys_.size()), quint32(key.size()), name});
        keys_.insert(keys_.end(), key.utf16(), key.utf16() + key.size());
        place(names_.size() - 1, h);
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

const QString* CardFolderNames::spellingOf(QStringView name) const
{
    const Folded folded(name);
    const qsizetype found = find(folded.view(), hash(folded.view()));
    return found < 0 ? nullptr : &names_[std::size_t(found)].smallest;
}

std::size_t CardFolderNames::ask(QStringView name) const
{
    const std::size_t h = hash(Folded(name).view());
    if (!slots_.empty())
        __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
    return h;
}

void CardFolderNames::prepare(std::size_t key) const
{
    if (slots_.empty())
        return;
    const Slot& slot = slots_[key & (slots_.size() - 1)];
    if (slot.name == 0 || slot.tag != quint32(key >> 32))
        return;
    __builtin_prefetch(keys_.data() + slot.offset);
    __builtin_prefetch(&names_[slot.name - 1]);
}

const QString* CardFolderNames::spellingOf(QStringView name, std::size_t key) const
{
    const qsizetype found = find(Folded(name).view(), key);
    return found < 0 ? nullptr : &names_[std::size_t(found)].smallest;
}

QString CardFolderNames::actualName(const QString& name) const
{
    const Folded folded(name);
    const qsizetype found = find(folded.view(), hash(folded.view()));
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
