#include "recordings/RecordingScanner.h"

#include "recordings/CameraFolderNames.h"
#include "recordings/ReadAhead.h"

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

namespace {

// The files below folder (links to files on the card too, never into a linked folder), each folder's
// entries in the card's name order: visit(depth, names) for each, names holding the first three names
// of its path below the folder (depth of them), as texts of the listings, which held keeps alive. Every
// folder's kept listing is asked, so none is read twice.
template <typename Visit>
void walkFiles(const QString& folder, const QString& card, int depth, std::array<const QString*, 3>& names,
               std::vector<std::shared_ptr<const FolderListing>>& held, Visit& visit)
{
    const std::shared_ptr<const FolderListing> listing = KeptFolderListings::of(folder);
    held.push_back(listing);
    const std::vector<qsizetype> order = CardFolderNames::nameOrder(listing->entries());
    for (std::size_t k = 0; k < order.size(); ++k) {
        prefetchAhead(listing->entries(), order, k);
        const FolderListing::Entry& entry = listing->entries()[std::size_t(order[k])];
        if (depth < 3)
            names[std::size_t(depth)] = &entry.name;
        if (entry.folder) {
            // A linked folder may point above itself; walking it could loop forever.
            if (!entry.link)
                walkFiles(folder + QLatin1Char('/') + entry.name, card, depth + 1, names, held, visit);
        } else if (!entry.broken && !linkLeaves(entry, folder, card)) {
            visit(depth + 1, names);
        }
    }
}

}  // namespace

// The walk of a card with type folders. As in the flat walk, each file is read a few files before its
// row is made, a front file's partner's slot asked for then, so that the look-ups in a large camera
// folder overlap. A front file looks for its rear partner; a rear file only when no front file made
// its moment's row: that is asked halfway, when the index's slot asked for at the read has come in,
// and its partner looked for only then.
class RecordingScanner::TypeFolderWalk {
public:
    static constexpr std::size_t kAhead = 8;

    struct Slot {
        TypeGroup group = TypeGroup::None;  // None: no row to make
        ScanRow file;
        StampText stamp;
        NameText partner;
        const CardFolderNames* partnerNames = nullptr;  // null: no partner looked for
        std::size_t partnerKey = 0;
        const QString* typeFolder = nullptr;  // a rear file's, for its partner's folder
    };

    explicit TypeFolderWalk(RecordingScanner& scan);

    std::size_t size() const { return m_files.size(); }

    void step() { m_scan.pumpIfDue(); }
    void read(std::size_t k, Slot& next);
    void prepare(Slot& halfway);
    void handOver(Slot& due);

private:
    RecordingScanner& m_scan;
    QString m_root;
    // The listings whose texts m_files points to, held until the end.
    std::vector<std::shared_ptr<const FolderListing>> m_held;
    TypeFolderFiles m_files;
    CameraFolderNames m_cameras{m_root, m_files};
    const QString m_cameraF = QStringLiteral("F");
    const QString m_cameraR = QStringLiteral("R");
    QString m_prefix;
    QString m_extText;
    // The files of one folder come one after the other, with the same folder texts: their type is
    // asked once for all of them.
    RecordingType m_type = REC_TYPE_NONE;
    const TypeFolderFile* m_typeOf = nullptr;
};

void RecordingScanner::walkTypeFolders()
{
    TypeFolderWalk walk(*this);
    readAhead<TypeFolderWalk::kAhead>(walk.size(), walk);
}

// The listing step: every file deep enough to be a recording, and the runs of each camera folder's.
RecordingScanner::TypeFolderWalk::TypeFolderWalk(RecordingScanner& scan)
    : m_scan(scan), m_root(scan.listFolder_)
{
    if (m_root.size() > 1 && m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
    std::array<const QString*, 3> names{};
    auto visit = [&](int depth, const std::array<const QString*, 3>& path) {
        scan.pumpIfDue();
        if (depth < 3)
            return;
        m_files.push_back({path[0], path[1], path[2]});
    };
    walkFiles(m_root, scan.card_, 0, names, m_held, visit);
    for (std::size_t first = 0; first < m_files.size();) {
        std::size_t end = first + 1;
        while (end < m_files.size() && m_files[end].typeFolder == m_files[first].typeFolder &&
               m_files[end].camera == m_files[first].camera)
            ++end;
        scan.pumpIfDue();
        m_cameras.noteRun(first, end);
        first = end;
    }
    scan.rowsOfStamp_.reserve(m_files.size());
    scan.rows_.reserve(m_files.size());
    scan.nextOfStamp_.reserve(m_files.size());
}

void RecordingScanner::TypeFolderWalk::read(std::size_t k, Slot& next)
{
    // The names are read in the card's name order, not in the order they lie in memory.
    if (k + 2 * kAhead < m_files.size())
        __builtin_prefetch(m_files[k + 2 * kAhead].name);
    if (k + kAhead < m_files.size())
        __builtin_prefetch(m_files[k + kAhead].name->constData());
    const TypeFolderFile& entry = m_files[k];
    next.group = TypeGroup::None;
    next.partnerNames = nullptr;
    if (!m_typeOf || entry.typeFolder != m_typeOf->typeFolder || entry.camera != m_typeOf->camera) {
        m_type = GetRecordPrefixFromFolder(m_prefix, *entry.typeFolder, *entry.camera);
        m_typeOf = &entry;
    }
    m_scan.timeLapseTest(m_type);
    const TypeGroup group = groupOf(m_type);
    if (group != TypeGroup::Front && group != TypeGroup::Rear)
        return;
    const QString& name = *entry.name;
    const RecordingExt ext = GetExtensionTypeOfName(name, m_extText);
    if (ext == REC_EXT_NONE)
        return;
    ScanRow file;
    file.category = RecordNameToStamp(name, m_type, ext, next.stamp);
    if (file.category < 0)
        return;
    m_scan.rowsOfStamp_.ask(QStringView(next.stamp.constData(), next.stamp.size()));
    file.type = m_type;
    file.ext = ext;
    if (group == TypeGroup::Front) {
        file.front = name;
        next.partner = typeFolderPartner(name, QLatin1Char('F'), QLatin1Char('R'));
        next.partnerNames = &m_cameras.partnerNames(entry.typeFolder, m_cameraR);
        next.partnerKey = next.partnerNames->ask(next.partner.view());
    } else {
        file.rear = name;
        next.typeFolder = entry.typeFolder;
    }
    next.group = group;
    next.file = std::move(file);
}

void RecordingScanner::TypeFolderWalk::prepare(Slot& halfway)
{
    // A rear file's look-up of its row here has already brought in what the row's step reads.
    if (halfway.group == TypeGroup::Rear) {
        if (m_scan.rowsOfStamp_.find(QStringView(halfway.stamp.constData(), halfway.stamp.size())))
            return;
        halfway.partner = typeFolderPartner(halfway.file.rear, QLatin1Char('R'), QLatin1Char('F'));
        halfway.partnerNames = &m_cameras.partnerNames(halfway.typeFolder, m_cameraF);
        halfway.partnerKey = halfway.partnerNames->ask(halfway.partner.view());
    } else if (halfway.group == TypeGroup::Front) {
        halfway.partnerNames->prepare(halfway.partnerKey);
        m_scan.rowsOfStamp_.prepare(QStringView(halfway.stamp.constData(), halfway.stamp.size()));
    }
}

void RecordingScanner::TypeFolderWalk::handOver(Slot& due)
{
    const QStringView stamp(due.stamp.constData(), due.stamp.size());
    const QStringView partner = due.partnerNames ? due.partner.view() : QStringView();
    const QString* onDisk =
        due.partnerNames ? due.partnerNames->spellingOf(partner, due.partnerKey) : nullptr;
    if (due.group == TypeGroup::Front)
        m_scan.addFront(std::move(due.file), stamp, partner, onDisk);
    else if (due.group == TypeGroup::Rear)
        m_scan.addRear(std::move(due.file), stamp, partner, onDisk);
}
