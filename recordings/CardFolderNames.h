#pragma once
// The names in one folder of a card, answered in any case as the card's own file system would: a
// listing read once stands in for one look-up per name, which on a case-sensitive file system costs
// a whole folder listing for every name that is not spelled as on disk. A scan asks it once or twice
// per file of folders of hundreds of thousands of files, so a look-up copies nothing onto the heap.

#include "platform/FolderListing.h"
#include "platform/LargePages.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <vector>

class CardFolderNames {
public:
    CardFolderNames() = default;
    // A table holds a folder's every name; a copy of it per look-up made opening a large card grow with
    // the square of its recordings, so it only moves.
    CardFolderNames(const CardFolderNames&) = delete;
    CardFolderNames& operator=(const CardFolderNames&) = delete;
    CardFolderNames(CardFolderNames&&) noexcept = default;
    CardFolderNames& operator=(CardFolderNames&&) noexcept = default;

    // Every entry of the folder (files, folders, links, hidden ones), or none when it cannot be read.
    static CardFolderNames read(const QString& folder);
    // The positions of names in name order: ignoring case first, then exact, so that the order does
    // not depend on the file system; of a folder listing's entries without a list of names.
    static std::vector<qsizetype> nameOrder(const QStringList& names);
    static std::vector<qsizetype> nameOrder(const FolderListing::Entries& entries);

    void reserve(qsizetype names);
    void insert(const QString& name);
    // The same with key = ask(name), asked a few names before: a walk that fills a large table so
    // overlaps the waits on memory of several names.
    void insert(const QString& name, std::size_t key);
    bool isEmpty() const { return names_.empty(); }
    bool contains(QStringView name) const { return spellingOf(name) != nullptr; }
    // The first in sorted order of the names that match name in any case, as kept here (valid until
    // the next insert); null when there is none.
    const QString* spellingOf(QStringView name) const;
    // A look-up in steps, for a walk that asks about several names at once so that in a large folder
    // their waits on memory overlap: ask(name) brings the place where the look-up starts into the
    // cache, and returns its key; prepare(key), some time later, the name found there; spellingOf(name,
    // key) at the end answers as spellingOf(name).
    std::size_t ask(QStringView name) const;
    void prepare(std::size_t key) const;
    const QString* spellingOf(QStringView name, std::size_t key) const;
    // The name as on disk: the exact one when present, else the first matching one in sorted order;
    // empty when there is none.
    QString actualName(const QString& name) const;

    // A quick hash of a text, for tables of names a scan fills and asks once or more per file.
    static std::size_t hash(QStringView text);

private:
    // A folded name (with its hash) its place in names_, or -1.
    qsizetype find(QStringView key, std::size_t hash) const;
    void insertFolded(const QString& name, QStringView key, std::size_t hash);
    void grow(std::size_t size);
    void place(std::size_t name, std::size_t hash);

    // The folded names one after the other; each name's part of it, with the first in sorted order of
    // the names that fold to it.
    std::vector<char16_t, LargeAllocator<char16_t>> keys_;
    struct Name {
        quint32 offset;
        quint32 length;
        QString smallest;
    };
    std::vector<Name, LargeAllocator<Name>> names_;
    // Open addressing over names_: a place in names_ plus one (0: free) and the top half of the key's
    // hash, which most probes that miss are settled by, without reading the key.
    struct Slot {
        quint32 name = 0;
        quint32 tag = 0;
        quint32 offset = 0;  // the folded name's place in keys_, and its length
        quint32 length = 0;
    };
    std::vector<Slot, LargeAllocator<Slot, true>> slots_;
    // Folded name -> all the names that fold to it, where there is more than one.
    QHash<QString, QStringList> clashes_;
};
