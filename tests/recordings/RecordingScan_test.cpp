/*
 * Tests scanRecordingFolder on small trees built in temporary folders. It also tests the list rows
 * recordingListRows builds from the resulting table, the record-stop file, KSV intervals, links,
 * firmware and time-lapse detection, the pump and the list-filter helpers. Most tests reset
 * program state first, because the scan reads and sets globals such as g_ModelCode,
 * g_RecordStopFound and g_RecordStopPath. Expected table rows hold eight cells: channels, type,
 * event, category, stamp, front file, rear file, extension code.
 */
#include "recordings/RecordingScan.h"
#include "common/ProgramState.h"
#include "platform/RemovableVolumes.h"
#include "platform/StringTable.h"
#include "recordings/CardFileAccess.h"
#include "recordings/RecordingListRows.h"
#include "support/FakeVolumes.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <vector>

namespace {

using kcvtest::TempDir;

// The stamp most cases use; list rows show it as "2015-01-01 12:00:00".
const QString X = QStringLiteral("20150101_120000");

// Names ending in '/' are folders; the rest are files with the given bytes (empty by default).
struct Entry {
    QString name;
    // The file's contents; makeTree ignores this for folder entries.
    QByteArray bytes;
};

// Creates the entries below dir. ASSERT_TRUE only returns from this helper, so the calling test
// goes on after a failed mkpath.
void makeTree(const TempDir& dir, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        if (e.name.endsWith('/')) {
            ASSERT_TRUE(QDir().mkpath(dir.file(e.name)));
        } else {
            dir.write(e.name, e.bytes);
        }
    }
}

// A recording whose last 512 bytes hold a "setup" block with the trigger byte.
QByteArray setupTrailer(char trigger)
{
    // 600 filler bytes and then a 14-byte block: "setup", eight zero bytes and the trigger. The
    // block therefore starts 14 bytes before the end.
    QByteArray bytes(600, 'v');
    bytes += QByteArray("setup") + QByteArray(8, '\0') + trigger;
    return bytes;
}

// A model-302 recording whose last four bytes carry the '^' marker.
QByteArray markerTrailer(const char tail[4])
{
    // 100 filler bytes and then the four tail bytes. The position of '^' and the bytes before it
    // choose the parking code listed.
    return QByteArray(100, 'v') + QByteArray(tail, 4);
}

// Same rendering as in the reference test: one row per line, cells joined by " | ".
QString show(const RecordingTable& table)
{
    QString text;
    for (int r = 0; r < table.rowCount(); ++r)
        text += QStringList(table.row(r).begin(), table.row(r).end()).join(" | ") + "\n";
    return text;
}

// Turns each list row into the cells shown for the list kind the rows were built for.
QList<QStringList> listCells(const RecordingListRows& rows)
{
    QList<QStringList> cells;
    for (const RecordingListRow& row : rows.rows)
        cells.append(row.cells(rows.list));
    return cells;
}

// Scans dir + folder as the main window does: model and card root set, no label, no pump.
RecordingScanResult scan(const TempDir& dir, int model, const QString& folder = {},
                         const QString& cardRoot = {})
{
    // The global is set as well, so it agrees with input.modelCode.
    g_ModelCode = model;
    RecordingScanInput input;
    input.folder = dir.path() + "/" + folder;
    input.modelCode = model;
    // A null cardRoot leaves the input's root null, while an empty string makes the tree itself
    // the card root. Most tests pass QString("") to get the latter.
    input.cardRoot = cardRoot.isNull() ? QString() : dir.path() + "/" + cardRoot;
    return scanRecordingFolder(input);
}

// The four type folders. withTypeFolders appends them to a tree, below under when one is given.
const std::vector<Entry> kTypeFolders = {{"Drive/"}, {"DriveEvent/"}, {"Manual/"}, {"Parking/"}};

std::vector<Entry> withTypeFolders(std::vector<Entry> entries, const QString& under = {})
{
    for (const Entry& e : kTypeFolders)
        entries.push_back({under + e.name, {}});
    return entries;
}

// Model 302 tails: '^' in the third byte after 0, 1 lists as PV, after 2, 0 as PM, and '^' in the
// fourth byte as PE.
TEST(RecordingScan, EdgeCases)
{
    const char pv[4] = {0, 1, '^', 0};
    const char pm[4] = {2, 0, '^', 0};
    const char pe[4] = {0, 1, 0, '^'};
    struct ListCheck {
        ListFilter filter;
        QList<QStringList> cells;
    };
    // Each case gives a tree, the folder scanned below it, the expected table rows and the cells
    // expected for some list filters. Two-camera lists show a type code, an O or X for each camera
    // and the time. One-camera lists show only the code and the time, and list a pair row twice.
    // Model 0 lists rows only when channelCode names a list kind. A stamp ending in '_' shows a
    // blank last digit of the time.
    const struct Case {
        const char* what;
        int model;
        std::vector<Entry> tree;
        QString folder;  // scanned, below the tree
        QList<QStringList> rows;
        std::vector<ListCheck> lists;
        // -1 means no channel code; only the second model-0 case sets one.
        int channelCode = -1;
    } cases[] = {
        {"front and rear of one moment",
         301,
         {{"rec0_" + X + ".avi"}, {"rec1_" + X + ".avi"}},
         {},
         {{"3", "1", "0", "0", X, "rec0_" + X + ".avi", "rec1_" + X + ".avi", "0"}},
         {{LIST_FILTER_TOTAL, {{"N", "O", "O", "2015-01-01 12:00:00"}}}}},
        {"rear only",
         301,
         {{"rec1_" + X + ".avi"}},
         {},
         {{"2", "2", "0", "0", X, "-", "rec1_" + X + ".avi", "0"}},
         {{LIST_FILTER_TOTAL, {{"N", "X", "O", "2015-01-01 12:00:00"}}}}},
        {"a rear event completed by a front drive file",
         301,
         {{"evt1_" + X + ".avi"}, {"rec0_" + X + ".avi"}},
         {},
         {{"3", "1", "0", "0", X, "rec0_" + X + ".avi", "evt1_" + X + ".avi", "0"}},
         {}},
        {"two one-camera files of one moment: the first found stays",
         201,
         {{"rec_" + X + ".avi"}, {"evt_" + X + ".avi"}},
         {},
         {{"0", "6", "0", "1", X, "evt_" + X + ".avi", "-", "0"}},
         {{LIST_FILTER_TOTAL, {{"E", "2015-01-01 12:00:00"}}}}},
        {"drf0 completed by drf1",
         301,
         {{"drf0_" + X + ".avi"}, {"drf1_" + X + ".avi"}},
         {},
         {{"3", "16", "0", "0", X, "drf0_" + X + ".avi", "drf1_" + X + ".avi", "0"}},
         {}},
        {"drf1 alone",
         301,
         {{"drf1_" + X + ".avi"}},
         {},
         {{"2", "16", "0", "0", X, "-", "drf1_" + X + ".avi", "0"}},
         {}},
        {"a text file and a folder are skipped", 301, {{"notes.txt"}, {"misc/"}, {"Event/"}}, {}, {}, {}},
        {"type folders at the root",
         304,
         withTypeFolders({{"Drive/F/20150101-120000F.MP4"}, {"Drive/R/20150101-120000R.MP4"}}),
         {},
         {{"3", "1", "0", "0", X, "20150101-120000F.MP4", "20150101-120000R.MP4", "1"}},
         {}},
        {"type folders of a card copied into a folder",
         304,
         withTypeFolders({{"copy/Drive/F/20150101-120000F.MP4"}, {"copy/Drive/R/20150101-120000R.MP4"}},
                         "copy/"),
         "copy/",
         {{"3", "1", "0", "0", X, "20150101-120000F.MP4", "20150101-120000R.MP4", "1"}},
         {}},
        {"type folders with lower-case extensions pair by stamp",
         304,
         withTypeFolders({{"Drive/F/20150101-120000F.mp4"}, {"Drive/R/20150101-120000R.mp4"}}),
         {},
         {{"3", "2", "0", "0", X, "20150101-120000F.mp4", "20150101-120000R.mp4", "1"}},
         {}},
        {"files directly in a type folder or in an unknown camera folder add nothing",
         304,
         withTypeFolders({{"Drive/20150101-120000F.MP4"},
                          {"Drive/X/20150101-120000F.MP4"},
                          {"DriveEvent/R/150102-080000.MP4"}}),
         {},
         {{"2", "8", "0", "1", "20150102_080000", "-", "150102-080000.MP4", "1"}},
         {}},
        {"a record-stop interval in Info",
         301,
         {{"rec0_" + X + ".avi"}, {"Info/record_stop.info", "20150101_120000 20150101_121500\n"}},
         {},
         {{"1", "1", "0", "0", X, "rec0_" + X + ".avi", "-", "0"},
          {"1", "1", "0", "0", X, "20150101_121500", "-", "2"}},
         {{LIST_FILTER_TOTAL,
           {{"N", "O", "X", "2015-01-01 12:00:00"}, {"\u25B6", "X", "X", "2015-01-01 12:00:00~12:15:00"}}},
          {LIST_FILTER_NORMAL, {{"N", "O", "X", "2015-01-01 12:00:00"}}},
          {LIST_FILTER_EVENT, {}}}},
        {"an event text marks a drive row",
         301,
         {{"rec0_" + X + ".avi"}, {"Event/evt_" + X + ".txt"}},
         {},
         {{"1", "1", "1", "0", X, "rec0_" + X + ".avi", "-", "0"}},
         {{LIST_FILTER_EVENT, {{"E", "O", "X", "2015-01-01 12:00:00"}}}, {LIST_FILTER_NORMAL, {}}}},
        {"a stamp ending in '_' is listed greyed and keeps its parking code",
         301,
         {{"pmr0_20150101_12000_.avi", setupTrailer(1)}},
         {},
         {{"1", "4", "0", "2", "20150101_12000_", "pmr0_20150101_12000_.avi", "-", "0"}},
         {{LIST_FILTER_PARKING, {{"P_", "O", "X", "2015-01-01 12:00:0 "}}}}},
        {"model 301 parking triggers",
         301,
         {{"pmr0_20150101_120001.avi", setupTrailer(1)},
          {"pmr0_20150101_120002.avi", setupTrailer(2)},
          {"pmr0_20150101_120003.avi", QByteArray(700, 'v')},
          {"pmr1_20150101_120004.avi", setupTrailer(1)}},
         {},
         {{"1", "4", "0", "2", "20150101_120001", "pmr0_20150101_120001.avi", "-", "0"},
          {"1", "4", "0", "2", "20150101_120002", "pmr0_20150101_120002.avi", "-", "0"},
          {"1", "4", "0", "2", "20150101_120003", "pmr0_20150101_120003.avi", "-", "0"},
          {"2", "5", "0", "2", "20150101_120004", "-", "pmr1_20150101_120004.avi", "0"}},
         {{LIST_FILTER_PARKING,
           {{"PM", "O", "X", "2015-01-01 12:00:01"},
            {"PE", "O", "X", "2015-01-01 12:00:02"},
            {"PE", "O", "X", "2015-01-01 12:00:03"},
            {"PM", "X", "O", "2015-01-01 12:00:04"}}},
          {LIST_FILTER_NORMAL, {}}}},
        {"model 302 parking markers",
         302,
         {{"pmr0_20150101_120001.avi", markerTrailer(pv)},
          {"pmr0_20150101_120002.avi", markerTrailer(pm)},
          {"pmr0_20150101_120003.avi", markerTrailer(pe)}},
         {},
         {{"1", "4", "0", "2", "20150101_120001", "pmr0_20150101_120001.avi", "-", "0"},
          {"1", "4", "0", "2", "20150101_120002", "pmr0_20150101_120002.avi", "-", "0"},
          {"1", "4", "0", "2", "20150101_120003", "pmr0_20150101_120003.avi", "-", "0"}},
         {{LIST_FILTER_TOTAL,
           {{"PV", "O", "X", "2015-01-01 12:00:01"},
            {"PM", "O", "X", "2015-01-01 12:00:02"},
            {"PE", "O", "X", "2015-01-01 12:00:03"}}}}},
        {"model 303 keeps P",
         303,
         {{"pmr0_" + X + ".avi", setupTrailer(1)}},
         {},
         {{"1", "4", "0", "2", X, "pmr0_" + X + ".avi", "-", "0"}},
         {{LIST_FILTER_TOTAL, {{"P", "O", "X", "2015-01-01 12:00:00"}}}}},
        {"model 305 keeps PM unless the front file is a per0 one",
         305,
         {{"VIDEO/pmr0_per0_20150101_120001.MP4"}, {"VIDEO/pmr0_20150101_120002.MP4"}},
         "VIDEO/",
         {{"1", "4", "0", "2", "20150101_120001", "pmr0_per0_20150101_120001.MP4", "-", "1"},
          {"1", "4", "0", "2", "20150101_120002", "pmr0_20150101_120002.MP4", "-", "1"}},
         {{LIST_FILTER_PARKING,
           {{"PE", "O", "X", "2015-01-01 12:00:01"}, {"PM", "O", "X", "2015-01-01 12:00:02"}}}}},
        {"one-camera model: trigger in the companion file, both cameras listed twice",
         201,
         {{"pmr_" + X + ".avi"},
          {"pmr_" + X + ".dat", setupTrailer(1)},
          {"rec0_20150101_130000.avi"},
          {"rec1_20150101_130000.avi"}},
         {},
         {{"0", "3", "0", "2", X, "pmr_" + X + ".avi", "-", "0"},
          {"3", "1", "0", "0", "20150101_130000", "rec0_20150101_130000.avi", "rec1_20150101_130000.avi",
           "0"}},
         {{LIST_FILTER_TOTAL,
           {{"PM", "2015-01-01 12:00:00"}, {"N", "2015-01-01 13:00:00"}, {"N", "2015-01-01 13:00:00"}}}}},
        {"model 0 lists only with a channel code",
         0,
         {{"rec0_" + X + ".avi"}},
         {},
         {{"1", "1", "0", "0", X, "rec0_" + X + ".avi", "-", "0"}},
         {{LIST_FILTER_TOTAL, {}}}},
        {"model 0 with a two-camera channel code",
         0,
         {{"rec0_" + X + ".avi"}},
         {},
         {{"1", "1", "0", "0", X, "rec0_" + X + ".avi", "-", "0"}},
         {{LIST_FILTER_TOTAL, {{"N", "O", "X", "2015-01-01 12:00:00"}}}},
         301},
    };
    // Every case starts from reset program state, since the scan sets globals such as
    // g_RecordStopFound that the list context reads below. The tree itself is passed as the card
    // root.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        TempDir dir;
        makeTree(dir, c.tree);
        const RecordingScanResult result = scan(dir, c.model, c.folder, QString(""));
        RecordingTable expected;
        // Expected cell lists are copied into a RecordingRow, so none may hold more cells than a
        // row has; every case gives all eight.
        for (const QStringList& row : c.rows) {
            RecordingRow cells;
            std::copy(row.begin(), row.end(), cells.begin());
            expected.appendRow(cells);
        }
        EXPECT_EQ(result.table, expected) << qPrintable(show(result.table));

        RecordingListContext context;
        context.modelCode = c.model;
        context.channelCode = c.channelCode;
        // recordStopFound is taken from the global the scan has just set, and sourceRoot is the
        // scanned folder.
        context.recordStopFound = g_RecordStopFound;
        context.sourceRoot = dir.path() + "/" + c.folder;
        CardFileAccess files(g_CountryCode);
        for (const ListCheck& check : c.lists) {
            // Every filter is checked against the same table. An empty expectation means the
            // filter must list nothing, as LIST_FILTER_EVENT must for the record-stop case.
            const RecordingListRows rows = recordingListRows(result.table, check.filter, context, files);
            EXPECT_EQ(listCells(rows), check.cells) << "filter " << check.filter;
        }
    }
}

TEST(RecordingScan, RecordStopFile)
{
    const QString line = "20150101_120000 20150101_121500";
    // g_RecordStopPath must name Setup/record_stop.info even when no file exists, and keeps that
    // spelling when the card writes it in upper case. In the 30-character case "0150101_121500" is
    // one digit short, so the first line is 30 bytes and skipped. The 33-byte line yields its
    // first 15 bytes, "start-of-it-all", and its last 15, "d the end of it". A folder named
    // record_stop.info counts as found but yields no stops.
    const struct {
        const char* what;
        std::vector<Entry> tree;
        bool found;
        QString path;  // below the card
        QStringList starts;
        QStringList ends;
    } cases[] = {
        {"none", {}, false, "Setup/record_stop.info", {}, {}},
        {"in Setup",
         {{"Setup/record_stop.info", (line + "\n").toLatin1()}},
         true,
         "Setup/record_stop.info",
         {"20150101_120000"},
         {"20150101_121500"}},
        {"in Info, CRLF lines, the last without a line end",
         {{"Info/record_stop.info", (line + "\r\n" + "20150102_080000-20150102_090000").toLatin1()}},
         true,
         "Info/record_stop.info",
         {"20150101_120000", "20150102_080000"},
         {"20150101_121500", "20150102_090000"}},
        {"Setup before Info",
         {{"Setup/record_stop.info", "20150103_000000 20150103_000100\n"},
          {"Info/record_stop.info", (line + "\n").toLatin1()}},
         true,
         "Setup/record_stop.info",
         {"20150103_000000"},
         {"20150103_000100"}},
        {"a 30-character line is ignored, longer ones are taken as they stand",
         {{"Setup/record_stop.info",
           "20150101_120000 0150101_121500\r\nstart-of-it-all and the end of it\n"}},
         true,
         "Setup/record_stop.info",
         {"start-of-it-all"},
         {"d the end of it"}},
        {"found but not readable", {{"Info/record_stop.info/"}}, true, "Info/record_stop.info", {}, {}},
        {"any case",
         {{"SETUP/RECORD_STOP.INFO", (line + "\n").toLatin1()}},
         true,
         "Setup/record_stop.info",
         {"20150101_120000"},
         {"20150101_121500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        TempDir dir;
        makeTree(dir, c.tree);
        // scan gets the default folder and a null card root, so the tree root is what gets
        // searched.
        const RecordingScanResult result = scan(dir, 301);
        EXPECT_EQ(bool(g_RecordStopFound), c.found);
        EXPECT_EQ(g_RecordStopPath, dir.path() + "/" + c.path);
        EXPECT_EQ(result.stops.starts, c.starts);
        EXPECT_EQ(result.stops.ends, c.ends);
        // Each stop adds one row: channel code 1, type 1, the start as stamp, the end in the front
        // cell and extension code 2.
        ASSERT_EQ(result.table.rowCount(), c.starts.size());
        for (int r = 0; r < result.table.rowCount(); ++r) {
            EXPECT_EQ(result.table.row(r),
                      (RecordingRow{"1", "1", "0", "0", c.starts[r], c.ends[r], "-", "2"}));
        }
    }
}

TEST(RecordingScan, RecordStopsOfCardModelsLieAtTheCardRoot)
{
    TempDir dir;
    makeTree(dir,
             {{"VIDEO/rec0_" + X + ".MP4"}, {"Info/record_stop.info", "20150101_120000 20150101_121500\n"}});
    // With model 304 the stop file is found at the card root while VIDEO/ is scanned, which gives
    // two rows: the recording and the stop.
    const RecordingScanResult result = scan(dir, 304, "VIDEO/", "");
    EXPECT_TRUE(g_RecordStopFound);
    EXPECT_EQ(g_RecordStopPath, dir.path() + "/Info/record_stop.info");
    EXPECT_EQ(result.table.rowCount(), 2);
}

// A KSV file becomes one interval row, and its stamp gains a trailing "p". In these cases the end
// time comes from the last six digits of the first line of the front file, or of the rear file
// when the front one is missing. "start 20150101_121500" gives 12:15:00. With the long line only
// sevens are read, hence 77:77:77. If the file is gone by listing time, the text is the plain
// stamp. LIST_FILTER_NORMAL never lists such rows.
TEST(RecordingScan, KsvEndTimeFromItsFirstLine)
{
    const struct {
        const char* what;
        std::vector<Entry> tree;
        QString text;
        bool recordStop = false;
        bool goneAfterScan = false;
    } cases[] = {
        {"front text",
         {{"VIDEO/rec0_" + X + ".KSV", "start 20150101_121500\r\nmore\n"}},
         "2015-01-01 12:00:00~12:15:00"},
        {"rear text when the front one is missing",
         {{"VIDEO/rec1_" + X + ".KSV", "20150101_120000 20150101_123000"}},
         "2015-01-01 12:00:00~12:30:00"},
        // The list only ever reads a bounded head of the file.
        {"a long first line",
         {{"VIDEO/rec0_" + X + ".KSV", QByteArray(100000, '7') + "123456\n"}},
         "2015-01-01 12:00:00~77:77:77"},
        {"neither opens", {{"VIDEO/rec0_" + X + ".KSV", "20150101_120000 20150101_123000"}}, X, false, true},
        // A card's record-stop file does not make its recordings intervals.
        {"with a record-stop file",
         {{"VIDEO/rec0_" + X + ".KSV", "start 20150101_121500\r\n"}},
         "2015-01-01 12:00:00~12:15:00",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        TempDir dir;
        makeTree(dir, c.tree);
        const RecordingScanResult result = scan(dir, 304, "VIDEO/", "");
        ASSERT_EQ(result.table.rowCount(), 1) << qPrintable(show(result.table));
        EXPECT_EQ(result.table.cell(0, RCOL_STAMP), X + "p");
        if (c.goneAfterScan)
            QFile::remove(dir.file("VIDEO/rec0_" + X + ".KSV"));
        // Model 304, no channel code, the case's record-stop flag and the VIDEO folder as the
        // source.
        RecordingListContext context{304, -1, c.recordStop, dir.path() + "/VIDEO/"};
        CardFileAccess files(g_CountryCode);
        const RecordingListRows rows = recordingListRows(result.table, LIST_FILTER_TOTAL, context, files);
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_EQ(rows.rows[0].typeCode, "\u25B6");
        EXPECT_EQ(rows.rows[0].text, c.text);
        EXPECT_TRUE(recordingListRows(result.table, LIST_FILTER_NORMAL, context, files).rows.isEmpty());
    }
}

TEST(RecordingScan, FoldersNamedLikeRecordingsAreSkipped)
{
    const struct {
        int model;
        QString folder;
        QString recording;
    } cases[] = {{301, "", "rec0_" + X + ".avi"}, {304, "VIDEO/", "rec0_" + X + ".KSV"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ResetProgramState();
        TempDir dir;
        // Three folders carry recording names, with different prefixes and extensions; only the
        // real file may yield a row.
        makeTree(dir, {{c.folder + "rec_20240401_120500.avi/"},
                       {c.folder + "rec0_20240401_120500.KSV/"},
                       {c.folder + "rec1_20240401_120500.avi/"},
                       {c.folder + c.recording, "20150101_120000 20150101_123000"}});
        const RecordingScanResult result = scan(dir, c.model, c.folder, "");
        ASSERT_EQ(result.table.rowCount(), 1) << qPrintable(show(result.table));
        EXPECT_EQ(result.table.cell(0, RCOL_FRONT_FILE), c.recording);
    }
}

// A folder copied from another system may hold links to anywhere: a link that leaves the card is no
// recording (nor a partner), one to another file of the card is.
TEST(RecordingScan, LinksLeavingTheCardAreSkipped)
{
    TempDir outside;
    const QString elsewhere = outside.write("system.avi", "not a recording of the card");
    const struct {
        const char* what;
        int model;
        std::vector<Entry> tree;
        QString leaving;  // the link to a file outside the card
        QString inside;   // the link to a file on the card
        QString folder;
        QStringList fronts;
        QStringList rears;
    } cases[] = {
        {"flat",
         301,
         {{"kept/a.avi"}, {"rec1_" + X + ".avi"}},
         "rec0_" + X + ".avi",
         "rec0_20150101_120100.avi",
         "",
         {"-", "rec0_20150101_120100.avi"},
         {"rec1_" + X + ".avi", "-"}},
        {"type folders",
         304,
         withTypeFolders({{"kept/a.MP4"}, {"Drive/R/20150101-120000R.MP4"}}),
         "Drive/F/20150101-120000F.MP4",
         "Drive/F/20150101-120100F.MP4",
         "",
         {"-", "20150101-120100F.MP4"},
         {"20150101-120000R.MP4", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        TempDir dir;
        makeTree(dir, c.tree);
        // The link's folder is created first, since in the type-folder case Drive/F does not exist
        // yet.
        QDir().mkpath(QFileInfo(dir.file(c.leaving)).path());
        ASSERT_TRUE(QFile::link(elsewhere, dir.file(c.leaving)));
        ASSERT_TRUE(QFile::link(dir.file(c.model == 301 ? "kept/a.avi" : "kept/a.MP4"), dir.file(c.inside)));
        const RecordingScanResult result = scan(dir, c.model, c.folder, "");
        // Rows sort by stamp. The X row comes first, rear-only because its front link leaves the
        // card and so is no partner. The link that stays inside the card follows as a lone front
        // row. The kept file, one folder down, yields no row of its own.
        ASSERT_EQ(result.table.rowCount(), 2) << qPrintable(show(result.table));
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(result.table.cell(r, RCOL_FRONT_FILE), c.fronts[r]) << r;
            EXPECT_EQ(result.table.cell(r, RCOL_REAR_FILE), c.rears[r]) << r;
        }
    }
}

TEST(RecordingScan, InfoFolderGivesCardModelsAFirmwareNumber)
{
    const struct {
        const char* what;
        int model;
        int firmware;
        bool infoFolder;
        int firmwareAfter;
        bool foundAfter;
    } cases[] = {
        {"304, unknown firmware", 304, -1, true, 200, true},
        {"304, known firmware", 304, 150, true, 150, false},
        {"304 without Info", 304, -1, false, -1, false},
        {"306, unknown firmware", 306, -1, true, 200, true},
        {"other models look for nothing", 301, -1, true, -1, false},
    };
    // An unknown firmware (-1) on a 304 or 306 card with an info folder at the root becomes 200
    // and sets infoFolderFound. A known firmware is kept and not flagged, and model 301 does not
    // look at all. The folder is created in lower case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        TempDir dir;
        makeTree(dir, {{"VIDEO/"}});
        if (c.infoFolder)
            makeTree(dir, {{"info/"}});
        // The globals are set before fromProgramState builds the input from them, with a card root
        // ending in '/'.
        g_FirmwareNumber = c.firmware;
        g_ModelCode = c.model;
        g_CardRoot = dir.path() + "/";
        const RecordingScanResult result =
            scanRecordingFolder(RecordingScanInput::fromProgramState(dir.path() + "/VIDEO/"));
        EXPECT_EQ(result.firmwareNumber, c.firmwareAfter);
        EXPECT_EQ(result.infoFolderFound, c.foundAfter);
    }
}

TEST(RecordingScan, TimeLapseByTheVolumeLabel)
{
    // An upper-case suffix, a lower-case suffix and no label at all.
    for (const QString label : {"KCV-7100-B", "KCV-7100-b", ""}) {
        SCOPED_TRACE(label.toStdString());
        ResetProgramState();
        TempDir mounts;
        const QString card = mounts.file("card") + "/";
        QDir().mkpath(card);
        for (const char* name :
             {"lap0_20150101_120000.MP4", "lap1_20150101_120000.MP4", "lap0_20150101_120100.MP4"})
            mounts.write(QString("card/") + name, {});
        // A fake mmc disk with one partition, which the mountinfo lines mount at the card folder.
        // The partition is labelled only when the case has a label.
        kcvtest::FakeVolumes fake;
        fake.addDisk("devices/platform/mmc0/block", "mmcblk0", false, {"mmcblk0p1"});
        if (!label.isEmpty())
            fake.addLabel(label, "mmcblk0p1");
        fake.setMountInfo(("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 179:1 / " + card.chopped(1) +
                           " rw - vfat /dev/mmcblk0p1 rw\n")
                              .toUtf8());
        fake.install();

        g_ModelCode = 304;
        RecordingScanInput input = RecordingScanInput::fromProgramState(card);
        int labelReads = 0;
        // The input's label reader is wrapped to count its calls; the scan must read the label
        // exactly once.
        const auto volumeLabel = input.volumeLabel;
        input.volumeLabel = [&](const QString& path) {
            ++labelReads;
            return volumeLabel(path);
        };
        const RecordingScanResult result = scanRecordingFolder(input);
        // Volume roots are cleared straight after the scan, so the fake volumes do not reach the
        // next case or later tests.
        setVolumeRoots(VolumeRoots{});

        // Only the exact upper-case label turns time-lapse mode on.
        EXPECT_EQ(bool(g_TimeLapseMode), label == "KCV-7100-B");
        EXPECT_EQ(labelReads, 1);
        ASSERT_EQ(result.table.rowCount(), 2);
        RecordingListContext context{304, -1, false, card};
        CardFileAccess files(g_CountryCode);
        const RecordingListRows rows = recordingListRows(result.table, LIST_FILTER_TOTAL, context, files);
        ASSERT_EQ(rows.rows.size(), 2);
        EXPECT_EQ(rows.rows[0].cells(rows.list), QStringList({"I", "O", "O", "2015-01-01 12:00:00"}));
    }
}

TEST(RecordingScan, NamesInAnyCaseOnACaseSensitiveTree)
{
    TempDir dir;
    makeTree(dir, {
                      {"rec0_" + X + ".avi"},
                      {"REC1_" + X + ".AVI"},  // the partner, found in any case
                      {"EVENT/EVT_" + X + ".TXT"},
                      {"rec0_20150101_130000.avi"},
                      {"Rec1_20150101_130000.avi"},
                  });
    const RecordingScanResult result = scan(dir, 301);
    // The partner cell holds the name made from the front file; the upper-case file itself keeps its
    // whole name as a stamp, since the name rules remove prefixes and extensions only as written.
    EXPECT_EQ(result.table.row(0),
              (RecordingRow{"3", "1", "1", "0", X, "rec0_" + X + ".avi", "rec1_" + X + ".avi", "0"}));
    EXPECT_EQ(result.table.row(1),
              (RecordingRow{"3", "1", "0", "0", "20150101_130000", "rec0_20150101_130000.avi",
                            "rec1_20150101_130000.avi", "0"}));
    EXPECT_EQ(result.table.row(2),
              (RecordingRow{"2", "2", "0", "0", "REC1_" + X + ".AVI", "-", "REC1_" + X + ".AVI", "0"}));
    EXPECT_EQ(result.table.rowCount(), 4) << qPrintable(show(result.table));

    // Type folders must be spelled as the devices write them; camera folders are found in any case
    // for partners.
    TempDir typed;
    makeTree(typed, withTypeFolders({{"Drive/F/20150101-120000F.MP4"},
                                     {"Drive/r/20150101-120000R.MP4"},
                                     {"PARKING/F/20150101-130000F.MP4"}}));
    // The lower-case "r" camera folder still yields the rear partner. The file under "PARKING"
    // adds nothing, so only the Drive pair remains.
    const RecordingScanResult folders = scan(typed, 304);
    EXPECT_EQ(folders.table.rowCount(), 1) << qPrintable(show(folders.table));
    EXPECT_EQ(folders.table.row(0),
              (RecordingRow{"3", "1", "0", "0", X, "20150101-120000F.MP4", "20150101-120000R.MP4", "1"}));
}

TEST(RecordingScan, PumpsByTimeNotByFile)
{
    TempDir dir;
    constexpr int files = 600;
    for (int i = 0; i < files; ++i)
        dir.write(QString("rec0_20150101_%1.avi").arg(100000 + i), {});
    g_ModelCode = 301;
    RecordingScanInput input;
    input.folder = dir.path();
    input.modelCode = 301;
    int pumps = 0;
    input.pump = [&] { ++pumps; };
    // An interval of 0 must pump at least once per file.
    input.pumpIntervalMs = 0;
    EXPECT_EQ(scanRecordingFolder(input).table.rowCount(), files);
    EXPECT_GE(pumps, files);

    pumps = 0;
    // With 5 ms the pump count is bounded by elapsed time; a 40 ms scan allows at most 9 calls.
    input.pumpIntervalMs = 5;
    QElapsedTimer clock;
    clock.start();
    scanRecordingFolder(input);
    EXPECT_LE(pumps, clock.elapsed() / 5 + 1);
}

TEST(RecordingScan, EmptyFolderListsNothing)
{
    g_ModelCode = 301;
    // No folder is set, so nothing is listed and no record-stop file is found.
    RecordingScanInput input;
    input.modelCode = 301;
    const RecordingScanResult result = scanRecordingFolder(input);
    EXPECT_TRUE(result.table.isEmpty());
    EXPECT_FALSE(g_RecordStopFound);
}

TEST(ListFilter, HeaderStepsThroughTheFilters)
{
    // Clicking the header steps through Total, Normal, Manual, Event and Parking and back to
    // Total. The Korean rows check both ends of the same cycle in that language.
    const struct {
        UiLanguage language;
        QString header;
        std::optional<ListFilter> next;
        QString nextHeader;
    } cases[] = {
        {UiLanguage::English, "Total", LIST_FILTER_NORMAL, "Normal"},
        {UiLanguage::English, "Normal", LIST_FILTER_MANUAL, "Manual"},
        {UiLanguage::English, "Manual", LIST_FILTER_EVENT, "Event"},
        {UiLanguage::English, "Event", LIST_FILTER_PARKING, "Parking"},
        {UiLanguage::English, "Parking", LIST_FILTER_TOTAL, "Total"},
        {UiLanguage::Korean, "전체", LIST_FILTER_NORMAL, "상시"},
        {UiLanguage::Korean, "주차", LIST_FILTER_TOTAL, "전체"},
        // The header is compared in the UI language only, and exactly.
        {UiLanguage::Korean, "Total", std::nullopt, {}},
        {UiLanguage::English, "total", std::nullopt, {}},
        {UiLanguage::English, "", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        setUiLanguage(c.language);
        const std::optional<ListFilter> next = nextListFilter(c.header);
        EXPECT_EQ(next, c.next);
        if (next) {
            EXPECT_EQ(listFilterHeader(*next), c.nextHeader);
        }
    }
    // English is restored so that later tests see English headers.
    setUiLanguage(UiLanguage::English);
}

TEST(RecordingListRows, ListOfTheSource)
{
    // A known model's own list kind wins over the channel code: 306 with 201 stays two-channel and
    // 207 with 301 stays one-channel. Model 0 follows the channel code. With no channel code it
    // has no list, but the filter header still uses the one-channel kind.
    const struct {
        int model;
        int channel;
        RecordingListKind list;
        RecordingListKind header;
    } cases[] = {
        {102, -1, RecordingListKind::TwoChannel, RecordingListKind::TwoChannel},
        {306, 201, RecordingListKind::TwoChannel, RecordingListKind::TwoChannel},
        {101, -1, RecordingListKind::OneChannel, RecordingListKind::OneChannel},
        {207, 301, RecordingListKind::OneChannel, RecordingListKind::OneChannel},
        {0, 301, RecordingListKind::TwoChannel, RecordingListKind::TwoChannel},
        {0, 201, RecordingListKind::OneChannel, RecordingListKind::OneChannel},
        {0, -1, RecordingListKind::None, RecordingListKind::OneChannel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recordingListOf(c.model, c.channel), c.list) << c.model << " " << c.channel;
        EXPECT_EQ(filterHeaderListOf(c.model, c.channel), c.header) << c.model << " " << c.channel;
    }
}

}  // namespace
