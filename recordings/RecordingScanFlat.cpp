#include "recordings/RecordingScanner.h"

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

void RecordingScanner::walkFlat()
{
    // One listing in name order (files and folders alike) answers both the walk and every partner look-up.
    const std::shared_ptr<const FolderListing> listing = KeptFolderListings::of(listFolder_);
    const FolderListing::Entries& entries = listing->entries();
    const std::vector<qsizetype> order = CardFolderNames::nameOrder(entries);
    // A folder named like a recording is no recording, nor anyone's partner (the listing's own entry
    // types answer this, without a look-up per name); nor is a link leaving the card.
    const auto skipped = [&](const FolderListing::Entry& entry) {
        return entry.folder || linkLeaves(entry, listFolder_, card_);
    };
    CardFolderNames names;
    names.reserve(qsizetype(entries.size()));
    // In the listing's order, which is the order the names lie in memory.
    insertNames(names, entries.size(), [&](std::size_t at) -> const QString* {
        return skipped(entries[at]) ? nullptr : &entries[at].name;
    });
    rowsOfStamp_.reserve(entries.size());
    rows_.reserve(entries.size());
    nextOfStamp_.reserve(entries.size());

    // Each name is read a few names before its row is made, its partner's slot in the names asked for
    // then: in a folder too large for the cache the look-ups of several names overlap.
    constexpr std::size_t kAhead = 8;
    struct Pending {
        TypeGroup group = TypeGroup::None;  // None: no row to make
        ScanRow file;
        StampText stamp;
        NameText partner;
        std::size_t partnerKey = 0;
    };
    std::array<Pending, kAhead> pending;
    QString prefix;
    QString extText;
    const auto read = [&](std::size_t k, Pending& next) {
        next.group = TypeGroup::None;
        prefetchAhead(entries, order, k);
        const qsizetype at = order[k];
        const QString& name = entries[std::size_t(at)].name;
        const RecordingType type = GetRecordPrefixType(prefix, name);
        timeLapseTest(type);
        const TypeGroup group = groupOf(type);
        if (group == TypeGroup::None)
            return;
        const RecordingExt ext = GetExtensionType(extText, name);
        if (ext == REC_EXT_NONE)
            return;
        if (skipped(entries[std::size_t(at)]))
            return;
        ScanRow file;
        file.category = StripRecordName(type, name, ext, next.stamp);
        if (file.category < 0)
            return;
        const QStringView stamp(next.stamp.constData(), next.stamp.size());
        rowsOfStamp_.ask(stamp);
        file.type = type;
        file.ext = ext;
        if (group == TypeGroup::OneCamera) {
            file.channels = RCH_SINGLE;
            file.event = eventText(stamp);
            file.front = name;
            file.rear = QStringLiteral("-");
        } else if (group == TypeGroup::Front) {
            file.front = name;
            next.partner = flatPartner(prefix, u'0', u'1', stamp, extText);
            next.partnerKey = names.ask(next.partner.view());
        } else {
            file.rear = name;
            next.partner = flatPartner(prefix, u'1', u'0', stamp, extText);
            next.partnerKey = names.ask(next.partner.view());
        }
        next.group = group;
        next.file = std::move(file);
    };
    for (std::size_t k = 0; k < order.size() + kAhead; ++k) {
        pumpIfDue();
        if (k >= kAhead) {
            Pending& due = pending[(k - kAhead) % kAhead];
            const QStringView stamp(due.stamp.constData(), due.stamp.size());
            const QStringView partner = due.partner.view();
            if (due.group == TypeGroup::OneCamera)
                append(std::move(due.file), stamp);
            else if (due.group == TypeGroup::Front)
                addFront(std::move(due.file), stamp, partner, names.spellingOf(partner, due.partnerKey));
            else if (due.group == TypeGroup::Rear)
                addRear(std::move(due.file), stamp, partner, names.spellingOf(partner, due.partnerKey));
        }
        if (k >= kAhead / 2 && k - kAhead / 2 < order.size()) {
            const Pending& halfway = pending[(k - kAhead / 2) % kAhead];
            if (halfway.group == TypeGroup::Front || halfway.group == TypeGroup::Rear)
                names.prepare(halfway.partnerKey);
            if (halfway.group != TypeGroup::None)
                rowsOfStamp_.prepare(QStringView(halfway.stamp.constData(), halfway.stamp.size()));
        }
        if (k < order.size())
            read(k, pending[k % kAhead]);
    }
}
