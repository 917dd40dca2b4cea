// The recording file commands of the main window (capture, GPS export, copy, save all event files,
// delete) offscreen, on temporary cards listed by the real scan.

#include "MainWindowTestAccess.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "TrackFixtures.h"
#include "common/CardLayout.h"
#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"
#include "platform/StandardFolders.h"
#include "platform/ui/WinMessage.h"
#include "player/engine/CapturePicture.h"
#include "player/engine/VlcControl.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/CardFileAccess.h"
#include "recordings/ListFilter.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingPaths.h"
#include "recordings/RecordingScan.h"
#include "settings/SetupFile.h"
#include "skin/SkinListCtrl.h"
#include "support/AviBuilder.h"
#include "support/FakeMediaEngine.h"
#include "support/MediaFixtures.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtTest/QTest>

using kcvtest::readAll;
using kcvtest::TempDir;

namespace {

// The colour of the front pictures of a recording: which recording a picture shows.
QColor colourOf(const QString& front)
{
    // Recordings whose name contains "141001" give green front pictures and every other recording
    // gives red ones. For example, rec0_20240302_140501 is red and rec0_20240302_141001 is green,
    // so the cold-engine test can tell from one pixel which recording a saved picture came from.
    return front.contains("141001") ? QColor(Qt::green) : QColor(Qt::red);
}

// Writes each snapshot as a small picture, fails the channels it is told to, or cuts their picture
// short as a full disk would.
class SnapshotEngine : public kcvtest::FakeMediaEngine {
public:
    // Channels for which TakeSnapshot returns FALSE without writing any picture.
    QList<int> failing;
    // Channels whose picture is saved whole and then cut to half its size, while TakeSnapshot
    // still returns TRUE. The window has to notice the cut picture on its own.
    QList<int> cut;
    // The counter is only decremented when the channel is neither failing nor missing, because the
    // || checks stop early. With coldAsks = 3, the first three such asks fail. After that the
    // counter stays at zero or below and every later ask succeeds.
    int coldAsks = 0;  // the first asks give no picture, as a cold engine's
    QString front;     // the front recording open
    // The front path is kept before the base class opens the file, so the colour of the channel 1
    // picture follows the recording that was opened last.
    BOOL Open(const QString& f, const QString& r) override
    {
        front = f;
        return FakeMediaEngine::Open(f, r);
    }
    // The base engine's TakeSnapshot runs first on every ask, the failing ones included, and only
    // then does this override decide the outcome.
    BOOL TakeSnapshot(const QString& path, int channel) override
    {
        FakeMediaEngine::TakeSnapshot(path, channel);
        // The checks run in this order: a forced failure first, then a channel the engine does not
        // have, then a cold ask.
        if (failing.contains(channel) || !HasChannel(channel) || coldAsks-- > 0)
            return FALSE;
        // Every saved picture is 64 by 48. Channel 1 is coloured by its recording and any other
        // channel is blue, which lets the capture tests check size and source.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(channel == 1 ? colourOf(front) : QColor(Qt::blue));
        // When the PNG cannot be written to the given path, TakeSnapshot returns FALSE.
        if (!picture.save(path, "PNG"))
            return FALSE;
        // A cut picture keeps its first half only, in the way a full disk would stop a write.
        if (cut.contains(channel))
            QFile(path).resize(QFileInfo(path).size() / 2);
        return TRUE;
    }
};

// A file's bytes as the tests write them: recordings (".avi") start as an intact AVI, so playing one
// offers no repair; the name keeps files apart.
QByteArray recordingBytes(const QByteArray& name)
{
    // ".avi" names get an intact AVI header built from the name, so playing them offers no repair.
    // Any other name gets its own bytes as its content; for example, the file "-" holds "-".
    return name.endsWith(".avi") ? kcvtest::AviBuilder::intactHeader(name) : name;
}

// The window's record of the recording that plays, as playing table row tableRow leaves it.
void setPlayedRow(CKestrovaCarvaultPCPlayerDlg& dlg, int tableRow)
{
    // Needs g_SourceRoot and a table that have already been set by load. Opening the engine
    // directly does not tell the window which row plays, so the capture tests call this first.
    RecordingList& list = windowState(dlg).list;
    list.SetTableRow(tableRow,
                     recordingPaths(list.Table(), tableRow, g_SourceRoot, DetectCardLayout(g_SourceRoot)));
}

// What the front pane says when a box names the given text: "video", "black" or its placeholder text.
class FrontPaneAtBox : public kcvtest::UiScript {
public:
    // dlg must outlive this script, because answer reads the window's control through the stored
    // reference.
    FrontPaneAtBox(CKestrovaCarvaultPCPlayerDlg& dlg, QString boxText)
        : dlg_(dlg), boxText_(std::move(boxText))
    {
    }
    // Stays empty until a box containing boxText_ is shown. A later box that matches overwrites
    // it.
    QString said;

    // A hidden placeholder means video is showing. A visible placeholder with no text for its
    // state counts as "black", and otherwise its text is reported. The prompt is still passed on
    // to UiScript::answer, so the scripted answers apply as usual.
    UiAnswer answer(const UiPrompt& prompt) override
    {
        if (prompt.text.contains(boxText_)) {
            const auto* placeholder = windowControl<CPlayWindowEmpty>(dlg_, 194);
            said = !placeholder->isVisible() ? QStringLiteral("video")
                   : PlaceholderText(placeholder->m_nState).isEmpty()
                       ? QStringLiteral("black")
                       : PlaceholderText(placeholder->m_nState);
        }
        return UiScript::answer(prompt);
    }

private:
    CKestrovaCarvaultPCPlayerDlg& dlg_;
    QString boxText_;
};

// An offscreen main window built on SnapshotEngine, with quiet services and its own temporary save
// folder. The declaration order is needed: services takes &engine and onSleep copies
// services.sleepMs, so both must come after what they use.
struct FilesWindow {
    SnapshotEngine engine;
    PlayerServices services = QuietPlayerServices(&engine);
    std::unique_ptr<CKestrovaCarvaultPCPlayerDlg> dlg;
    // Its "hd/" and "vga/" subfolders become the window's HD and VGA save paths.
    TempDir save;

    // What the window's waits do; the quiet services' pump unless a test says otherwise.
    std::function<void(int)> onSleep = services.sleepMs;

    // g_ModelCode and g_ChannelCode are globals, so each new FilesWindow replaces the values the
    // previous one set. The default channel code of -1 leaves list() to decide by model alone.
    explicit FilesWindow(int model, int channelCode = -1)
    {
        // The lambda captures this and reads onSleep at each call. A test that assigns onSleep
        // after construction therefore changes what the window's waits do, even though the window
        // was built with this services object.
        services.sleepMs = [this](int ms) { onSleep(ms); };
        // Empties any performance warning's text before the window uses it.
        services.performanceWarning = [](QString& text) { text.clear(); };
        // The window's clock is fixed at 2024-03-02 14:05:07, the same minute as the stamps on the
        // test cards.
        services.localTime = [] { return QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)); };
        dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(services);
        // The destructor clears the main window before the unique_ptr destroys dlg, because
        // members are destroyed only after the destructor body has run.
        AfxSetMainWnd(dlg.get());
        dlg->show();
        QCoreApplication::processEvents();
        // The window's own opening finds no card; the tests then play the card's part.
        g_ModelCode = model;
        g_ChannelCode = channelCode;
        // The save paths are set after the window's opening, so they override whatever that
        // opening chose.
        dlg->SetSavePathHD(save.file("hd/"));
        dlg->SetSavePathVGA(save.file("vga/"));
    }
    // Clearing the pointer keeps the next test's window from finding this one as its main window.
    ~FilesWindow() { AfxSetMainWnd(nullptr); }

    // Models 102 and 301 to 306, and channel code 301, use list control 196; all others use 195.
    // For example, model 302 lists in 196 and model 201 lists in 195.
    CSkinListCtrl* list() const
    {
        return g_ModelCode == 102 || (g_ModelCode >= 301 && g_ModelCode <= 306) || g_ChannelCode == 301
                   ? windowControl<CSkinListCtrl>(*dlg, 196)
                   : windowControl<CSkinListCtrl>(*dlg, 195);
    }

    // Scans the source and lists it as the window's fill does, under the filter of the header.
    void load(const QString& sourceRoot, const QString& cardRoot = {})
    {
        // cardRoot defaults to sourceRoot. A VIDEO-folder card passes its root separately, which
        // is where its Setup folder is found.
        g_SourceRoot = sourceRoot;
        g_CardRoot = cardRoot.isEmpty() ? sourceRoot : cardRoot;
        RecordingScanInput input = RecordingScanInput::fromProgramState(g_SourceRoot);
        // The volume label lookup always answers empty here.
        input.volumeLabel = [](const QString&) { return QString(); };
        // The scanned table goes into the window's state first, so stamps() and the commands see
        // the same table that fill lists.
        windowState(*dlg).list.SetTable(scanRecordingFolder(input).table);
        fill(windowState(*dlg).list.Table());
    }

    // The filter is read from the text of header column 0: one of the four named filters when the
    // text matches its header, else LIST_FILTER_TOTAL. For example, the delete test sets the event
    // header before load and gets one row.
    void fill(const RecordingTable& table)
    {
        CSkinListCtrl* l = list();
        l->DeleteAllItems();
        // g_CountryCode is passed through as the scan state set it.
        CardFileAccess files(g_CountryCode);
        const QString header = l->horizontalHeaderItem(0)->text();
        ListFilter filter = LIST_FILTER_TOTAL;
        for (ListFilter f : {LIST_FILTER_NORMAL, LIST_FILTER_MANUAL, LIST_FILTER_EVENT, LIST_FILTER_PARKING})
            if (header == listFilterHeader(f))
                filter = f;
        const RecordingListRows rows =
            recordingListRows(table, filter, RecordingListContext::fromProgramState(), files);
        for (const RecordingListRow& row : rows.rows) {
            // The first cell becomes the item and the other cells become its subitems in column
            // order.
            const QStringList cells = row.cells(rows.list);
            // Each row is appended at the end, so the widget keeps the order of recordingListRows.
            const int item = l->InsertItem(l->GetItemCount(), cells[0]);
            for (int c = 1; c < cells.size(); ++c)
                l->SetItemText(item, c, cells[c]);
        }
    }

    // The old selection is cleared first, so exactly the given items are selected. An empty list
    // selects nothing, which the "There is no item" checks rely on.
    void select(const QList<int>& items)
    {
        list()->clearSelection();
        for (int item : items)
            list()->SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    }

    // Reads the window's table rather than the widget, so it shows what remains after a delete
    // even before the widget is refilled.
    QStringList stamps() const { return windowState(*dlg).list.Table().column(RCOL_STAMP); }
};

}  // namespace

// With model 302, the rec0/rec1 pairs and the evt0/evt1 pair make three rows, at 140500, 140600
// and 140700.
TEST(PlayerFiles, CopyPutsTheSelectionInAMinuteFolderAndKeepsWhatIsThere)
{
    TempDir card;
    for (const char* name :
         {"rec0_20240302_140500.avi", "rec1_20240302_140500.avi", "evt0_20240302_140600.avi",
          "evt1_20240302_140600.avi", "rec0_20240302_140700.avi"})
        card.write(name, QByteArray(name) + " bytes");
    card.write("Setup/setup.bin", "settings");
    // The setup file is not a recording and adds no row, but a copy takes it along under Setup/.
    FilesWindow w(302);
    w.load(card.path() + "/");
    ASSERT_EQ(w.list()->GetItemCount(), 3);
    w.select({0, 1});
    // A copy that starts while playing must pause the engine and clear the playing flag.
    g_IsPlaying = TRUE;
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "Do you want to copy 2 files?");
        w.dlg->OnCopy();
    }
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_TRUE(w.engine.calls.contains("Pause"));
    // Both selected moments, 14:05 and 14:06, end up in one folder named for the minute 14:05.
    const QString out = w.save.file("hd/20240302_1405/");
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{"evt0_20240302_140600.avi", "evt1_20240302_140600.avi", "rec0_20240302_140500.avi",
                           "rec1_20240302_140500.avi"}));
    EXPECT_EQ(readAll(out + "rec1_20240302_140500.avi"), "rec1_20240302_140500.avi bytes");
    EXPECT_EQ(readAll(out + "Setup/setup.bin"), "settings");

    // The same minute again, one recording changed on the card meanwhile: the first copy stays.
    card.write("evt0_20240302_140600.avi", "changed");
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "Do you want to copy 2024-03-02 14:06:00 file?")
            .answerMessageBox(IDOK, "1 file(s) were not copied");
        w.select({1});
        w.dlg->OnCopy();
    }
    EXPECT_EQ(readAll(out + "evt0_20240302_140600.avi"), "evt0_20240302_140600.avi bytes");

    // A copy with nothing selected only shows the "There is no item to copy." box.
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "There is no item to copy.");
    w.select({});
    w.dlg->OnCopy();
}

// Files of the user's shaped like temporary files stay in every folder the program writes to (the save
// folder, Capture, a copy's folders, the card's root and Setup, the programs' folder); a dead temporary
// file of the program's own in an earlier copy's folder goes with the next copy.
TEST(PlayerFiles, UsersFilesShapedLikeTemporaryFilesStayInEveryFolderWrittenTo)
{
    // programs stands for the programs' folder that the updater profile is written to.
    TempDir card, programs;
    const QString root = card.path() + "/";
    card.write("rec0_20240302_140500.avi", "front");
    card.write("rec1_20240302_140500.avi", "rear");
    card.write("Setup/setup.bin", "settings");
    FilesWindow w(302);
    // Every folder that one of the writers below writes into, plus an earlier copy's folder,
    // hd/20240101_0900.
    const QStringList folders = {
        w.save.file("hd"),
        w.save.file("hd/Capture"),
        w.save.file("hd/20240302_1405"),
        w.save.file("hd/20240302_1405/Setup"),
        w.save.file("hd/20240101_0900"),
        card.path(),
        card.file("Setup"),
        programs.path(),
    };
    // Four names shaped like temporary files. Each is written with "the user's" in every folder
    // and must still hold exactly that at the end.
    const QStringList shapes = {".notes.abc123.tmp", ".vacation.jpg.0a1b2c.tmp", ".setup.bin.00ff00.tmp",
                                ".kcv-tmp-0123456789abcdef-notes.tmp"};
    // Backdates the modification time by a day, so the user's files look just as old as the
    // program's dead temporary file.
    const auto backdate = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    };
    for (const QString& folder : folders) {
        QDir().mkpath(folder);
        for (const QString& name : shapes) {
            ASSERT_TRUE(kcvtest::writeAll(folder + "/" + name, "the user's"));
            ASSERT_TRUE(backdate(folder + "/" + name));
        }
    }
    // What a copy killed a day ago left: its temporary file, which nobody holds any more.
    const QString dead =
        w.save.file("hd/20240101_0900/VIDEO/" + temporaryName("rec0_20240101_090000.avi", 7));
    QDir().mkpath(QFileInfo(dead).absolutePath());
    ASSERT_TRUE(kcvtest::writeAll(dead, QByteArray(100000, 'p')));
    ASSERT_TRUE(backdate(dead));

    // Capture, copy and the four direct writers below each write into at least one of the folders
    // above.
    w.load(root);
    setPlayedRow(*w.dlg, 0);
    w.engine.Open(root + "rec0_20240302_140500.avi", root + "rec1_20240302_140500.avi");
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, "The capture was saved in this folder:\n" + w.save.file("hd/Capture/"));
        w.dlg->OnCapture();
    }
    w.select({0});
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "Do you want to copy 2024-03-02 14:05:00 file?");
        w.dlg->OnCopy();
    }
    EXPECT_TRUE(WriteSetupBytes(card.file("Setup/setup.bin"), "new settings").ok);
    // Written atomically in the card's root. The card path is passed as the third argument, while
    // the kml write further down passes none.
    EXPECT_TRUE(writeFileAtomically(card.file("fw.bin"), "firmware", card.path()));
    EXPECT_TRUE(WritePrivateProfileString("Info", "version", "1.0.0", programs.file("updater.ini"), 1));
    EXPECT_TRUE(writeFileAtomically(w.save.file("hd/track.kml"), "kml"));

    // One picture for each of the two channels that are open.
    EXPECT_EQ(QDir(w.save.file("hd/Capture")).entryList({"*.png"}, QDir::Files).size(), 2);
    EXPECT_TRUE(QFile::exists(w.save.file("hd/20240302_1405/rec0_20240302_140500.avi")));
    // Every one of the user's temporary-looking files survives every writer, byte for byte.
    for (const QString& folder : folders) {
        for (const QString& name : shapes)
            EXPECT_EQ(readAll(folder + "/" + name), "the user's") << qPrintable(folder + "/" + name);
    }
    EXPECT_FALSE(QFile::exists(dead));
}

// The copy question names where the copies go: the usual words for the desktop's VU-VOVEREVO, else
// the save folder of the model's kind itself.
TEST(PlayerFiles, CopyQuestionNamesTheSaveFolder)
{
    // Both recordings carry an intact AVI header, so playing them offers no repair box.
    TempDir card;
    for (const char* name : {"rec0_20240302_140500.avi", "rec1_20240302_140500.avi"})
        card.write(name, recordingBytes(name));
    const QString desktop = desktopFolder();
    // For each case, the model and the two save paths set the text of the folder named in the
    // question.
    const struct {
        int model;
        QString hd, vga, question;
    } cases[] = {
        {302, desktop + "/VU-VOVEREVO/", "", "It will be saved in VU-VOVEREVO folder at Desktop."},
        {302, "/media/backup/hd/", desktop + "/VU-VOVEREVO/",
         "It will be saved in this folder:\n/media/backup/hd"},
        {102, desktop + "/VU-VOVEREVO/", desktop + "/DU DOZ/",
         "It will be saved in this folder:\n" + desktop + "/DU DOZ"},
    };
    // Each case builds a fresh window, which resets the globals, and then overrides the save paths
    // it was given. Answering IDNO copies nothing and leaves exactly one prompt.
    for (const auto& c : cases) {
        FilesWindow w(c.model);
        w.dlg->SetSavePathHD(c.hd);
        w.dlg->SetSavePathVGA(c.vga);
        w.load(card.path() + "/");
        w.select({0});
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDNO, "Do you want to copy 2024-03-02 14:05:00 file?");
        w.dlg->OnCopy();
        ASSERT_EQ(ui.prompts().size(), 1);
        // Case 2 names /media/backup/hd without its trailing slash. Model 102 names its VGA path,
        // the desktop's "DU DOZ" folder, instead of the HD one.
        EXPECT_EQ(ui.prompts()[0].text, "Do you want to copy 2024-03-02 14:05:00 file? " + c.question);
    }
}

// Rows whose recordings were removed after the list was read are counted and told apart.
TEST(PlayerFiles, CopyOfRecordingsThatAreGoneSaysSo)
{
    // The files make two rows, at 140500 and 140700. Both files of the first row are removed after
    // the list was read.
    TempDir card;
    for (const char* name :
         {"rec0_20240302_140500.avi", "rec1_20240302_140500.avi", "rec0_20240302_140700.avi"})
        card.write(name, QByteArray(name) + " bytes");
    FilesWindow w(302);
    w.load(card.path() + "/");
    ASSERT_EQ(w.list()->GetItemCount(), 2);
    QFile::remove(card.file("rec0_20240302_140500.avi"));
    QFile::remove(card.file("rec1_20240302_140500.avi"));
    w.select({0, 1});
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "Do you want to copy 2 files?")
        .answerMessageBox(IDOK, "2 file(s) were not copied: they are no longer on the card.");
    w.dlg->OnCopy();
    EXPECT_EQ(QDir(w.save.file("hd/20240302_1405/")).entryList(QDir::Files),
              QStringList{"rec0_20240302_140700.avi"});
}

// Every write of a copy fails in turn: the box counts what did not arrive, and the files already in
// the save folder and on the card stay byte-identical, with no part of a copy left.
TEST(PlayerFiles, ACopyThatFailsHalfWayLeavesEveryFileWhole)
{
    // For nth = 1, 2 and 3, the nth atomic write stops with ENOSPC. Each run uses a fresh card and
    // window, so the three failures are independent.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        TempDir card;
        for (const char* name : {"evt0_20240302_140500.avi", "evt1_20240302_140500.avi"})
            card.write(name, QByteArray(name) + " bytes");
        card.write("Setup/setup.bin", "settings");
        FilesWindow w(302);
        w.load(card.path() + "/");
        // An earlier, different copy already sits in the event folder. It must come out
        // byte-identical, whether the new copy wrote over it or skipped it.
        w.save.write("hd/Event 20240302_1405/evt0_20240302_140500.avi", "an earlier, different copy");
        const kcvtest::TreeSnapshot cardBefore = kcvtest::snapshotTree(card.path());
        const kcvtest::TreeSnapshot saveBefore = kcvtest::snapshotTree(w.save.path());
        kcvtest::UiScript ui;
        // Without text, IDYES answers any question; the second answer only needs the count phrase.
        ui.answerMessageBox(IDYES).answerMessageBox(IDOK, "file(s) were not copied");
        // The fault table is cleared before and after, so no fault carries over into the next run
        // or another test.
        AtomicFileFaults::clear();
        AtomicFileFaults::failAt(AtomicFileFaults::Step::Write, nth, ENOSPC);
        w.dlg->OnSaveAllEventFiles();
        AtomicFileFaults::clear();
        EXPECT_EQ(kcvtest::treeDifferences(cardBefore, kcvtest::snapshotTree(card.path())), QString());
        const kcvtest::TreeSnapshot saveAfter = kcvtest::snapshotTree(w.save.path());
        // A name starting with '.' in the save folder would be a leftover temporary file from the
        // failed write.
        for (const auto& [name, bytes] : saveAfter) {
            const QString file = QFileInfo(name).fileName();
            EXPECT_FALSE(file.startsWith('.')) << name.toStdString();
            if (saveBefore.count(name)) {
                EXPECT_EQ(bytes, saveBefore.at(name)) << name.toStdString();
            } else if (!name.endsWith('/')) {
                // A new file is a whole copy.
                EXPECT_EQ(bytes, readAll(card.file(file == "setup.bin" ? "Setup/setup.bin" : file)))
                    << name.toStdString();
            } else {
                // A folder the copy made holds something.
                EXPECT_TRUE(std::any_of(saveAfter.begin(), saveAfter.end(), [&](const auto& entry) {
                    return entry.first != name && entry.first.startsWith(name);
                })) << name.toStdString();
            }
        }
    }
}

TEST(PlayerFiles, SaveAllEventFilesOfAVideoFolderCard)
{
    TempDir card;
    const QString video = card.path() + "/VIDEO/";
    for (const char* name : {"evt0_20240302_140500.MP4", "evt1_20240302_140500.MP4",
                             "rec0_20240302_140600.MP4", "evt0_20240302_140700.MP4"})
        card.write(QString("VIDEO/") + name, name);
    card.write("Setup/setup.bin", "card settings");
    FilesWindow w(304);
    w.load(video, card.path() + "/");
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "Do you want to copy event file?");
        w.dlg->OnSaveAllEventFiles();
    }
    // The three evt files of 14:05 and 14:07 land in one "Event" folder. rec0 is not an event and
    // stays behind.
    const QString out = w.save.file("hd/Event 20240302_1405/");
    EXPECT_EQ(
        QDir(out).entryList(QDir::Files),
        (QStringList{"evt0_20240302_140500.MP4", "evt0_20240302_140700.MP4", "evt1_20240302_140500.MP4"}));
    EXPECT_EQ(readAll(out + "Setup/setup.bin"), "card settings");

    // A list filtered to normal recordings shows no event rows.
    w.list()->horizontalHeaderItem(0)->setText(listFilterHeader(LIST_FILTER_NORMAL));
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "There is no Eventfile.");
    w.dlg->OnSaveAllEventFiles();
}

// Model 201 with one file per moment. The .dat of 140500, the Event text file and the odd names
// "-" and ".dat" test exactly what a delete takes.
TEST(PlayerFiles, DeleteRemovesExactlyTheMomentsFiles)
{
    TempDir card;
    const QString root = card.path() + "/";
    for (const char* name : {"rec_20240302_140500.avi", "rec_20240302_140500.dat",
                             "Event/evt_20240302_140500.txt", "rec_20240302_140600.avi", "-", ".dat"})
        card.write(name, recordingBytes(name));
    FilesWindow w(201);
    // The list shows the event moments only; afterwards it shows all.
    w.list()->horizontalHeaderItem(0)->setText(listFilterHeader(LIST_FILTER_EVENT));
    w.load(root);
    ASSERT_EQ(w.list()->GetItemCount(), 1);
    // The front file plays alone; the rear argument is empty.
    w.engine.Open(root + "rec_20240302_140500.avi", "");
    w.select({0});
    {
        FrontPaneAtBox ui(*w.dlg, "Completed file deleting");
        ui.answerMessageBox(IDYES, "Do you want to delete 2024-03-02 14:05:00 file?")
            .answerMessageBox(IDOK, "Completed file deleting");
        w.dlg->OnDelete();
        // Another recording is left: the pane never says that a file is missing.
        EXPECT_TRUE(ui.said == "video" || ui.said == "black") << ui.said.toStdString();
    }
    // The delete stops the engine before it removes the file it plays.
    EXPECT_TRUE(w.engine.calls.contains("Stop"));
    // Only the 140500 recording and its .dat go. The Event text file of the same moment and the
    // oddly named files stay.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"-", ".dat", "rec_20240302_140600.avi"}));
    EXPECT_TRUE(QFile::exists(root + "Event/evt_20240302_140500.txt"));
    EXPECT_EQ(w.stamps(), QStringList{"20240302_140600"});
    // After a delete, the filter goes back to TOTAL and the list is refilled from the window's
    // table.
    EXPECT_EQ(w.list()->horizontalHeaderItem(0)->text(), listFilterHeader(LIST_FILTER_TOTAL));
    // Row 0 of the refilled list plays.
    EXPECT_EQ(w.engine.calls.filter("Open(").last(), "Open(" + root + "rec_20240302_140600.avi,)");
    // The widget is refilled from a fresh scan before the last row is selected.
    w.load(root);

    // The last row.
    w.select({0});
    {
        FrontPaneAtBox ui(*w.dlg, "Completed file deleting");
        ui.answerMessageBox(IDYES).answerMessageBox(IDOK, "Completed file deleting");
        w.dlg->OnDelete();
        // None is left, and now that is what the pane says.
        EXPECT_EQ(ui.said, PlaceholderText(PH_NO_FILE));
    }
    EXPECT_TRUE(w.stamps().isEmpty());
    EXPECT_FALSE(QFile::exists(root + "rec_20240302_140600.avi"));

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "There is no item to delete.");
    w.select({});
    w.dlg->OnDelete();
}

// The empty Parking/F and Manual/F folders sit beside Drive, as in the other type-folder cards.
// Drive's F and R files form one row at 140500.
TEST(PlayerFiles, DeleteOnATypeFolderCardAndWithRepeatedStamps)
{
    TempDir card;
    const QString root = card.path() + "/";
    for (const char* folder : {"Parking/F", "Manual/F"})
        QDir().mkpath(card.file(folder));
    card.write("Drive/F/240302-140500.mp4", "f");
    card.write("Drive/R/240302-140500.mp4", "r");
    card.write("DriveEvent/F/240302-140600.mp4", "e");
    FilesWindow w(302);
    w.load(root);
    ASSERT_EQ(w.stamps(), (QStringList{"20240302_140500", "20240302_140600"}));
    w.select({0});
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES).answerMessageBox(IDOK, "Completed file deleting");
        w.dlg->OnDelete();
    }
    EXPECT_FALSE(QFile::exists(root + "Drive/F/240302-140500.mp4"));
    EXPECT_FALSE(QFile::exists(root + "Drive/R/240302-140500.mp4"));
    EXPECT_TRUE(QFile::exists(root + "DriveEvent/F/240302-140600.mp4"));
    // The 140600 moment, in another type folder, keeps its file and its row.
    EXPECT_EQ(w.stamps(), QStringList{"20240302_140600"});

    // Two rows of one moment: the item deletes its own row's file.
    TempDir flat;
    const QString f = flat.path() + "/";
    flat.write("rec_20240302_140500.avi", recordingBytes("one camera.avi"));
    flat.write("rec0_20240302_140500.avi", recordingBytes("front.avi"));
    FilesWindow one(201);
    one.load(f);
    ASSERT_EQ(one.stamps(), (QStringList{"20240302_140500", "20240302_140500"}));
    // The front row is found by its front file rather than by position, because the two rows share
    // a stamp.
    const int frontRow =
        windowState(*one.dlg).list.Table().column(RCOL_FRONT_FILE).indexOf("rec0_20240302_140500.avi");
    one.select({frontRow});
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES).answerMessageBox(IDOK, "Completed file deleting");
        one.dlg->OnDelete();
    }
    EXPECT_EQ(QDir(f).entryList(QDir::Files), QStringList{"rec_20240302_140500.avi"});
    EXPECT_EQ(windowState(*one.dlg).list.Table().column(RCOL_FRONT_FILE),
              QStringList{"rec_20240302_140500.avi"});
}

// One list row is one recording for every command: on each card shape, the files a row plays are the
// ones its capture names, its copy and its GPS export take and its delete removes; the rows of a moment
// together play each of its files.
TEST(PlayerFiles, EveryCommandTakesTheFilesItsRowPlays)
{
    // A is the single moment that every shape's files share.
    const QString A = "20240302_140500";
    struct Shape {
        const char* name;
        int model;
        QStringList files;  // below the card root
        int rows;
    } const shapes[] = {
        {"one camera, one file", 201, {"rec_" + A + ".avi"}, 1},
        {"one camera, two files in two rows", 201, {"rec_" + A + ".avi", "rec0_" + A + ".avi"}, 2},
        {"one camera, two files in one row", 205, {"drf0_" + A + ".avi", "drf1_" + A + ".avi"}, 2},
        {"two cameras", 302, {"rec0_" + A + ".avi", "rec1_" + A + ".avi"}, 1},
        {"type folders", 302, {"Drive/F/240302-140500.mp4", "Drive/R/240302-140500.mp4"}, 1},
    };
    // Each row of each shape runs on a fresh card and window, so one row's delete cannot affect
    // another row's check.
    for (const Shape& shape : shapes) {
        QSet<QString> playedByAll;
        for (int item = 0; item < shape.rows; ++item) {
            SCOPED_TRACE(QString("%1, row %2").arg(shape.name).arg(item).toStdString());
            TempDir card;
            const QString root = card.path() + "/";
            // Only the type-folder shape gets the sibling folders of that layout.
            for (const char* folder : {"Parking/F", "Manual/F", "DriveEvent/F"})
                if (shape.files[0].startsWith("Drive/"))
                    QDir().mkpath(card.file(folder));
            // Each AVI carries a position of its own, which tells which file the export read.
            for (int k = 0; k < shape.files.size(); ++k)
                card.write(shape.files[k],
                           shape.files[k].endsWith(".avi")
                               ? kcvtest::aviWithTrack({{(40 + k) * 1000000, (10 + k) * 1000000}})
                               : shape.files[k].toUtf8());
            // Returns the card files whose own position appears in the exported KML.
            const auto fileOfPosition = [&](const QString& kml) {
                QSet<QString> files;
                for (int k = 0; k < shape.files.size(); ++k)
                    if (kml.contains(QString("%1.000000,%2.000000").arg(10 + k).arg(40 + k)))
                        files << shape.files[k];
                return files;
            };
            FilesWindow w(shape.model);
            w.load(root);
            ASSERT_EQ(w.list()->GetItemCount(), shape.rows);

            // The first Open call is parsed into paths. For example, "Open(/c/rec_A.avi,)" loses
            // "Open(" and ")" and splits into "/c/rec_A.avi" and an empty rear path, which is
            // skipped.
            w.dlg->PlayRecording(item);
            const QStringList open = w.engine.calls.filter("Open(").value(0).mid(5).chopped(1).split(',');
            QSet<QString> played;
            for (const QString& path : open)
                if (!path.isEmpty())
                    played << QDir(root).relativeFilePath(path);
            ASSERT_FALSE(played.isEmpty());
            playedByAll += played;

            w.select({item});
            {
                kcvtest::UiScript ui;
                ui.answerMessageBox(IDOK);
                w.dlg->OnCapture();
            }
            QSet<QString> captured;
            // Dropping the last '_' part removes the time suffix. For example,
            // "rec0_20240302_140500_0.0.png" becomes "rec0_20240302_140500", which is the base
            // name of the file played.
            for (const QString& picture : QDir(w.save.file("hd/Capture/")).entryList(QDir::Files))
                captured << picture.section('_', 0, -2);
            QSet<QString> playedNames;
            for (const QString& file : played)
                playedNames << QFileInfo(file).completeBaseName();
            EXPECT_EQ(captured, playedNames);

            {
                kcvtest::UiScript ui;
                ui.answerMessageBox(IDYES);
                w.dlg->OnCopy();
            }
            const QString copyFolder = w.save.file("hd/20240302_1405/");
            // The Setup files a copy adds are left out, so only recordings are compared.
            QSet<QString> copied;
            QDirIterator it(copyFolder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString copy = QDir(copyFolder).relativeFilePath(it.next());
                if (!copy.startsWith("Setup/"))
                    copied << copy;
            }
            EXPECT_EQ(copied, played);

            // The fixture's track is a one-camera trailer.
            if (shape.model != 302) {
                kcvtest::UiScript ui;
                ui.answerMessageBox(IDYES).answerMessageBox(IDOK);
                w.dlg->OnGetGps();
                QSet<QString> front{QDir(root).relativeFilePath(open.value(0))};
                EXPECT_EQ(fileOfPosition(readAll(w.save.file("hd/OrviaBlack GPS Data.kml"))), front);
            }

            // The row is selected again before the delete.
            w.select({item});
            {
                kcvtest::UiScript ui;
                ui.answerMessageBox(IDYES).answerMessageBox(IDOK);
                w.dlg->OnDelete();
            }
            QSet<QString> deleted;
            for (const QString& file : shape.files)
                if (!QFile::exists(root + file))
                    deleted << file;
            EXPECT_EQ(deleted, played);
            // What stays is listed once and plays.
            const int left = int(shape.files.size() - deleted.size());
            EXPECT_EQ(w.list()->GetItemCount(), left);
            if (left > 0) {
                // "Open(,)" would mean nothing plays, even though files remain.
                EXPECT_NE(w.engine.calls.filter("Open(").last(), "Open(,)");
            }
        }
        // Across all rows, every file of the shape is played by some row.
        EXPECT_EQ(playedByAll, QSet<QString>(shape.files.cbegin(), shape.files.cend())) << shape.name;
    }
}

// Model 302 shows two rows. The 140500 row has two files and the 140600 row has one.
TEST(PlayerFiles, AFileThatCannotGoKeepsItsRow)
{
    TempDir card;
    const QString root = card.path() + "/";
    for (const char* name :
         {"rec0_20240302_140500.avi", "rec1_20240302_140500.avi", "rec0_20240302_140600.avi"})
        card.write(name, recordingBytes(name));
    FilesWindow w(302);
    w.load(root);
    // Something else took the rear file's place after the scan.
    ASSERT_TRUE(QFile::remove(root + "rec1_20240302_140500.avi"));
    ASSERT_TRUE(QDir().mkpath(root + "rec1_20240302_140500.avi"));
    w.select({0, 1});
    kcvtest::UiScript ui;
    // The row left behind plays again first; its "file" is a folder now, which cannot be read.
    ui.answerMessageBox(IDYES, "Do you want to delete 2 files?")
        .answerMessageBox(IDOK, "rec1_20240302_140500.avi cannot be read")
        .answerMessageBox(IDOK,
                          "1 recording(s) could not be deleted and stay in the list:\n2024-03-02 14:05:00");
    w.dlg->OnDelete();
    // Only the row whose rear file could not go stays. Its front file and the other row's file are
    // deleted.
    EXPECT_EQ(w.stamps(), QStringList{"20240302_140500"});
    EXPECT_FALSE(QFile::exists(root + "rec0_20240302_140500.avi"));
    EXPECT_FALSE(QFile::exists(root + "rec0_20240302_140600.avi"));
}

// Capture is tried first with no card loaded, which gives the "no item" box.
TEST(PlayerFiles, CaptureWritesOnePicturePerOpenChannel)
{
    TempDir card;
    const QString root = card.path() + "/";
    card.write("rec0_20130405_101112.avi", "f");
    card.write("rec1_20130405_101112.avi", "r");
    FilesWindow w(302);
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, "There is no item to capture.");
        w.dlg->OnCapture();
    }
    w.load(root);
    setPlayedRow(*w.dlg, 0);
    w.engine.Open(root + "rec0_20130405_101112.avi", root + "rec1_20130405_101112.avi");
    // The engine time is 65432 ms, which becomes the name suffix "_65.4", seconds to one decimal.
    w.engine.time = 65432;
    {
        kcvtest::UiScript ui;
        // The box names the folder the pictures went to.
        ui.answerMessageBox(IDOK, "The capture was saved in this folder:\n" + w.save.file("hd/Capture/"));
        w.dlg->OnCapture();
    }
    const QString folder = w.save.file("hd/Capture/");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"rec0_20130405_101112_65.4.png", "rec1_20130405_101112_65.4.png"}));

    // Each file is the 64 by 48 picture that SnapshotEngine wrote.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        EXPECT_EQ(QImage(folder + name).size(), QSize(64, 48));
}

// A picture is saved whole or not at all, and the box names each channel's outcome and its cause.
TEST(PlayerFiles, CaptureSavesOnlyWholePicturesAndSaysWhy)
{
    // For each case: the channels that fail or are cut, whether the front recording is empty,
    // whether a file takes the capture folder's place, whether the disk is full, the parts the
    // single box must contain and the files left afterwards.
    const struct {
        const char* what;
        QList<int> failing;
        QList<int> cut;
        bool emptyFront = false;
        bool folderIsAFile = false;
        bool diskFull = false;
        QStringList said;
        QStringList saved;  // names in the capture folder afterwards
    } cases[] = {
        {"the engine takes no rear picture",
         {2},
         {},
         false,
         false,
         false,
         {"1st Channel Camera was saved", "2nd Channel Camera was not saved: the player could not"},
         {"rec0_20130405_101112_1.0.png"}},
        {"the rear picture is cut short",
         {},
         {2},
         false,
         false,
         false,
         {"1st Channel Camera was saved", "2nd Channel Camera was not saved: the player could not"},
         {"rec0_20130405_101112_1.0.png"}},
        {"an empty front recording",
         {},
         {},
         true,
         false,
         false,
         {"1st Channel Camera was not saved: its recording file is missing or empty",
          "2nd Channel Camera was saved"},
         {"rec1_20130405_101112_1.0.png"}},
        {"the save folder is a file", {}, {}, false, true, false, {"cannot be written to"}, {}},
        {"the save folder's disk is full", {}, {}, false, false, true, {"is full"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir card;
        const QString root = card.path() + "/";
        // An empty front recording is written as a file of zero bytes.
        card.write("rec0_20130405_101112.avi", c.emptyFront ? "" : "f");
        card.write("rec1_20130405_101112.avi", "r");
        FilesWindow w(302);
        w.load(root);
        setPlayedRow(*w.dlg, 0);
        w.engine.Open(root + "rec0_20130405_101112.avi", root + "rec1_20130405_101112.avi");
        w.engine.time = 1000;
        w.engine.failing = c.failing;
        w.engine.cut = c.cut;
        if (c.folderIsAFile)
            w.save.write("hd/Capture", "a file where the folder should be");
        // When the folder is a file, the whole save tree must stay unchanged. The snapshot is
        // taken after the file is placed.
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(w.save.path());
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK);
        AtomicFileFaults::clear();
        // The first and second atomic writes both fail, so neither channel's picture arrives.
        if (c.diskFull) {
            AtomicFileFaults::failAt(AtomicFileFaults::Step::Write, 1, ENOSPC);
            AtomicFileFaults::failAt(AtomicFileFaults::Step::Write, 2, ENOSPC);
        }
        w.dlg->OnCapture();
        AtomicFileFaults::clear();
        // All channels' outcomes go into one box.
        ASSERT_EQ(ui.prompts().size(), 1);
        for (const QString& part : c.said)
            EXPECT_TRUE(ui.prompts()[0].text.contains(part)) << ui.prompts()[0].text.toStdString();
        const QString folder = w.save.file("hd/Capture/");
        if (c.folderIsAFile) {
            EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(w.save.path())), QString());
        } else {
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), c.saved);
        }
        // Each picture that is listed as saved must also be complete.
        for (const QString& name : c.saved)
            EXPECT_TRUE(isWholePicture(folder + name));
    }
}

// The engine writes its picture to the temporary folder first: when that cannot hold it, the box says
// so instead of blaming the player or the save folder.
TEST(PlayerFiles, CaptureNamesATemporaryFolderThatCannotHoldThePicture)
{
    // The engine's pictures first go to the temporary folder that TMPDIR names.
    TempDir card;
    const QString root = card.path() + "/";
    card.write("rec0_20130405_101112.avi", "f");
    FilesWindow w(302);
    w.load(root);
    setPlayedRow(*w.dlg, 0);
    w.engine.Open(root + "rec0_20130405_101112.avi", "");
    // qgetenv gives a null array when TMPDIR is unset. That is how the restore below tells "unset"
    // apart from "set to empty".
    const QByteArray saved = qgetenv("TMPDIR");
    // TMPDIR points at an ordinary file, so no temporary picture can be made.
    const QString blocked = card.write("tmp-is-a-file", "");
    qputenv("TMPDIR", QFile::encodeName(blocked));
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "1st Channel Camera was not saved: the temporary folder " + blocked);
    w.dlg->OnCapture();
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    // The capture folder is never created when the picture cannot even be taken.
    EXPECT_FALSE(QFileInfo::exists(w.save.file("hd/Capture")));
}

// A capture right after a recording starts waits for the cold engine's picture while the window serves
// events: Page Down (or the recording's end) then must not give the players the next recording, whose
// picture would be saved under this one's name.
TEST(PlayerFiles, CaptureWithAColdEngineSavesOnlyItsOwnRecording)
{
    // Model 301 with one file per moment, so rows 0 and 1 are 140501 and 141001.
    TempDir card;
    const QString root = card.path() + "/";
    for (const char* name : {"rec0_20240302_140501.avi", "rec0_20240302_141001.avi"})
        card.write(name, recordingBytes(name));
    FilesWindow w(301);
    w.load(root);
    w.dlg->PlayRecording(0);
    ASSERT_EQ(w.engine.front, root + "rec0_20240302_140501.avi");
    // The first three snapshot asks fail, which makes the capture wait through services.sleepMs
    // and so reach onSleep.
    w.engine.coldAsks = 3;
    w.engine.time = 1000;
    bool pressed = false;
    // On the first wait, Page Down is pressed, the engine reports the recording's end and the
    // auto-next timer fires. This all happens while the capture is still waiting. Later waits only
    // pump events.
    w.onSleep = [&](int) {
        if (!pressed) {
            pressed = true;
            QTest::keyClick(w.list(), Qt::Key_PageDown);
            w.engine.state = 6;
            w.engine.postEnded();
            QCoreApplication::processEvents();
            w.dlg->WindowProc(WM_TIMER, WPARAM(TIMER_AUTO_NEXT), 0);
        }
        QCoreApplication::processEvents();
    };
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK);
        w.dlg->OnCapture();
    }
    ASSERT_TRUE(pressed);
    const QString folder = w.save.file("hd/Capture/");
    // Only one picture, named for the first recording, and red shows it is also that recording's
    // picture.
    ASSERT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"rec0_20240302_140501_1.0.png"});
    EXPECT_EQ(QImage(folder + "rec0_20240302_140501_1.0.png").pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(w.dlg->CurrentRow(), 0);

    // The recording's end came during the wait: the next recording follows once the capture is done.
    ASSERT_TRUE(w.dlg->HasTimer(TIMER_AUTO_NEXT));
    w.dlg->WindowProc(WM_TIMER, WPARAM(TIMER_AUTO_NEXT), 0);
    EXPECT_EQ(w.dlg->CurrentRow(), 1);
    EXPECT_EQ(w.engine.front, root + "rec0_20240302_141001.avi");
}

// Model 201; each recording carries one track point.
TEST(PlayerFiles, GpsExportOfTheSelection)
{
    TempDir card;
    const QString root = card.path() + "/";
    card.write("rec_20240302_140500.avi", kcvtest::aviWithTrack({{0, 0}}));
    card.write("rec_20240302_140600.avi", kcvtest::aviWithTrack({{48300000, 11150000}}));
    FilesWindow w(201);
    w.load(root);
    w.engine.Open(root + "rec_20240302_140500.avi", "");
    w.select({0, 1});
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "Do you want to parse the GPS data from 2 of files?")
            .answerMessageBox(IDOK, "Saved the GPS data in selected folder.");
        w.dlg->OnGetGps();
    }
    // The second file's point appears in the KML written to the HD save folder.
    EXPECT_TRUE(readAll(w.save.file("hd/OrviaBlack GPS Data.kml")).contains("11.250000,48.500000,0.000000"));

    // The save folder's place is taken by a file.
    w.dlg->SetSavePathHD(w.save.write("blocked", "") + "/");
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "Do you want to parse the GPS data from 2024-03-02 14:06:00 of files?")
        .answerMessageBox(IDOK, "The GPS data could not be saved.");
    w.select({1});
    w.dlg->OnGetGps();
}

// The card sits in a folder named I2. Its copy and capture go below the desktop's VU-VOVEREVO
// instead of the temporary save folder.
TEST(PlayerFiles, AnI2CardCopiesAndCapturesBelowTheDesktop)
{
    TempDir dir;
    const QString root = dir.file("I2/");
    for (const char* folder : {"Parking/F", "Manual/F", "DriveEvent/F"})
        QDir().mkpath(root + folder);
    dir.write("I2/Drive/F/240302-140500.mp4", "front");
    dir.write("I2/Drive/R/240302-140500.mp4", "rear");
    FilesWindow w(302);
    w.load(root);
    w.select({0});
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES);
        w.dlg->OnCopy();
    }
    const QString out = desktopFolder() + "/VU-VOVEREVO/20240302_1405/";
    EXPECT_EQ(readAll(out + "Drive/F/240302-140500.mp4"), "front");
    EXPECT_EQ(readAll(out + "Drive/R/240302-140500.mp4"), "rear");

    setPlayedRow(*w.dlg, 0);
    w.engine.Open(root + "Drive/F/240302-140500.mp4", "");
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, desktopFolder() + "/VU-VOVEREVO/Capture/");
    w.dlg->OnCapture();
    // The engine time was never set, so the suffix is "_0.0".
    EXPECT_TRUE(QFile::exists(desktopFolder() + "/VU-VOVEREVO/Capture/240302-140500_0.0.png"));
}

// The real VLC engine runs with dummy video and audio outputs on recordings that ffmpeg made.
TEST(PlayerFiles, CaptureThroughTheRealEngineHasTheVideosSize)
{
    const kcvtest::MediaFixtures& media = kcvtest::mediaFixtures();
    ASSERT_TRUE(media.ok) << "ffmpeg could not make the test recordings";
    CVlcControl vlc;
    ASSERT_TRUE(
        vlc.Create(CVlcControl::DefaultOptions() + QStringList{"--vout=dummy", "--aout=adummy", "--quiet"}));
    g_ModelCode = 302;
    PlayerServices services = QuietPlayerServices(&vlc);
    // createMedia always answers TRUE here.
    services.createMedia = [] { return TRUE; };
    services.performanceWarning = [](QString& text) { text.clear(); };
    CKestrovaCarvaultPCPlayerDlg dlg(services);
    AfxSetMainWnd(&dlg);
    dlg.show();
    TempDir save;
    dlg.SetSavePathHD(save.file("hd/"));
    g_SourceRoot = QFileInfo(media.frontMp4).absolutePath() + "/";
    // The table row is built by hand, with the stamp and the fixture files' names; the window does
    // not scan for it here.
    const RecordingRow row{"3",
                           "1",
                           "0",
                           "0",
                           "20130405_101112",
                           QFileInfo(media.frontMp4).fileName(),
                           QFileInfo(media.rearAvi).fileName(),
                           "1"};
    RecordingTable table;
    table.appendRow(row);
    windowState(dlg).list.SetTable(table);
    setPlayedRow(dlg, 0);
    ASSERT_TRUE(vlc.Open(media.frontMp4, media.rearAvi));
    ASSERT_TRUE(vlc.Play());
    QElapsedTimer clock;
    clock.start();
    SIZE front{}, rear{};
    // Waits up to 15 s, pumping events, until both channels report a video size.
    while ((front.cx == 0 || rear.cx == 0) && clock.elapsed() < 15000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
        vlc.GetVideoSize(front, rear);
    }
    QThread::msleep(300);
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, save.file("hd/Capture/"));
        dlg.OnCapture();
    }
    const QStringList pictures = QDir(save.file("hd/Capture")).entryList(QDir::Files);
    ASSERT_EQ(pictures.size(), 2) << pictures.join(' ').toStdString();
    for (const QString& name : pictures) {
        const QImage picture(save.file("hd/Capture/" + name));
        // The front picture must be 320 by 240 and the rear 160 by 120.
        const QSize expected =
            name.startsWith(QFileInfo(media.frontMp4).completeBaseName()) ? QSize(320, 240) : QSize(160, 120);
        EXPECT_EQ(picture.size(), expected) << name.toStdString();
    }
    // The engine is released and the main window is cleared before dlg goes out of scope.
    vlc.Release();
    AfxSetMainWnd(nullptr);
}

// Model 304 with a VIDEO folder; record_stop.info holds one interval, from 14:07:00 to 14:08:00.
TEST(PlayerFiles, DeletingARecordStopIntervalRemovesNoFile)
{
    TempDir card;
    const QString video = card.path() + "/VIDEO/";
    card.write("VIDEO/rec0_20240302_140500.MP4", "r");
    // A file named like the interval's end stamp, which the interval row holds as its front cell.
    card.write("VIDEO/20240302_140800", "not a recording");
    card.write("Setup/record_stop.info", "20240302_140700 20240302_140800\r\n");
    FilesWindow w(304);
    w.load(video, card.path() + "/");
    ASSERT_EQ(w.list()->GetItemCount(), 2);
    // The interval row is the one whose fourth cell holds '~'. Its position is not assumed.
    const int interval = w.list()->GetItemText(0, 3).contains('~') ? 0 : 1;
    w.select({interval});
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES).answerMessageBox(IDOK, "Completed file deleting");
    w.dlg->OnDelete();
    // Deleting the interval removes neither the file named like its end stamp nor the recording.
    EXPECT_TRUE(QFile::exists(video + "20240302_140800"));
    EXPECT_TRUE(QFile::exists(video + "rec0_20240302_140500.MP4"));
}
