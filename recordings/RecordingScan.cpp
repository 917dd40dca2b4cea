#include "recordings/RecordingScan.h"

#include "common/CardLayout.h"
#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "common/StringCompare.h"
#include "platform/CardPaths.h"
#include "platform/KeptFolderListings.h"
#include "platform/LargePages.h"
#include "platform/PathResolver.h"
#include "recordings/CardFolderNames.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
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
    std::vector<quint32, LargeAllocator<quint32, true>> slots_;  // 0 is free, else a place in groups_ plus one
};

// A name put together for a look-up, on the stack: most are looked up and never kept.
class NameText {
public:
    NameText& operator<<(QStringView text)
    {
        chars_.append(text.utf16(), text.size());
        return *this;
    }
    NameText& operator<<(QLatin1String text)
    {
        for (qsizetype i = 0; i < text.size(); ++i)
            chars_.append(char16_t(text[i].unicode()));
        return *this;
    }
    // Every from in the text so far becomes to.
    void replace(char16_t from, char16_t to) { std::replace(chars_.begin(), chars_.end(), from, to); }
    char16_t& operator[](qsizetype at) { return chars_[at]; }
    QStringView view() const { return QStringView(chars_.constData(), chars_.size()); }

private:
    QVarLengthArray<char16_t, 64> chars_;
};

// The flat layout's partner: the prefix with its camera digit swapped, the stamp and the extension.
NameText flatPartner(const QString& prefix, char16_t from, char16_t to, QStringView stamp,
                     const QString& extText)
{
    NameText partner;
    partner << prefix;
    partner.replace(from, to);
    partner << stamp << extText;
    return partner;
}

// The type-folder layout's partner: the last 'F' (or 'R') of the name swapped when ".MP4" follows it.
NameText typeFolderPartner(const QString& name, QChar from, QChar to)
{
    NameText partner;
    partner << name;
    const qsizetype at = name.lastIndexOf(from);
    if (at >= 0 && QStringView(name).mid(at + 1, 4) == QLatin1String(".MP4"))
        partner[at] = to.unicode();
    return partner;
}

// The text of a small number cell: a large table holds millions of them, each a text over static
// characters, which a copy shares without a count to keep up (as a literal's text does).
QString numberText(int value)
{
    static constexpr std::array<std::array<char16_t, 2>, 32> kSmall = [] {
        std::array<std::array<char16_t, 2>, 32> texts{};
        for (int i = 0; i < int(texts.size()); ++i)
            texts[std::size_t(i)] = i < 10 ? std::array<char16_t, 2>{char16_t(u'0' + i), 0}
                                           : std::array<char16_t, 2>{char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)};
        return texts;
    }();
    if (value < 0 || value >= int(kSmall.size()))
        return QString::number(value);
    return QString::fromRawData(reinterpret_cast<const QChar*>(kSmall[std::size_t(value)].data()),
                                value < 10 ? 1 : 2);
}

// Name order jumps about a listing: the entries and texts of the names after the k-th in order are
// asked for now, so that a folder too large for the cache does not keep the walk waiting on each in turn.
void prefetchAhead(const FolderListing::Entries& entries, const std::vector<qsizetype>& order,
                   std::size_t k)
{
    if (k + 16 < order.size())
        __builtin_prefetch(&entries[std::size_t(order[k + 16])]);
    if (k + 8 < order.size())
        __builtin_prefetch(entries[std::size_t(order[k + 8])].name.constData());
}

// Puts count names into table in their order, nameAt(i) giving the i-th (null: none), each name's slot
// asked for a few names before it is put in: in a folder too large for the cache the waits on memory of
// several names overlap.
template <typename NameAt>
void insertNames(CardFolderNames& table, std::size_t count, const NameAt& nameAt)
{
    constexpr std::size_t kAhead = 8;
    std::array<std::size_t, kAhead> keys{};
    for (std::size_t i = 0; i < count + kAhead; ++i) {
        if (i >= kAhead) {
            if (const QString* name = nameAt(i - kAhead))
                table.insert(*name, keys[(i - kAhead) % kAhead]);
        }
        if (i < count) {
            if (const QString* name = nameAt(i))
                keys[i % kAhead] = table.ask(*name);
        }
    }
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
        if (!input_.pump)
            return;
        // The clock is read every few dozen files only: a read costs about what a file's name rules do,
        // and a few dozen files take well under a millisecond.
        if (input_.pumpIntervalMs > 0 && (++sinceClock_ & 31) != 0)
            return;
        if (sincePump_.elapsed() >= input_.pumpIntervalMs) {
            input_.pump();
            sincePump_.restart();
        }
    }

    void walkFlat();
    void walkTypeFolders();
    void timeLapseTest(RecordingType type);
    int eventText(QStringView stamp) const
    {
        if (eventNames_.isEmpty())
            return 0;
        NameText name;
        name << QLatin1String("evt_") << stamp << QLatin1String(".txt");
        return eventNames_.contains(name.view()) ? 1 : 0;
    }
    // A row of a stamp that may have rows already, and of one that has none. The file's stamp comes
    // beside it and becomes a text only for the first row of a moment: later rows share that one.
    void append(ScanRow row, QStringView stamp);
    void appendNew(ScanRow row);
    // partner: the name of the other camera's file; onDisk: that name as listed in any case, or null.
    void addFront(ScanRow&& file, QStringView stamp, QStringView partner, const QString* onDisk);
    void addRear(ScanRow&& file, QStringView stamp, QStringView partner, const QString* onDisk);
    void addCamera(ScanRow&& file, QStringView stamp, bool front, QStringView partner, const QString* onDisk);
    void removeDuplicates();
    void dedupeGroup(std::vector<int>& members);
    void addRecordStops(RecordingScanResult& result);
    RecordingTable takeOrderedTable();

    // Each folder the scan asks about is listed once (and kept on where the caller keeps listings).
    KeptFolderListings listings_;
    const RecordingScanInput& input_;
    QString folder_;      // as given, ending in '/'
    QString listFolder_;  // the same folder as found on disk
    QString card_;        // the folder no listed file may lie outside of
    QElapsedTimer sincePump_;
    unsigned sinceClock_ = 0;
    CardFolderNames eventNames_;
    bool timeLapse_ = false;
    bool labelRead_ = false;

    std::vector<ScanRow, LargeAllocator<ScanRow>> rows_;
    std::vector<bool> removed_;
    StampRowsIndex rowsOfStamp_;
    std::vector<int, LargeAllocator<int>> nextOfStamp_;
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

void Scanner::append(ScanRow row, QStringView stamp)
{
    StampRowsIndex::Rows* const same = rowsOfStamp_.find(stamp);
    if (!same) {
        row.stamp = stamp.toString();
        appendNew(std::move(row));
        return;
    }
    row.stamp = same->stamp;
    const int r = int(rows_.size());
    nextOfStamp_[std::size_t(same->last)] = r;
    same->last = r;
    nextOfStamp_.push_back(-1);
    rows_.push_back(std::move(row));
}

void Scanner::appendNew(ScanRow row)
{
    rowsOfStamp_.insert(row.stamp, int(rows_.size()));
    nextOfStamp_.push_back(-1);
    rows_.push_back(std::move(row));
}

// The partner's name as the row keeps it: the listed text itself where it is spelled so, which saves
// a copy per pair.
QString partnerText(QStringView partner, const QString* onDisk)
{
    return onDisk && *onDisk == partner ? *onDisk : partner.toString();
}

void Scanner::addFront(ScanRow&& file, QStringView stamp, QStringView partner, const QString* onDisk)
{
    addCamera(std::move(file), stamp, true, partner, onDisk);
}

void Scanner::addRear(ScanRow&& file, QStringView stamp, QStringView partner, const QString* onDisk)
{
    addCamera(std::move(file), stamp, false, partner, onDisk);
}

void Scanner::addCamera(ScanRow&& file, QStringView stamp, bool front, QStringView partner, const QString* onDisk)
{
    // The other camera's cell of the row.
    QString ScanRow::*const other = front ? &ScanRow::rear : &ScanRow::front;
    const StampRowsIndex::Rows* const found = rowsOfStamp_.find(stamp);
    if (!found) {
        ScanRow row = std::move(file);
        row.stamp = stamp.toString();
        row.channels = onDisk ? RCH_BOTH : front ? RCH_FRONT_ONLY : RCH_REAR_ONLY;
        row.event = eventText(row.stamp);
        row.*other = onDisk ? partnerText(partner, onDisk) : QStringLiteral("-");
        appendNew(std::move(row));
        return;
    }
    ScanRow& row = rows_[found->first];
    const bool joins =
        front ? row.channels == RCH_REAR_ONLY
              : row.channels == RCH_FRONT_ONLY || (row.type == REC_TYPE_DRF0 && row.channels == RCH_SINGLE);
    if (!joins)
        return;
    // The row's stamp is the file's, already a text.
    QString kept = std::move(row.*other);
    QString keptStamp = std::move(row.stamp);
    row = std::move(file);
    row.stamp = std::move(keptStamp);
    row.channels = RCH_BOTH;
    row.event = eventText(row.stamp);
    row.*other = std::move(kept);
}

void Scanner::walkFlat()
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

void Scanner::walkTypeFolders()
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
    QHash<QString, CardFolderNames> cameraNames;
    std::array<const QString*, 3> names{};
    auto visit = [&](int depth, const std::array<const QString*, 3>& path) {
        pumpIfDue();
        if (depth < 3)
            return;
        entries.push_back({path[0], path[1], path[2]});
    };
    walkFiles(root, card_, 0, names, held, visit);
    // The files of one folder come one after the other: its table is found once for all of them and
    // made large enough for them at once.
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t end = first + 1;
        while (end < entries.size() && entries[end].typeFolder == entries[first].typeFolder &&
               entries[end].camera == entries[first].camera)
            ++end;
        pumpIfDue();
        CardFolderNames& folderNames =
            cameraNames[*entries[first].typeFolder + QLatin1Char('/') + *entries[first].camera];
        folderNames.reserve(qsizetype(end - first));
        insertNames(folderNames, end - first,
                    [&](std::size_t at) -> const QString* { return entries[first + at].name; });
        first = end;
    }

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
    // As in the flat walk: each file is read a few files before its row is made, its partner's slot
    // asked for then, so that the look-ups in a large camera folder overlap.
    constexpr std::size_t kAhead = 8;
    struct Pending {
        TypeGroup group = TypeGroup::None;  // None: no row to make
        ScanRow file;
        StampText stamp;
        NameText partner;
        const CardFolderNames* partnerNames = nullptr;
        std::size_t partnerKey = 0;
    };
    std::array<Pending, kAhead> pending;
    // The files of one folder come one after the other, with the same folder texts: their type is
    // asked once for all of them.
    RecordingType type = REC_TYPE_NONE;
    const Entry* typeOf = nullptr;
    const auto read = [&](const Entry& entry, Pending& next) {
        next.group = TypeGroup::None;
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
        } else {
            file.rear = name;
            next.partner = typeFolderPartner(name, QLatin1Char('R'), QLatin1Char('F'));
            next.partnerNames = &partnerNames(entry.typeFolder, cameraF);
        }
        next.partnerKey = next.partnerNames->ask(next.partner.view());
        next.group = group;
        next.file = std::move(file);
    };
    for (std::size_t k = 0; k < entries.size() + kAhead; ++k) {
        pumpIfDue();
        if (k >= kAhead) {
            Pending& due = pending[(k - kAhead) % kAhead];
            const QStringView stamp(due.stamp.constData(), due.stamp.size());
            const QStringView partner = due.partner.view();
            if (due.group == TypeGroup::Front)
                addFront(std::move(due.file), stamp, partner, due.partnerNames->spellingOf(partner, due.partnerKey));
            else if (due.group == TypeGroup::Rear)
                addRear(std::move(due.file), stamp, partner, due.partnerNames->spellingOf(partner, due.partnerKey));
        }
        if (k >= kAhead / 2 && k - kAhead / 2 < entries.size()) {
            const Pending& halfway = pending[(k - kAhead / 2) % kAhead];
            if (halfway.group != TypeGroup::None) {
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
    for (const StampRowsIndex::Rows& same : rowsOfStamp_.groups()) {
        if (same.first == same.last)
            continue;
        members.clear();
        for (int r = same.first; r >= 0; r = nextOfStamp_[r])
            members.push_back(r);
        dedupeGroup(members);
    }
    // The kept rows move up in place, in their order.
    std::size_t kept = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (removed_[r])
            continue;
        if (kept != r)
            rows_[kept] = std::move(rows_[r]);
        ++kept;
    }
    rows_.resize(kept);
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

RecordingTable Scanner::takeOrderedTable()
{
    // Each stamp's first sixteen characters, folded, as two numbers that order as the characters do:
    // most comparisons end there. Stamps equal in them, or with other than ASCII in them, are compared
    // whole, so the order stays that of comparing the stamps ignoring case.
    struct Key {
        quint64 high = 0;
        quint64 low = 0;
        bool whole = false;
        int row = 0;
    };
    std::vector<Key, LargeAllocator<Key>> keys(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Key& key = keys[r];
        key.row = int(r);
        const QString& stamp = rows_[r].stamp;
        const char16_t* p = reinterpret_cast<const char16_t*>(stamp.utf16());
        for (qsizetype i = 0; i < 16; ++i) {
            char16_t c = i < stamp.size() ? p[i] : 0;
            if (c >= 0x80)
                key.whole = true;
            if (c >= 'A' && c <= 'Z')
                c = char16_t(c + ('a' - 'A'));
            quint64& half = i < 8 ? key.high : key.low;
            half = half << 8 | quint64(c & 0xFF);
        }
    }
    // Equal stamps keep their rows' order: the row decides last, which orders as a stable sort would
    // without its buffer.
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (!a.whole && !b.whole && (a.high != b.high || a.low != b.low))
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        const int c = CompareNoCase(rows_[std::size_t(a.row)].stamp, rows_[std::size_t(b.row)].stamp);
        return c != 0 ? c < 0 : a.row < b.row;
    });
    RecordingTable table;
    table.reserve(int(rows_.size()));
    for (const Key& key : keys) {
        ScanRow& row = rows_[std::size_t(key.row)];
        table.appendRow({numberText(row.channels), numberText(row.type), numberText(row.event),
                         numberText(row.category), std::move(row.stamp), std::move(row.front),
                         std::move(row.rear), numberText(row.ext)});
    }
    rows_.clear();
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
    result.table = takeOrderedTable();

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
