#pragma once
// The recording scan (scanRecordingFolder, RecordingScan.h) as one object, its work split by phase:
// the walk of a flat card (RecordingScanFlat.cpp), the walk of a card with type folders
// (RecordingScanTypeFolders.cpp, its camera folders' names in CameraFolderNames.h), the rows the files
// add and the run (RecordingScanner.cpp), and the doubled moments, the record stops and the ordered
// table (RecordingScanRows.cpp). Only these files include it.

#include "common/FileFunctions.h"
#include "common/RecordingNames.h"
#include "platform/FolderListing.h"
#include "platform/KeptFolderListings.h"
#include "platform/LargePages.h"
#include "platform/PathResolver.h"
#include "recordings/CardFolderNames.h"
#include "recordings/NameText.h"
#include "recordings/RecordingScan.h"
#include "recordings/StampRowsIndex.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstddef>
#include <vector>

enum class TypeGroup { None, OneCamera, Front, Rear };

// The camera a recording type belongs to.
TypeGroup groupOf(RecordingType type);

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

// Name order jumps about a listing: the entries and texts of the names after the k-th in order are
// asked for now, so that a folder too large for the cache does not keep the walk waiting on each in turn.
inline void prefetchAhead(const FolderListing::Entries& entries, const std::vector<qsizetype>& order,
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
bool linkLeaves(const FolderListing::Entry& entry, const QString& folder, const QString& card);

// One scan of a folder: what it was asked, the rows it has made so far and the index of their stamps.
class RecordingScanner {
public:
    explicit RecordingScanner(const RecordingScanInput& input) : input_(input)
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

    // Each walk is a class of its walk's file: its listing, then its stages run by readAhead
    // (ReadAhead.h).
    class FlatWalk;
    class TypeFolderWalk;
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
