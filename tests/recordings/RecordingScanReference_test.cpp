// The fast scan against a plain reading of the rules it implements: every file looked up on disk one at
// a time, rows searched from the top, duplicates compared pairwise over the whole table and the order
// rebuilt by a stable insertion sort. Both must give the same table for any set of names.

#include "common/CardLayout.h"
#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "common/StringCompare.h"
#include "platform/CardPaths.h"
#include "recordings/RecordingScan.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <algorithm>

namespace {

using kcvtest::TempDir;

// Type codes of one-camera recordings. rowRules adds these only when walking a flat folder, with
// channel code 0 and "-" for the rear file.
bool isOneCamera(int type)
{
    return type == 0 || type == 3 || type == 6 || type == 9 || type == 12 || type == 15;
}

// Type codes that rowRules treats as a front file, which it pairs with a rear file of the same
// stamp.
bool isFront(int type)
{
    return type == 1 || type == 4 || type == 7 || type == 10 || type == 13 || type == 17;
}

// Type codes that rowRules treats as a rear file. A nonnegative type in none of the three sets
// passes through rowRules without adding a row.
bool isRear(int type)
{
    return type == 2 || type == 5 || type == 8 || type == 11 || type == 14 || type == 16 || type == 18;
}

// Builds a row in column order: channels, type, event, category, stamp, front file, rear file,
// extension code. Numbers become text, as the table stores them.
RecordingRow makeRow(int channels, int type, int event, int category, const QString& stamp,
                     const QString& front, const QString& rear, int ext)
{
    return {QString::number(channels),
            QString::number(type),
            QString::number(event),
            QString::number(category),
            stamp,
            front,
            rear,
            QString::number(ext)};
}

// Re-derives the scan table the slow way for comparison. The test reads table and stops once run
// has returned.
class ReferenceScan {
public:
    RecordingTable table;
    RecordStops stops;

    // The steps run in a fixed order: walk, remove duplicates, append record stops, sort. Stops
    // come after duplicate removal, so a stop whose start equals a recording's stamp is never
    // merged with that recording. The sort comes last, so stops end up among the recordings by
    // stamp.
    void run(QString folder, int model, const QString& cardRoot)
    {
        // All later paths are built by plain concatenation, so the folder must end in '/'.
        if (!folder.endsWith('/'))
            folder += '/';
        if (DetectCardLayout(folder) == CARD_LAYOUT_FLAT)
            walkFlat(folder);
        else
            walkTypeFolders(folder);
        removeDuplicates();
        // Models 304, 305 and 306 read the record-stop file below the card root. Every other model
        // reads it below the scanned folder.
        recordStops(model == 304 || model == 305 || model == 306 ? cardRoot : folder);
        sortByStamp();
    }

private:
    void walkFlat(const QString& folder)
    {
        // Folders named like recordings are skipped.
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        // Case-blind order with a case-sensitive tie-break, so names that differ only in case
        // still come in one fixed order. That order decides which file of a stamp is met first.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        for (const QString& name : names) {
            QString prefix;
            QString extText;
            const int type = GetRecordPrefixType(prefix, name);
            const int ext = GetExtensionType(extText, name);
            QString stamp = name;
            // StripRecordName cuts the name down to its stamp in place and returns the category. A
            // negative category or type makes rowRules drop the file.
            const int category = StripRecordName(RecordingType(type), stamp, RecordingExt(ext));
            const int event = EventTextExists(folder, stamp) ? 1 : 0;
            QString partner;
            // The partner swaps the camera digit in the prefix and keeps the stamp and extension
            // as written. "rec0_" gives "rec1_". Because replace changes every matching character,
            // "pmr0_per0_" gives "pmr1_per1_".
            if (isFront(type))
                partner = QString(prefix).replace('0', '1') + stamp + extText;
            else
                partner = QString(prefix).replace('1', '0') + stamp + extText;
            // A folder that carries the partner's name does not count as the partner.
            const bool partnerExists = FileExists(folder + partner) && !FolderExists(folder + partner);
            rowRules(true, type, ext, category, event, stamp, name, partner, partnerExists);
        }
    }

    void walkTypeFolders(const QString& folder)
    {
        QStringList files;
        // chopped(1) removes the trailing slash before the recursive listing.
        ListFilesRecursive(folder.chopped(1), files);
        for (const QString& path : files) {
            // Paths with fewer than four components are skipped. c[1] and c[2] choose the type,
            // c[3] is taken as the file name and c[0] starts the partner's path.
            const QStringList c = pathComponentsFromRoot(folder, path);
            if (c.size() < 4)
                continue;
            QString prefix;
            QString extText;
            const int type = GetRecordPrefixFromFolder(prefix, c[1], c[2]);
            const int ext = GetExtensionTypeOfName(c[3], extText);
            QString stamp = c[3];
            const int category = RecordNameToStamp(stamp, RecordingType(type), RecordingExt(ext));
            const int event = EventTextExists(folder, stamp) ? 1 : 0;
            QString partner = c[3];
            QString partnerPath;
            if (isFront(type)) {
                // Only a name ending in a camera letter followed by an upper-case ".MP4" gets its
                // letter swapped. "20150101-120000F.MP4" becomes "20150101-120000R.MP4", which is
                // looked up in the R folder of the same type. Any other name is looked up
                // unchanged.
                const qsizetype f = partner.lastIndexOf('F');
                if (f >= 0 && partner.mid(f + 1, 4) == ".MP4")
                    partner[f] = 'R';
                partnerPath = c[0] + "/" + c[1] + "/R/" + partner;
            } else {
                const qsizetype r = partner.lastIndexOf('R');
                if (r >= 0 && partner.mid(r + 1, 4) == ".MP4")
                    partner[r] = 'F';
                partnerPath = c[0] + "/" + c[1] + "/F/" + partner;
            }
            // The partner path uses the F or R folder exactly as spelled, and unlike the flat walk
            // there is no folder check.
            rowRules(false, type, ext, category, event, stamp, c[3], partner, FileExists(partnerPath));
        }
    }

    // Linear search from the top: returns the first row whose stamp matches exactly, or -1.
    int search(const QString& stamp) const
    {
        for (int r = 0; r < table.rowCount(); ++r) {
            if (table.cell(r, RCOL_STAMP) == stamp)
                return r;
        }
        return -1;
    }

    // Applies the rules for one file. A new stamp adds a row with channel code 1 for a front file,
    // 2 for a rear file, or 3 when the partner exists, with the partner named as built from this
    // file. A rear-only row met by a front file, or a front-only row met by a rear file, becomes
    // 3. It keeps the other cell and takes this file's type, event, category and extension. A rear
    // file also completes a type-15 row with channel code 0. Otherwise the first file found stays.
    void rowRules(bool flat, int type, int ext, int category, int event, const QString& stamp,
                  const QString& name, const QString& partner, bool partnerExists)
    {
        // An unknown type, extension or category drops the file.
        if (ext == -1 || type < 0 || ext < 0 || category < 0)
            return;
        // One-camera files skip the stamp search, so two of them with one stamp both get rows
        // until removeDuplicates runs.
        if (isOneCamera(type)) {
            if (flat)
                table.appendRow(makeRow(0, type, event, category, stamp, name, "-", ext));
            return;
        }
        const int r = search(stamp);
        if (isFront(type)) {
            if (r < 0)
                table.appendRow(makeRow(partnerExists ? 3 : 1, type, event, category, stamp, name,
                                        partnerExists ? partner : "-", ext));
            else if (table.number(r, RCOL_CHANNELS) == 2)
                table.setRow(
                    r, makeRow(3, type, event, category, stamp, name, table.cell(r, RCOL_REAR_FILE), ext));
        } else if (isRear(type)) {
            if (r < 0)
                table.appendRow(makeRow(partnerExists ? 3 : 2, type, event, category, stamp,
                                        partnerExists ? partner : "-", name, ext));
            else if (table.number(r, RCOL_CHANNELS) == 1 ||
                     (table.number(r, RCOL_TYPE) == 15 && table.number(r, RCOL_CHANNELS) == 0))
                table.setRow(
                    r, makeRow(3, type, event, category, stamp, table.cell(r, RCOL_FRONT_FILE), name, ext));
        }
    }

    // Compares every ordered pair of rows with equal stamps. Equal channel codes keep row i. A
    // front-only row i takes j's rear file and becomes 3. A 3 at i wins, and a 3 at j is copied
    // over i. Any other mix, such as 0 beside 1, keeps both rows. Example: two one-camera rows of
    // one stamp, both 0, leave only the one found first.
    void removeDuplicates()
    {
        for (int i = 0; i < table.rowCount(); ++i) {
            for (int j = 0; j < table.rowCount(); ++j) {
                if (j == i || table.cell(j, RCOL_STAMP) != table.cell(i, RCOL_STAMP))
                    continue;
                const int a = table.number(i, RCOL_CHANNELS);
                const int b = table.number(j, RCOL_CHANNELS);
                bool remove = true;
                if (a == b) {
                } else if (a == 1 && b == 2) {
                    table.setCell(i, RCOL_CHANNELS, "3");
                    table.setCell(i, RCOL_REAR_FILE, table.cell(j, RCOL_REAR_FILE));
                } else if (a == 3) {
                } else if (b == 3) {
                    table.setRow(i, table.row(j));
                } else {
                    remove = false;
                }
                // After row j is removed, j steps back so that the row which moved into its place
                // is still checked. i also steps back when j lay above it, since row i has moved
                // up by one.
                if (remove) {
                    table.removeRow(j);
                    if (j < i)
                        --i;
                    --j;
                }
            }
        }
    }

    void recordStops(const QString& base)
    {
        // Setup is tried before Info. When neither file exists, no stops and no rows are added.
        QString path = base + "Setup/record_stop.info";
        if (!FileExists(path)) {
            path = base + "Info/record_stop.info";
            if (!FileExists(path))
                return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (QByteArray line : file.readAll().split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            // Length is measured after dropping a trailing CR. Lines shorter than 31 bytes are
            // skipped, so "20150101_120000 20150101_121500" (31 bytes) counts. The start is the
            // first 15 bytes and the end the last 15, whatever lies between.
            if (line.size() < 31)
                continue;
            stops.starts.append(QString::fromLatin1(line.left(15)));
            stops.ends.append(QString::fromLatin1(line.right(15)));
        }
        // Each stop becomes a row: channel code 1, type 1, the start as stamp, the end in the
        // front-file cell, rear "-" and extension code 2.
        for (qsizetype i = 0; i < stops.starts.size(); ++i)
            table.appendRow(makeRow(1, 1, 0, 0, stops.starts[i], stops.ends[i], "-", 2));
    }

    // A stable insertion sort. A row moves back only past strictly greater stamps, so rows with
    // equal stamps keep scan order; for example, a stop stays after the recording that shares its
    // start. The table is rebuilt on every insertion, which keeps the rule plain at quadratic
    // cost.
    void sortByStamp()
    {
        RecordingTable sorted;
        for (int r = 0; r < table.rowCount(); ++r) {
            int at = sorted.rowCount();
            while (at > 0 && CompareNoCase(table.cell(r, RCOL_STAMP), sorted.cell(at - 1, RCOL_STAMP)) < 0)
                --at;
            RecordingTable next;
            for (int s = 0; s < sorted.rowCount(); ++s) {
                if (s == at)
                    next.appendRow(table.row(r));
                next.appendRow(sorted.row(s));
            }
            if (at == sorted.rowCount())
                next.appendRow(table.row(r));
            sorted = next;
        }
        table = sorted;
    }
};

// Renders a table one row per line with cells joined by " | ", for failure messages.
QString show(const RecordingTable& table)
{
    QString text;
    for (int r = 0; r < table.rowCount(); ++r)
        text += QStringList(table.row(r).begin(), table.row(r).end()).join(" | ") + "\n";
    return text;
}

// Returns a uniformly drawn element; from must not be empty.
template <typename T>
T pick(QRandomGenerator& random, const QList<T>& from)
{
    return from[random.bounded(int(from.size()))];
}

// Draws 2 to 7 stamps from three days, each "12" followed by a zero-padded four-digit number. For
// example, day 11 and 537 give "20150111_120537". A small pool makes equal stamps across types
// likely, and a fixed stamp ending in '_' is always added.
QStringList stampPool(QRandomGenerator& random)
{
    QStringList stamps;
    const int count = 2 + random.bounded(6);
    for (int i = 0; i < count; ++i)
        stamps.append(QString("201501%1_12%2")
                          .arg(10 + random.bounded(3))
                          .arg(random.bounded(10000), 4, 10, QChar('0')));
    stamps.append("20150101_12000_");
    return stamps;
}

// A flat folder of recordings: pairs in both orders, one-camera mixes, equal stamps across types,
// drf0/drf1, names in other cases, unknown names and a folder named like a recording.
void makeFlatCard(QRandomGenerator& random, const QString& folder, const QStringList& stamps)
{
    // Same index, same family.
    static const QStringList fronts = {"rec0_", "pmr0_", "evt0_", "ndf0_",      "evtPM0_",
                                       "lap0_", "per0_", "REC0_", "pmr0_per0_", "drf0_"};
    static const QStringList rears = {"rec1_", "pmr1_", "evt1_", "ndf1_",      "evtPM1_",
                                      "lap1_", "per1_", "Rec1_", "pmr1_per1_", "drf1_"};
    static const QStringList singles = {"rec_",  "pmr_", "evt_", "ndf_", "evtPM_",
                                        "drf0_", "per_", "xyz_", ""};
    static const QStringList exts = {".avi", ".mp4", ".MP4", ".AVI", ".KSV", ".ksv", ".txt", ".Mp4", ""};
    QDir().mkpath(folder);
    const int count = 5 + random.bounded(40);
    for (int i = 0; i < count; ++i) {
        const QString stamp = pick(random, stamps);
        // One draw in three may pick any extension, including ones no recording uses and none at
        // all. The rest use .avi, .mp4 or .MP4.
        const QString ext = random.bounded(3) == 0 ? pick(random, exts) : pick(random, exts.mid(0, 3));
        // Kind 0 writes a pair from one family, kind 1 a lone front, kind 2 a lone rear, and kind
        // 3 a one-camera or unknown name.
        const int kind = random.bounded(4);
        QStringList names;
        if (kind == 0) {
            const int family = random.bounded(int(fronts.size()));
            names = {fronts[family] + stamp + ext, rears[family] + stamp + ext};
        } else if (kind == 1) {
            names = {pick(random, fronts) + stamp + ext};
        } else if (kind == 2) {
            names = {pick(random, rears) + stamp + ext};
        } else {
            names = {pick(random, singles) + stamp + ext};
        }
        for (const QString& name : names) {
            // One entry in twenty becomes a folder with the recording's name, which both scans
            // must skip.
            if (random.bounded(20) == 0)
                QDir().mkpath(folder + name);
            else
                QFile(folder + name).open(QIODevice::WriteOnly);
        }
    }
    // About a third of the stamps get an event text, with the folder and prefix spelled in either
    // case.
    for (const QString& stamp : stamps) {
        if (random.bounded(3) == 0) {
            const QString event = folder + (random.bounded(2) ? "Event/" : "EVENT/");
            QDir().mkpath(event);
            QFile(event + (random.bounded(2) ? "evt_" : "EVT_") + stamp + ".txt").open(QIODevice::WriteOnly);
        }
    }
    // Now and then a name beyond ASCII, which puts the folder in order by the full case-blind comparison.
    if (random.bounded(3) == 0)
        QFile(folder + pick(random, fronts) + pick(random, stamps) + QString::fromUtf8("\xc3\x84.avi"))
            .open(QIODevice::WriteOnly);
}

// A card in the type-folder layout, with files directly in type folders, unknown and lower-case camera
// folders, deeper folders and extensions in either case.
void makeTypeFolderCard(QRandomGenerator& random, const QString& root, const QStringList& stamps)
{
    static const QStringList types = {"Drive", "Parking", "DriveEvent", "Manual"};
    static const QStringList cameras = {"F", "R", "F", "R", "", "r", "X", "F/sub", "R/deeper"};
    static const QStringList exts = {".MP4", ".MP4", ".mp4", ".avi", ".KSV"};
    for (const QString& type : types)
        QDir().mkpath(root + type);
    const int count = 5 + random.bounded(40);
    for (int i = 0; i < count; ++i) {
        const QString stamp = pick(random, stamps);
        // The device-style moment is cut from the stamp: "20150111_120537" gives "150111-120537".
        const QString moment = stamp.mid(2, 6) + "-" + stamp.mid(9, 6);
        const QString type = pick(random, types);
        const QString ext = pick(random, exts);
        const bool pair = random.bounded(2) == 0;
        QStringList paths;
        if (pair) {
            paths = {type + "/F/" + moment + "F" + ext, type + "/R/" + moment + "R" + ext};
        } else {
            const QString camera = pick(random, cameras);
            // A single file's letter follows its camera folder, so the "r" and "R/deeper" folders
            // still get R names.
            const QString side = camera.startsWith('R') || camera.startsWith('r') ? "R" : "F";
            paths = {type + "/" + (camera.isEmpty() ? "" : camera + "/") + moment + side + ext};
        }
        for (const QString& path : paths) {
            QDir().mkpath(QFileInfo(root + path).path());
            QFile(root + path).open(QIODevice::WriteOnly);
        }
    }
    for (const QString& stamp : stamps) {
        if (random.bounded(3) == 0) {
            QDir().mkpath(root + "Event");
            QFile(root + "Event/evt_" + stamp + ".txt").open(QIODevice::WriteOnly);
        }
    }
}

// One time in three, writes a record-stop file to Setup or Info. It holds three 31-byte lines of
// two pool stamps with LF or CRLF endings, then a short line that both readers must skip.
void writeRecordStops(QRandomGenerator& random, const QString& base, const QStringList& stamps)
{
    if (random.bounded(3) != 0)
        return;
    QByteArray text;
    for (int i = 0; i < 3; ++i)
        text += (pick(random, stamps) + " " + pick(random, stamps) + (random.bounded(2) ? "\r\n" : "\n"))
                    .toLatin1();
    text += "short line\n";
    const QString folder = base + (random.bounded(2) ? "Setup/" : "Info/");
    QDir().mkpath(folder);
    QFile file(folder + "record_stop.info");
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

TEST(RecordingScanReference, SameTableAsThePlainRules)
{
    // Every third seed builds a type-folder card, using only the models listed for that layout.
    // Flat cards of models 304 and above keep their recordings in VIDEO/, while their record-stop
    // file still goes to the card root.
    const QList<int> flatModels = {0, 101, 201, 301, 302, 304, 305, 306};
    const QList<int> folderModels = {0, 304, 305, 306};
    int rows = 0;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        QRandomGenerator random(seed);
        const bool typeFolders = seed % 3 == 0;
        const int model = typeFolders ? pick(random, folderModels) : pick(random, flatModels);
        SCOPED_TRACE(QString("seed %1, model %2, %3")
                         .arg(seed)
                         .arg(model)
                         .arg(typeFolders ? "type folders" : "flat")
                         .toStdString());
        // Program state is reset and the model set globally for every seed, so nothing carries
        // over from the previous card.
        ResetProgramState();
        g_ModelCode = model;
        TempDir card;
        const QString root = card.path() + "/";
        const QStringList stamps = stampPool(random);
        const bool video = !typeFolders && model >= 304;
        const QString folder = video ? root + "VIDEO/" : root;
        if (typeFolders)
            makeTypeFolderCard(random, root, stamps);
        else
            makeFlatCard(random, folder, stamps);
        writeRecordStops(random, model >= 304 ? root : folder, stamps);

        ReferenceScan reference;
        // The reference gets the same folder, model and card root as the fast scan's input.
        reference.run(folder, model, root);

        RecordingScanInput input;
        input.folder = folder;
        input.modelCode = model;
        input.cardRoot = root;
        const RecordingScanResult fast = scanRecordingFolder(input);
        EXPECT_EQ(fast.table, reference.table) << "fast:\n"
                                               << qPrintable(show(fast.table)) << "reference:\n"
                                               << qPrintable(show(reference.table));
        EXPECT_EQ(fast.stops, reference.stops);
        rows += reference.table.rowCount();
    }
    // Across the 60 seeds more than 500 rows must be compared, so cards that come out almost empty
    // fail the test.
    EXPECT_GT(rows, 500);
}

}  // namespace
