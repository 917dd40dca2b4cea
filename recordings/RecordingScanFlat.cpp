#include "recordings/RecordingScanner.h"

#include "recordings/ReadAhead.h"

#include <cstddef>
#include <memory>
#include <utility>

// The walk of a flat card: one listing in name order (files and folders alike) answers both the walk
// and every partner look-up. Each name is read a few names before its row is made, its partner's slot
// in the names asked for then: in a folder too large for the cache the look-ups of several names
// overlap.
class RecordingScanner::FlatWalk {
public:
    static constexpr std::size_t kAhead = 8;

    struct Slot {
        TypeGroup group = TypeGroup::None;  // None: no row to make
        ScanRow file;
        StampText stamp;
        NameText partner;
        std::size_t partnerKey = 0;
    };

    // The listing step: the folder's names in name order, and their table in any case.
    explicit FlatWalk(RecordingScanner& scan)
        : m_scan(scan),
          m_listing(KeptFolderListings::of(scan.listFolder_)),
          m_entries(m_listing->entries()),
          m_order(CardFolderNames::nameOrder(m_entries))
    {
        m_names.reserve(qsizetype(m_entries.size()));
        // In the listing's order, which is the order the names lie in memory.
        insertNames(m_names, m_entries.size(), [&](std::size_t at) -> const QString* {
            return skipped(m_entries[at]) ? nullptr : &m_entries[at].name;
        });
        scan.rowsOfStamp_.reserve(m_entries.size());
        scan.rows_.reserve(m_entries.size());
        scan.nextOfStamp_.reserve(m_entries.size());
    }

    std::size_t size() const { return m_order.size(); }

    void step() { m_scan.pumpIfDue(); }
    void read(std::size_t k, Slot& next);
    void prepare(Slot& halfway);
    void handOver(Slot& due);

private:
    // A folder named like a recording is no recording, nor anyone's partner (the listing's own entry
    // types answer this, without a look-up per name); nor is a link leaving the card.
    bool skipped(const FolderListing::Entry& entry) const
    {
        return entry.folder || linkLeaves(entry, m_scan.listFolder_, m_scan.card_);
    }

    RecordingScanner& m_scan;
    const std::shared_ptr<const FolderListing> m_listing;
    const FolderListing::Entries& m_entries;
    const std::vector<qsizetype> m_order;
    CardFolderNames m_names;
    QString m_prefix;
    QString m_extText;
};

void RecordingScanner::walkFlat()
{
    FlatWalk walk(*this);
    readAhead<FlatWalk::kAhead>(walk.size(), walk);
}

void RecordingScanner::FlatWalk::read(std::size_t k, Slot& next)
{
    next.group = TypeGroup::None;
    prefetchAhead(m_entries, m_order, k);
    const qsizetype at = m_order[k];
    const QString& name = m_entries[std::size_t(at)].name;
    const RecordingType type = GetRecordPrefixType(m_prefix, name);
    m_scan.timeLapseTest(type);
    const TypeGroup group = groupOf(type);
    if (group == TypeGroup::None)
        return;
    const RecordingExt ext = GetExtensionType(m_extText, name);
    if (ext == REC_EXT_NONE)
        return;
    if (skipped(m_entries[std::size_t(at)]))
        return;
    ScanRow file;
    file.category = StripRecordName(type, name, ext, next.stamp);
    if (file.category < 0)
        return;
    const QStringView stamp(next.stamp.constData(), next.stamp.size());
    m_scan.rowsOfStamp_.ask(stamp);
    file.type = type;
    file.ext = ext;
    if (group == TypeGroup::OneCamera) {
        file.channels = RCH_SINGLE;
        file.event = m_scan.eventText(stamp);
        file.front = name;
        file.rear = QStringLiteral("-");
    } else if (group == TypeGroup::Front) {
        file.front = name;
        next.partner = flatPartner(m_prefix, u'0', u'1', stamp, m_extText);
        next.partnerKey = m_names.ask(next.partner.view());
    } else {
        file.rear = name;
        next.partner = flatPartner(m_prefix, u'1', u'0', stamp, m_extText);
        next.partnerKey = m_names.ask(next.partner.view());
    }
    next.group = group;
    next.file = std::move(file);
}

void RecordingScanner::FlatWalk::prepare(Slot& halfway)
{
    if (halfway.group == TypeGroup::Front || halfway.group == TypeGroup::Rear)
        m_names.prepare(halfway.partnerKey);
    if (halfway.group != TypeGroup::None)
        m_scan.rowsOfStamp_.prepare(QStringView(halfway.stamp.constData(), halfway.stamp.size()));
}

void RecordingScanner::FlatWalk::handOver(Slot& due)
{
    const QStringView stamp(due.stamp.constData(), due.stamp.size());
    const QStringView partner = due.partner.view();
    if (due.group == TypeGroup::OneCamera)
        m_scan.append(std::move(due.file), stamp);
    else if (due.group == TypeGroup::Front)
        m_scan.addFront(std::move(due.file), stamp, partner, m_names.spellingOf(partner, due.partnerKey));
    else if (due.group == TypeGroup::Rear)
        m_scan.addRear(std::move(due.file), stamp, partner, m_names.spellingOf(partner, due.partnerKey));
}
