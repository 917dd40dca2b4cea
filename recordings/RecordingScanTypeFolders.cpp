#include "recordings/RecordingScanner.h"

#include "platform/CardPaths.h"

#include <QtCore/QHash>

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

void RecordingScanner::walkTypeFolders()
{
    QString root = listFolder_;
    if (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The type folder, camera folder and name (or the folder below the camera folder holding it) of
    // every file deep enough to be a recording; the names seen in each camera folder answer the
    // partner look-ups. The texts are the listings' own, held here until the end: one folder's entries
    // share the same type and camera texts, so a comparison of places tells a folder change.
    struct Entry {
        const QString* typeFolder;
        const QString* camera;
        const QString* name;
    };
    std::vector<Entry, LargeAllocator<Entry>> entries;
    std::vector<std::shared_ptr<const FolderListing>> held;
    std::array<const QString*, 3> names{};
    auto visit = [&](int depth, const std::array<const QString*, 3>& path) {
        pumpIfDue();
        if (depth < 3)
            return;
        entries.push_back({path[0], path[1], path[2]});
    };
    walkFiles(root, card_, 0, names, held, visit);
    // The files of one folder come one after the other: each camera folder's runs of files are noted
    // here, and its table of names is made when a partner is first looked for in it. A front file looks
    // for its rear partner; a rear file only when no front file made its moment's row, so on a card of
    // pairs the front folders' tables are never made.
    struct CameraFolder {
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        bool made = false;
        CardFolderNames names;
    };
    QHash<QString, CameraFolder> cameraNames;
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t end = first + 1;
        while (end < entries.size() && entries[end].typeFolder == entries[first].typeFolder &&
               entries[end].camera == entries[first].camera)
            ++end;
        pumpIfDue();
        CameraFolder& folder =
            cameraNames[*entries[first].typeFolder + QLatin1Char('/') + *entries[first].camera];
        folder.runs.emplace_back(first, end);
        first = end;
    }
    const auto madeNames = [&](CameraFolder& folder) -> const CardFolderNames& {
        if (!folder.made) {
            folder.made = true;
            std::size_t files = 0;
            for (const auto& run : folder.runs)
                files += run.second - run.first;
            folder.names.reserve(qsizetype(files));
            for (const auto& run : folder.runs)
                insertNames(folder.names, run.second - run.first,
                            [&](std::size_t at) -> const QString* { return entries[run.first + at].name; });
        }
        return folder.names;
    };

    // The camera folder a partner is looked for in, as found on disk; a missing one holds nothing.
    QHash<QString, const CardFolderNames*> partnerFolders;
    const CardFolderNames none;
    const auto partnerFolderNames = [&](const QString& typeFolder,
                                        const QString& camera) -> const CardFolderNames& {
        const QString key = typeFolder + QLatin1Char('/') + camera;
        auto it = partnerFolders.find(key);
        if (it == partnerFolders.end()) {
            const QString found = resolveListedPath(joinCardPath(joinCardPath(root, typeFolder), camera));
            const QString actual = found.mid(found.lastIndexOf(QLatin1Char('/')) + 1);
            const auto names = cameraNames.find(typeFolder + QLatin1Char('/') + actual);
            it = partnerFolders.insert(
                key, found.isEmpty() || names == cameraNames.end() ? &none : &madeNames(*names));
        }
        return **it;
    };
    // The last answer, which the next file of the same folder asks for again.
    const CardFolderNames* lastNames = nullptr;
    const QString* lastType = nullptr;
    const QString* lastCamera = nullptr;
    const auto partnerNames = [&](const QString* typeFolder,
                                  const QString& camera) -> const CardFolderNames& {
        if (lastNames && typeFolder == lastType && &camera == lastCamera)
            return *lastNames;
        lastNames = &partnerFolderNames(*typeFolder, camera);
        lastType = typeFolder;
        lastCamera = &camera;
        return *lastNames;
    };

    rowsOfStamp_.reserve(entries.size());
    rows_.reserve(entries.size());
    nextOfStamp_.reserve(entries.size());
    const QString cameraF = QStringLiteral("F");
    const QString cameraR = QStringLiteral("R");
    QString prefix;
    QString extText;
    // As in the flat walk: each file is read a few files before its row is made, a front file's
    // partner's slot asked for then, so that the look-ups in a large camera folder overlap. A rear
    // file's partner counts only where its moment has no row yet: that is asked halfway, when the
    // index's slot asked for at the read has come in, and its partner looked for only then.
    constexpr std::size_t kAhead = 8;
    struct Pending {
        TypeGroup group = TypeGroup::None;  // None: no row to make
        ScanRow file;
        StampText stamp;
        NameText partner;
        const CardFolderNames* partnerNames = nullptr;  // null: no partner looked for
        std::size_t partnerKey = 0;
        const QString* typeFolder = nullptr;  // a rear file's, for its partner's folder
    };
    std::array<Pending, kAhead> pending;
    // The files of one folder come one after the other, with the same folder texts: their type is
    // asked once for all of them.
    RecordingType type = REC_TYPE_NONE;
    const Entry* typeOf = nullptr;
    const auto read = [&](const Entry& entry, Pending& next) {
        next.group = TypeGroup::None;
        next.partnerNames = nullptr;
        if (!typeOf || entry.typeFolder != typeOf->typeFolder || entry.camera != typeOf->camera) {
            type = GetRecordPrefixFromFolder(prefix, *entry.typeFolder, *entry.camera);
            typeOf = &entry;
        }
        timeLapseTest(type);
        const TypeGroup group = groupOf(type);
        if (group != TypeGroup::Front && group != TypeGroup::Rear)
            return;
        const QString& name = *entry.name;
        const RecordingExt ext = GetExtensionTypeOfName(name, extText);
        if (ext == REC_EXT_NONE)
            return;
        ScanRow file;
        file.category = RecordNameToStamp(name, type, ext, next.stamp);
        if (file.category < 0)
            return;
        rowsOfStamp_.ask(QStringView(next.stamp.constData(), next.stamp.size()));
        file.type = type;
        file.ext = ext;
        if (group == TypeGroup::Front) {
            file.front = name;
            next.partner = typeFolderPartner(name, QLatin1Char('F'), QLatin1Char('R'));
            next.partnerNames = &partnerNames(entry.typeFolder, cameraR);
            next.partnerKey = next.partnerNames->ask(next.partner.view());
        } else {
            file.rear = name;
            next.typeFolder = entry.typeFolder;
        }
        next.group = group;
        next.file = std::move(file);
    };
    const auto rearPartner = [&](Pending& halfway) {
        if (rowsOfStamp_.find(QStringView(halfway.stamp.constData(), halfway.stamp.size())))
            return;
        halfway.partner = typeFolderPartner(halfway.file.rear, QLatin1Char('R'), QLatin1Char('F'));
        halfway.partnerNames = &partnerNames(halfway.typeFolder, cameraF);
        halfway.partnerKey = halfway.partnerNames->ask(halfway.partner.view());
    };
    for (std::size_t k = 0; k < entries.size() + kAhead; ++k) {
        pumpIfDue();
        if (k >= kAhead) {
            Pending& due = pending[(k - kAhead) % kAhead];
            const QStringView stamp(due.stamp.constData(), due.stamp.size());
            const QStringView partner = due.partnerNames ? due.partner.view() : QStringView();
            const QString* onDisk =
                due.partnerNames ? due.partnerNames->spellingOf(partner, due.partnerKey) : nullptr;
            if (due.group == TypeGroup::Front)
                addFront(std::move(due.file), stamp, partner, onDisk);
            else if (due.group == TypeGroup::Rear)
                addRear(std::move(due.file), stamp, partner, onDisk);
        }
        if (k >= kAhead / 2 && k - kAhead / 2 < entries.size()) {
            Pending& halfway = pending[(k - kAhead / 2) % kAhead];
            // A rear file's look-up of its row here has already brought in what the row's step reads.
            if (halfway.group == TypeGroup::Rear) {
                rearPartner(halfway);
            } else if (halfway.group == TypeGroup::Front) {
                halfway.partnerNames->prepare(halfway.partnerKey);
                rowsOfStamp_.prepare(QStringView(halfway.stamp.constData(), halfway.stamp.size()));
            }
        }
        // The names are read in the card's name order, not in the order they lie in memory.
        if (k + 2 * kAhead < entries.size())
            __builtin_prefetch(entries[k + 2 * kAhead].name);
        if (k + kAhead < entries.size())
            __builtin_prefetch(entries[k + kAhead].name->constData());
        if (k < entries.size())
            read(entries[k], pending[k % kAhead]);
    }
}
