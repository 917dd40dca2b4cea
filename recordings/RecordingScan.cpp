#include "recordings/RecordingScan.h"

#include "common/CardLayout.h"
#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "common/StringCompare.h"
#include "platform/CardPaths.h"
#include "platform/KeptFolderListings.h"
#include "platform/PathResolver.h"
#include "recordings/CardFolderNames.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

// The time every scan took; shown with QT_LOGGING_RULES="kcv.player.scan.debug=true".
Q_LOGGING_CATEGORY(lcRecordingScan, "kcv.player.scan", QtInfoMsg)

QString g_RecordStopPath;
BOOL g_RecordStopFound = FALSE;

namespace {

const StateReset reset([] {
    g_RecordStopPath.clear();
    g_RecordStopFound = FALSE;
});

// Time-lapse recordings play as such only on the device that writes them, which names its card so.
const QString kTimeLapseLabel = QStringLiteral("KCV-7100-B");

enum class TypeGroup { None, OneCamera, Front, Rear };

TypeGroup groupOf(RecordingType type)
{
    switch (type) {
        case REC_TYPE_DRIVE:
        case REC_TYPE_PARKING:
        case REC_TYPE_EVENT:
        case REC_TYPE_MANUAL:
        case REC_TYPE_PARKING_EVENT:
        case REC_TYPE_DRF0:
            return TypeGroup::OneCamera;
        case REC_TYPE_DRIVE_FRONT:
        case REC_TYPE_PARKING_FRONT:
        case REC_TYPE_EVENT_FRONT:
        case REC_TYPE_MANUAL_FRONT:
        case REC_TYPE_PARKING_EVENT_FRONT:
        case REC_TYPE_TIMELAPSE_FRONT:
            return TypeGroup::Front;
        case REC_TYPE_DRIVE_REAR:
        case REC_TYPE_PARKING_REAR:
        case REC_TYPE_EVENT_REAR:
        case REC_TYPE_MANUAL_REAR:
        case REC_TYPE_PARKING_EVENT_REAR:
        case REC_TYPE_DRF1:
        case REC_TYPE_TIMELAPSE_REAR:
            return TypeGroup::Rear;
        default:
            return TypeGroup::None;
    }
}

bool isCardRootModel(int modelCode)
{
    return ModelUsesVideoFolder(modelCode);
}

// A row while the scan builds it; written out as text at the end.
struct ScanRow {
    int channels = 0;
    int type = 0;
    int event = 0;
    int category = 0;
    QString stamp;
    QString front;
    QString rear;
    int ext = 0;
};

// The type-folder layout's partner: the last 'F' (or 'R') of the name swapped when ".MP4" follows it.
QString typeFolderPartner(const QString& name, QChar from, QChar to)
{
    const qsizetype at = name.lastIndexOf(from);
    if (at < 0 || QStringView(name).mid(at + 1, 4) != QLatin1String(".MP4"))
        return name;
    QString partner = name;
    partner[at] = to;
    return partner;
}

// A link among the card's files counts only when the file it names lies on the card too: a folder
// copied from another system may hold links to anywhere, and what they name is no recording to play,
// copy or repair.
bool linkLeaves(const FolderListing::Entry& entry, const QString& folder, const QString& card)
{
    return entry.link && !liesInside(joinCardPath(folder, entry.name), card);
}

// The files below folder (links to files on the card too, never into a linked folder), each folder's
// entries in the card's name order: visit(depth, names) for each, names holding the first three names
// of its path below the folder (depth of them). Every folder's kept listing is asked, so none is read
// twice.
template <typename Visit>
void walkFiles(const QString& folder, const QString& card, int depth, std::array<QString, 3>& names,
               Visit& visit)
{
    const std::shared_ptr<const FolderListing> listing = KeptFolderListings::of(folder);
    QStringList entryNames;
    entryNames.reserve(qsizetype(listing->entries().size()));
    for (const FolderListing::Entry& entry : listing->entries())
        entryNames.append(entry.name);
    for (const qsizetype at : CardFolderNames::nameOrder(entryNames)) {
        const FolderListing::Entry& entry = listing->entries()[std::size_t(at)];
        if (depth < 3)
            names[std::size_t(depth)] = entry.name;
        if (entry.folder) {
            // A linked folder may point above itself; walking it could loop forever.
            if (!entry.link)
                walkFiles(folder + QLatin1Char('/') + entry.name, card, depth + 1, names, visit);
        } else if (!entry.broken && !linkLeaves(entry, folder, card)) {
            visit(depth + 1, names);
        }
    }
}

// Whether a file or folder exists under the name in any case, from the kept listings.
bool listedExists(const QString& path)
{
    return !resolveListedPath(path).isEmpty();
}

class Scanner {
public:
    explicit Scanner(const RecordingScanInput& input) : input_(input)
    {
        folder_ = input.folder;
        if (!folder_.endsWith(QLatin1Char('/')))
            AppendBackslash(folder_);
        // A name that differs only in case is the folder meant, as on the card's own file system.
        listFolder_ = folder_.isEmpty() ? QString() : resolveListedPath(folder_);
        // The card a source folder lies on: the card root when the source lies below it, else the
        // folder itself.
        card_ = !input.cardRoot.isEmpty() && listFolder_.startsWith(input.cardRoot) ? input.cardRoot
                                                                                    : listFolder_;
        sincePump_.start();
    }

    RecordingScanResult run();

private:
    void pumpIfDue()
    {
        if (input_.pump && sincePump_.elapsed() >= input_.pumpIntervalMs) {
            input_.pump();
            sincePump_.restart();
        }
    }

    void walkFlat();
    void walkTypeFolders();
    void timeLapseTest(RecordingType type);
    int eventText(const QString& stamp) const
    {
        return !eventNames_.isEmpty() &&
                       eventNames_.contains(QLatin1String("evt_") + stamp + QLatin1String(".txt"))
                   ? 1
                   : 0;
    }
    void append(ScanRow row);
    void addFront(const ScanRow& file, const QString& partner, bool partnerExists);
    void addRear(const ScanRow& file, const QString& partner, bool partnerExists);
    void removeDuplicates();
    void dedupeGroup(std::vector<int>& members);
    void addRecordStops(RecordingScanResult& result);
    RecordingTable orderedTable() const;

    // Each folder the scan asks about is listed once (and kept on where the caller keeps listings).
    KeptFolderListings listings_;
    const RecordingScanInput& input_;
    QString folder_;      // as given, ending in '/'
    QString listFolder_;  // the same folder as found on disk
    QString card_;        // the folder no listed file may lie outside of
    QElapsedTimer sincePump_;
    CardFolderNames eventNames_;
    bool timeLapse_ = false;
    bool labelRead_ = false;

    std::vector<ScanRow> rows_;
    std::vector<bool> removed_;
    // Rows of one stamp in table order: the first and the last one, and each row's next one.
    struct StampRows {
        int first;
        int last;
    };
    QHash<QString, StampRows> rowsOfStamp_;
    std::vector<int> nextOfStamp_;
};

void Scanner::timeLapseTest(RecordingType type)
{
    if (timeLapse_ || type != REC_TYPE_TIMELAPSE_FRONT)
        return;
    if (!labelRead_) {
        labelRead_ = true;
        timeLapse_ = input_.volumeLabel && input_.volumeLabel(folder_) == kTimeLapseLabel;
    }
}

void Scanner::append(ScanRow row)
{
    const int r = int(rows_.size());
    const auto same = rowsOfStamp_.find(row.stamp);
    if (same == rowsOfStamp_.end()) {
        rowsOfStamp_.insert(row.stamp, {r, r});
    } else {
        nextOfStamp_[same->last] = r;
        same->last = r;
    }
    nextOfStamp_.push_back(-1);
    rows_.push_back(std::move(row));
}

void Scanner::addFront(const ScanRow& file, const QString& partner, bool partnerExists)
{
    const auto found = rowsOfStamp_.constFind(file.stamp);
    if (found == rowsOfStamp_.constEnd()) {
        ScanRow row = file;
        row.channels = partnerExists ? RCH_BOTH : RCH_FRONT_ONLY;
        row.event = eventText(file.stamp);
        row.rear = partnerExists ? partner : QStringLiteral("-");
        append(std::move(row));
        return;
    }
    ScanRow& row = rows_[found->first];
    if (row.channels != RCH_REAR_ONLY)
        return;
    QString rear = std::move(row.rear);
    row = file;
    row.channels = RCH_BOTH;
    row.event = eventText(file.stamp);
    row.rear = std::move(rear);
}

void Scanner::addRear(const ScanRow& file, const QString& partner, bool partnerExists)
{
    const auto found = rowsOfStamp_.constFind(file.stamp);
    if (found == rowsOfStamp_.constEnd()) {
        ScanRow row = file;
        row.channels = partnerExists ? RCH_BOTH : RCH_REAR_ONLY;
        row.event = eventText(file.stamp);
        row.front = partnerExists ? partner : QStringLiteral("-");
        append(std::move(row));
        return;
    }
    ScanRow& row = rows_[found->first];
    if (row.channels != RCH_FRONT_ONLY && !(row.type == REC_TYPE_DRF0 && row.channels == RCH_SINGLE))
        return;
    QString front = std::move(row.front);
    row = file;
    row.channels = RCH_BOTH;
    row.event = eventText(file.stamp);
    row.front = std::move(front);
}

void Scanner::walkFlat()
{
    // One listing in name order (files and folders alike) answers both the walk and every partner look-up.
    const QStringList entries = CardFolderNames::sortedEntries(listFolder_);
    // A folder named like a recording is no recording, nor anyone's partner (the listing's own entry
    // types answer this, without a look-up per name); nor is a link leaving the card.
    QSet<QString> folders;
    if (!listFolder_.isEmpty()) {
        for (const FolderListing::Entry& entry : KeptFolderListings::of(listFolder_)->entries()) {
            if (entry.folder || linkLeaves(entry, listFolder_, card_))
                folders.insert(entry.name);
        }
    }
    CardFolderNames names;
    names.reserve(entries.size());
    rowsOfStamp_.reserve(entries.size());
    for (const QString& name : entries) {
        if (!folders.contains(name))
            names.insert(name);
    }

    QString prefix;
    QString extText;
    for (const QString& name : entries) {
        pumpIfDue();
        const RecordingType type = GetRecordPrefixType(prefix, name);
        timeLapseTest(type);
        const TypeGroup group = groupOf(type);
        if (group == TypeGroup::None)
            continue;
        const RecordingExt ext = GetExtensionType(extText, name);
        if (ext == REC_EXT_NONE)
            continue;
        if (folders.contains(name))
            continue;
        ScanRow file;
        file.stamp = name;
        file.category = StripRecordName(type, file.stamp, ext);
        if (file.category < 0)
            continue;
        file.type = type;
        file.ext = ext;
        if (group == TypeGroup::OneCamera) {
            file.channels = RCH_SINGLE;
            file.event = eventText(file.stamp);
            file.front = name;
            file.rear = QStringLiteral("-");
            append(std::move(file));
        } else if (group == TypeGroup::Front) {
            file.front = name;
            const QString partner =
                QString(prefix).replace(QLatin1Char('0'), QLatin1Char('1')) + file.stamp + extText;
            addFront(file, partner, names.contains(partner));
        } else {
            file.rear = name;
            const QString partner =
                QString(prefix).replace(QLatin1Char('1'), QLatin1Char('0')) + file.stamp + extText;
            addRear(file, partner, names.contains(partner));
        }
    }
}

void Scanner::walkTypeFolders()
{
    QString root = listFolder_;
    if (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The type folder, camera folder and name (or the folder below the camera folder holding it) of
    // every file deep enough to be a recording; the names seen in each camera folder answer the
    // partner look-ups.
    struct Entry {
        QString typeFolder;
        QString camera;
        QString name;
    };
    std::vector<Entry> entries;
    QHash<QString, CardFolderNames> cameraNames;
    // The files of one folder come one after the other: its names are found once for all of them (and
    // found again after any other folder, whose insertion may move them).
    CardFolderNames* folderNames = nullptr;
    QString folderType, folderCamera;
    std::array<QString, 3> names;
    auto visit = [&](int depth, const std::array<QString, 3>& path) {
        pumpIfDue();
        if (depth < 3)
            return;
        if (!folderNames || path[0] != folderType || path[1] != folderCamera) {
            folderType = path[0];
            folderCamera = path[1];
            folderNames = &cameraNames[folderType + QLatin1Char('/') + folderCamera];
        }
        folderNames->insert(path[2]);
        entries.push_back({path[0], path[1], path[2]});
    };
    walkFiles(root, card_, 0, names, visit);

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
            const auto names = cameraNames.constFind(typeFolder + QLatin1Char('/') + actual);
            it = partnerFolders.insert(key,
                                       found.isEmpty() || names == cameraNames.constEnd() ? &none : &*names);
        }
        return **it;
    };
    // The last answer, which the next file of the same folder asks for again.
    const CardFolderNames* lastNames = nullptr;
    QString lastType, lastCamera;
    const auto partnerNames = [&](const QString& typeFolder,
                                  const QString& camera) -> const CardFolderNames& {
        if (lastNames && typeFolder == lastType && camera == lastCamera)
            return *lastNames;
        lastNames = &partnerFolderNames(typeFolder, camera);
        lastType = typeFolder;
        lastCamera = camera;
        return *lastNames;
    };

    QString prefix;
    QString extText;
    for (const Entry& entry : entries) {
        pumpIfDue();
        const RecordingType type = GetRecordPrefixFromFolder(prefix, entry.typeFolder, entry.camera);
        timeLapseTest(type);
        const TypeGroup group = groupOf(type);
        if (group != TypeGroup::Front && group != TypeGroup::Rear)
            continue;
        const RecordingExt ext = GetExtensionTypeOfName(entry.name, extText);
        if (ext == REC_EXT_NONE)
            continue;
        ScanRow file;
        file.stamp = entry.name;
        file.category = RecordNameToStamp(file.stamp, type, ext);
        if (file.category < 0)
            continue;
        file.type = type;
        file.ext = ext;
        if (group == TypeGroup::Front) {
            file.front = entry.name;
            const QString partner = typeFolderPartner(entry.name, QLatin1Char('F'), QLatin1Char('R'));
            addFront(file, partner, partnerNames(entry.typeFolder, QStringLiteral("R")).contains(partner));
        } else {
            file.rear = entry.name;
            const QString partner = typeFolderPartner(entry.name, QLatin1Char('R'), QLatin1Char('F'));
            addRear(file, partner, partnerNames(entry.typeFolder, QStringLiteral("F")).contains(partner));
        }
    }
}

// Rows of one stamp compared pairwise: each in turn is the current row and meets every other one in
// table order; a removed row's place is taken by the one behind it, and the current row stays current.
void Scanner::dedupeGroup(std::vector<int>& members)
{
    for (int c = 0; c < int(members.size()); ++c) {
        pumpIfDue();
        for (int j = 0; j < int(members.size()); ++j) {
            if (j == c)
                continue;
            pumpIfDue();
            ScanRow& current = rows_[members[c]];
            const ScanRow& other = rows_[members[j]];
            const int a = current.channels;
            const int b = other.channels;
            bool remove = false;
            if (a == b) {
                remove = true;
            } else if (a == RCH_FRONT_ONLY && b == RCH_REAR_ONLY) {
                current.channels = RCH_BOTH;
                current.rear = other.rear;
                remove = true;
            } else if (a == RCH_BOTH) {
                remove = true;
            } else if (b == RCH_BOTH) {
                current = other;
                remove = true;
            }
            if (!remove)
                continue;
            removed_[members[j]] = true;
            members.erase(members.begin() + j);
            if (j < c)
                --c;
            --j;
        }
    }
}

void Scanner::removeDuplicates()
{
    // Only rows of equal stamps meet, so each group of them is settled on its own.
    removed_.assign(rows_.size(), false);
    std::vector<int> members;
    for (const StampRows& same : std::as_const(rowsOfStamp_)) {
        if (same.first == same.last)
            continue;
        members.clear();
        for (int r = same.first; r >= 0; r = nextOfStamp_[r])
            members.push_back(r);
        dedupeGroup(members);
    }
    std::vector<ScanRow> kept;
    kept.reserve(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (!removed_[r])
            kept.push_back(std::move(rows_[r]));
    }
    rows_ = std::move(kept);
}

void Scanner::addRecordStops(RecordingScanResult& result)
{
    RecordStops& stops = result.stops;
    const bool cardRootModel = isCardRootModel(input_.modelCode);
    const QString base = cardRootModel ? input_.cardRoot : folder_;
    // Another model's card root is not known here, so no "Info" folder is looked for on those.
    if (cardRootModel && !input_.cardRoot.isEmpty() &&
        QFileInfo(resolveListedPath(joinCardPath(input_.cardRoot, QStringLiteral("Info/")))).isDir() &&
        input_.firmwareNumber == -1) {
        result.firmwareNumber = 200;
        result.infoFolderFound = true;
    }
    // Without a base (no source open) nothing is looked for, least of all in the current folder.
    if (base.isEmpty()) {
        g_RecordStopPath.clear();
        g_RecordStopFound = FALSE;
        return;
    }
    const QString inSetup = joinCardPath(base, QStringLiteral("Setup/record_stop.info"));
    const QString inInfo = joinCardPath(base, QStringLiteral("Info/record_stop.info"));
    g_RecordStopPath = inSetup;
    const bool setupHas = listedExists(inSetup);
    if (!setupHas && !listedExists(inInfo)) {
        g_RecordStopFound = FALSE;
        return;
    }
    if (!setupHas)
        g_RecordStopPath = inInfo;
    g_RecordStopFound = TRUE;
    stops = readRecordStops(resolveListedPath(g_RecordStopPath), g_CountryCode);
    for (qsizetype i = 0; i < stops.starts.size(); ++i) {
        ScanRow row;
        row.channels = RCH_FRONT_ONLY;
        row.type = REC_TYPE_DRIVE_FRONT;
        row.event = 0;
        row.category = REC_CAT_NORMAL;
        row.stamp = stops.starts[i];
        row.front = stops.ends[i];
        row.rear = QStringLiteral("-");
        row.ext = REC_EXT_KSV;
        rows_.push_back(std::move(row));
    }
}

RecordingTable Scanner::orderedTable() const
{
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CompareNoCase(rows_[a].stamp, rows_[b].stamp) < 0; });
    RecordingTable table;
    for (int r : order) {
        const ScanRow& row = rows_[r];
        table.appendRow({QString::number(row.channels), QString::number(row.type), QString::number(row.event),
                         QString::number(row.category), row.stamp, row.front, row.rear,
                         QString::number(row.ext)});
    }
    return table;
}

RecordingScanResult Scanner::run()
{
    QElapsedTimer elapsed;
    elapsed.start();
    RecordingScanResult result;
    result.firmwareNumber = input_.firmwareNumber;

    if (!listFolder_.isEmpty()) {
        eventNames_ =
            CardFolderNames::read(resolveListedPath(joinCardPath(listFolder_, QStringLiteral("Event"))));
        const CardLayout layout = DetectCardLayout(folder_);
        if (layout == CARD_LAYOUT_FLAT)
            walkFlat();
        else if (layout == CARD_LAYOUT_TYPE_FOLDERS)
            walkTypeFolders();
    }
    removeDuplicates();
    addRecordStops(result);
    result.table = orderedTable();

    const qint64 ns = elapsed.nsecsElapsed();
    qCDebug(lcRecordingScan, "second : %d, millisecond : %d, microsecond : %d", int(ns / 1000000000),
            int(ns / 1000000), int(ns / 1000));
    g_TimeLapseMode = timeLapse_ ? TRUE : FALSE;
    return result;
}

}  // namespace

RecordingScanInput RecordingScanInput::fromProgramState(const QString& folder)
{
    RecordingScanInput input;
    input.folder = folder;
    input.modelCode = g_ModelCode;
    input.cardRoot = g_CardRoot;
    input.firmwareNumber = g_FirmwareNumber;
    input.volumeLabel = [](const QString& path) { return GetVolumeLabel(path); };
    input.pump = [] { PumpMessages(); };
    return input;
}

RecordingScanResult scanRecordingFolder(const RecordingScanInput& input)
{
    return Scanner(input).run();
}
