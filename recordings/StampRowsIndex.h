#pragma once
// The recording scan's index of the rows it has made, by stamp: every file of a large card looks its
// moment up once or more, so the index is an open-addressing table over the stamps the rows already
// hold, with no copy of a stamp made for a look-up. Used by RecordingScanner only.

#include "platform/LargePages.h"
#include "recordings/CardFolderNames.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <algorithm>
#include <cstddef>
#include <vector>

// The rows of each stamp in table order: the first and the last one (each row knows its next one),
// found by the stamp. One look-up or more per file of a large card: no copy of the stamp is made.
class StampRowsIndex {
public:
    struct Rows {
        QString stamp;
        int first;
        int last;
    };

    void reserve(std::size_t stamps)
    {
        groups_.reserve(stamps);
        std::size_t size = 16;
        while (size < 2 * stamps)
            size *= 2;
        if (size > slots_.size())
            grow(size);
    }
    Rows* find(QStringView stamp)
    {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = CardFolderNames::hash(stamp) & mask; slots_[at] != 0; at = (at + 1) & mask) {
            Rows& rows = groups_[slots_[at] - 1];
            if (rows.stamp == stamp)
                return &rows;
        }
        return nullptr;
    }
    // A look-up in steps, as CardFolderNames's: ask brings the stamp's first slot into the cache,
    // prepare (some time later) the rows that slot names.
    void ask(QStringView stamp) const
    {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[CardFolderNames::hash(stamp) & (slots_.size() - 1)]);
    }
    void prepare(QStringView stamp) const
    {
        if (slots_.empty())
            return;
        const quint32 slot = slots_[CardFolderNames::hash(stamp) & (slots_.size() - 1)];
        if (slot != 0)
            __builtin_prefetch(&groups_[slot - 1]);
    }
    // A stamp not in the index yet, with its first row.
    void insert(const QString& stamp, int row)
    {
        if (2 * (groups_.size() + 1) > slots_.size())
            grow(std::max<std::size_t>(16, 2 * slots_.size()));
        groups_.push_back({stamp, row, row});
        place(groups_.size() - 1);
    }
    const std::vector<Rows, LargeAllocator<Rows>>& groups() const { return groups_; }

private:
    void grow(std::size_t size)
    {
        slots_ = decltype(slots_)(size);
        for (std::size_t g = 0; g < groups_.size(); ++g)
            place(g);
    }
    void place(std::size_t group)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = CardFolderNames::hash(groups_[group].stamp) & mask;
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = quint32(group + 1);
    }

    std::vector<Rows, LargeAllocator<Rows>> groups_;
    std::vector<quint32, LargeAllocator<quint32, true>>
        slots_;  // 0 is free, else a place in groups_ plus one
};
