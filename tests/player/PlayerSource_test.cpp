#include "MainWindowTestAccess.h"
#include "PlayerHarness.h"

#include "platform/FolderListing.h"
#include "platform/ProgramVersion.h"
#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/mainwindow/PlayerServices.h"
#include "recordings/BusyGuard.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "skin/SkinScope.h"
#include "support/AviBuilder.h"
#include "support/TempDir.h"
#include "support/UiScript.h"
#include "updater/CommandLine.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>

#include <chrono>
#include <thread>

namespace {

using kcvtest::TempDir;

const QString X = QStringLiteral("20150101_120000");

// A "setup.bin" of the given model bytes and version, as long as the model's record.
QByteArray setupBin(int byte18, int byte19, int major, int minor, int patch, int size)
{
    QByteArray bytes(size, '\0');
    bytes[0] = char(major);
    bytes[1] = char(minor);
    bytes[18] = char(byte18);
    bytes[19] = char(byte19);
    if (size > 30)
        bytes[30] = char(patch);
    return bytes;
}

struct Card {
    QString name;
    // Files (name, bytes); names ending in '/' are folders.
    QList<std::pair<QString, QByteArray>> files;
    QString message;  // a text the model message holds; empty: no message
    int model, channel;
    bool eventArea, led, display, twoChannels;
    int rows;  // rows in the list of the source
};

void makeCard(const TempDir& dir, const Card& card)
{
    for (const auto& [name, bytes] : card.files) {
        if (name.endsWith('/'))
            QDir().mkpath(dir.file(name));
        else
            dir.write(name, bytes);
    }
}

}  // namespace

TEST(PlayerSource, OpeningACardIdentifiesItAndSetsButtonsListsAndViews)
{
    const Card cards[] = {
        {"110HD",
         {{"Setup/setup.bin", setupBin(0, 0, 1, 2, 0, 30)}},
         "Model: KCV-110HD\n\nFirmware Version: 1.2\n",
         201,
         -1,
         true,
         false,
         false,
         false,
         0},
        {"110HD with a recording",
         {{"Setup/setup.bin", setupBin(0, 0, 1, 2, 0, 30)},
          {"rec_" + X + ".avi", kcvtest::AviBuilder::intactHeader()}},
         "KCV-110HD",
         201,
         -1,
         true,
         false,
         false,
         false,
         1},
        {"2300HD",
         {{"Setup/setup.bin", setupBin(0, 200, 1, 2, 3, 129)}},
         "Firmware Version: 1.2.3\n",
         302,
         -1,
         true,
         true,
         true,
         true,
         0},
        {"VGA",
         {{"SETUP/DVR_setup.bin", QByteArray(10, '\0') + "\x0c\x03" + QByteArray(36, '\0')}},
         "Model: KCV-VGA\n\nFirmware Version: 2.3\n",
         101,
         -1,
         false,
         false,
         false,
         false,
         0},
        {"5100FHD",
         {{"Setup/setup.bin", setupBin(0, 55, 1, 0, 4, 88)}, {"VIDEO/rec0_" + X + ".MP4", {}}},
         "Model: KCV-5100FHD\n\nFirmware Version: 1.0.4\n",
         305,
         -1,
         true,
         true,
         false,
         true,
         1},
        {"a bare VIDEO folder", {{"VIDEO/", {}}}, {}, 304, -1, true, false, false, true, 0},
        {"recordings without settings",
         {{"rec0_" + X + ".avi", kcvtest::AviBuilder::intactHeader()},
          {"rec1_" + X + ".avi", kcvtest::AviBuilder::intactHeader()}},
         {},
         0,
         301,
         true,
         false,
         false,
         true,
         1},
        {"210L",
         {{"Setup/setup.bin", setupBin(21, 0, 1, 0, 0, 40)}},
         "KCV-210L",
         205,
         -1,
         true,
         false,
         false,
         false,
         0},
    };
    for (const Card& card : cards) {
        SCOPED_TRACE(card.name.toStdString());
        ResetProgramState();
        PlayerHarness w;
        TempDir dir;
        makeCard(dir, card);
        kcvtest::UiScript ui;
        if (!card.message.isEmpty())
            ui.answerMessageBox(IDOK, card.message);
        g_SourceRoot = dir.path() + "/";
        w.dlg->OpenSource(FALSE);

        EXPECT_EQ(g_ModelCode, card.model);
        EXPECT_EQ(g_ChannelCode, card.channel);
        EXPECT_EQ(ui.prompts().size(), card.message.isEmpty() ? 0 : 1);
        EXPECT_EQ(w.shown(140), card.eventArea);
        EXPECT_EQ(w.shown(164), card.led);
        EXPECT_EQ(w.shown(137), card.display);
        EXPECT_FALSE(w.shown(1188));
        EXPECT_EQ(w.shown(196), card.twoChannels);
        EXPECT_EQ(w.shown(195), !card.twoChannels);
        EXPECT_EQ(w.shown(257), card.twoChannels);
        EXPECT_EQ(windowState(*w.dlg).panes.ViewMode(), card.twoChannels ? 0 : 1);
        CSkinListCtrl* list = card.twoChannels ? windowControl<CSkinListCtrl>(*w.dlg, 196)
                                               : windowControl<CSkinListCtrl>(*w.dlg, 195);
        EXPECT_EQ(list->GetItemCount(), card.rows);
        // With recordings the first one plays after the wait; without, the placeholders stay.
        EXPECT_EQ(w.sleeps, card.rows ? QList<int>{500} : QList<int>{});
        if (card.rows == 0) {
            EXPECT_TRUE(w.shown(194));
            EXPECT_FALSE(w.shown(192));
        }
        EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState,
                  card.twoChannels ? PH_NO_FRONT : PH_NO_FILE);
        EXPECT_EQ(windowState(*w.dlg).m_nContextMenuId, card.model == 205 ? 126 : 125);
        EXPECT_EQ(w.shown(166), card.model != 205);
        EXPECT_TRUE(w.item(171)->isEnabled());
        if (card.model >= 304) {
            EXPECT_EQ(g_CardRoot, dir.path() + "/");
            EXPECT_EQ(g_SourceRoot, dir.path() + "/VIDEO/");
        } else {
            EXPECT_EQ(g_SourceRoot, dir.path() + "/");
        }
        EXPECT_FALSE(BusyGuard::IsBusy());
    }
}

TEST(PlayerSource, SizesActivationTextNoCardAndTheLockedOptionButton)
{
    PlayerHarness w;
    TempDir dir;
    dir.write("Setup/setup.bin", setupBin(0, 200, 1, 2, 3, 140));
    dir.write("act_time.txt", "2015-01-01 09:00\r\nactivated\r\n");
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "2015-01-01 09:00\nactivated\n").answerMessageBox(IDOK, "KCV-2300HD");
    g_SourceRoot = dir.path();
    w.dlg->OpenSource(FALSE);
    EXPECT_EQ(ui.prompts().size(), 2);
    EXPECT_EQ(w.dlg->GetSetupFileSize(), 140);
    EXPECT_EQ(w.dlg->GetSetupRecordSize(), 129);
    EXPECT_EQ(g_SetupPath, dir.path() + "/Setup/setup.bin");

    // A 304 card with an "Info" folder and no known firmware: the option buttons are locked.
    TempDir card304;
    card304.write("VIDEO/rec0_" + X + ".MP4", {});
    QDir().mkpath(card304.file("Info"));
    g_SourceRoot = card304.path() + "/";
    g_CardRoot = g_SourceRoot;
    g_FirmwareNumber = -1;
    w.dlg->OpenSource(FALSE);
    EXPECT_TRUE(g_InfoFolderFound);
    EXPECT_FALSE(w.item(171)->isEnabled());
    EXPECT_FALSE(w.item(1188)->isEnabled());

    // No card: nothing asked, the one-camera placeholder and list.
    g_SourceRoot.clear();
    w.dlg->OpenSource(FALSE);
    EXPECT_EQ(g_ModelCode, 0);
    EXPECT_TRUE(w.shown(194));
    EXPECT_EQ(windowControl<CPlayWindowEmpty>(*w.dlg, 194)->m_nState, PH_NO_FILE);
    EXPECT_TRUE(w.shown(195));
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 195)->GetItemCount(), 0);
}

// A settings file that is not its model's size holds no firmware version where the model's holds it:
// the model message says the version is unknown and why, and shows no number read from those bytes.
// The viewer's version is the program's in every language.
TEST(PlayerSource, ModelMessageShowsNoFirmwareReadFromAFileOfTheWrongSize)
{
    struct Case {
        const char* what;
        int size;
        UiLanguage language;
        QString message;
    };
    const Case cases[] = {
        {"its size", 129, UiLanguage::English,
         "Model: KCV-2300HD\n\nFirmware Version: 71.65.66\n\nViewer Version: "},
        {"too short", 100, UiLanguage::English,
         "Model: KCV-2300HD\n\nFirmware Version: unknown (the settings file is 100 bytes, not the 129 bytes "
         "of this model)\n\nViewer Version: "},
        {"too long", 300, UiLanguage::English, "Firmware Version: unknown (the settings file is 300 bytes"},
        {"too long in Korean", 300, UiLanguage::Korean, QString::fromUtf8("펌웨어 버전: 알 수 없음")},
        {"in Korean", 129, UiLanguage::Korean, QString::fromUtf8("펌웨어 버전: 71.65.66\n\n뷰어 버전: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        setUiLanguage(c.language);
        PlayerHarness w;
        TempDir dir;
        // The version bytes hold text ("GA", "B"), as a file of something else would.
        dir.write("Setup/setup.bin", setupBin(0, 200, 'G', 'A', 'B', c.size));
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, c.message + (c.size == 129 ? programVersion() : QString()));
        g_SourceRoot = dir.path() + "/";
        w.dlg->OpenSource(FALSE);
        ASSERT_EQ(ui.prompts().size(), 1);
        const QString shown = ui.prompts()[0].text;
        EXPECT_TRUE(shown.endsWith(programVersion())) << shown.toStdString();
        if (c.size != 129) {
            EXPECT_FALSE(shown.contains("71.65")) << shown.toStdString();
        }
    }
    setUiLanguage(UiLanguage::English);
}

TEST(PlayerSource, CommandsDuringTheOpeningAreIgnored)
{
    PlayerHarness w;
    TempDir dir;
    dir.write("rec_" + X + ".avi", kcvtest::AviBuilder::intactHeader());
    dir.write("evt_20150101_130000.avi", kcvtest::AviBuilder::intactHeader());
    bool busyMeanwhile = false;
    w.duringSleep = [&] {
        busyMeanwhile = BusyGuard::IsBusy();
        w.notify(SN_LIST_COLUMN_CLICK, 195);
    };
    g_SourceRoot = dir.path() + "/";
    w.dlg->OpenSource(FALSE);
    EXPECT_TRUE(busyMeanwhile);
    QTableWidgetItem* header = windowControl<CSkinListCtrl>(*w.dlg, 195)->horizontalHeaderItem(0);
    EXPECT_EQ(header->text(), "Total");
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 195)->GetItemCount(), 2);

    // Once open, the header steps through the filters and refills the list.
    w.notify(SN_LIST_COLUMN_CLICK, 195);
    EXPECT_EQ(header->text(), "Normal");
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 195)->GetItemCount(), 1);
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 195)->GetItemText(0, 0), "N");
    for (int click = 0; click < 4; ++click)  // Manual, Event, Parking, Total
        w.notify(SN_LIST_COLUMN_CLICK, 195);
    EXPECT_EQ(header->text(), "Total");
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 195)->GetItemCount(), 2);
    // A header naming no filter keeps its text and the list.
    header->setText("Mine");
    w.notify(SN_LIST_COLUMN_CLICK, 195);
    EXPECT_EQ(header->text(), "Mine");
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 195)->GetItemCount(), 2);
    // The table the scan left is the one the commands read.
    EXPECT_EQ(windowState(*w.dlg).list.Table().rowCount(), 2);
    EXPECT_EQ(windowState(*w.dlg).list.Table().column(RCOL_STAMP), (QStringList{X, "20150101_130000"}));
}

TEST(PlayerSource, AcceptedPlayerUpdateStartsWithTheCardRootItWasOfferedFor)
{
    PlayerHarness w(nullptr, [](PlayerServices& s) {
        s.updateCheck = [](BOOL startup, UpdateProcessView& view, const UpdateProcessSetup&,
                           const std::function<void(const UpdateProcessResult&)>& done) {
            UpdateProcessResult r;
            if (!startup && view.AskToUpdate(690) == IDYES) {
                r.start = UpdaterStart::StartAndClose;
                r.fieldText = UpdaterCommandLine("Viewer", "2.0.0", "", "", g_SourceRoot);
                r.program = "/opt/kcv/KCV Updater";
            }
            done(r);
        };
    });
    TempDir card;
    card.write("Setup/setup.bin", setupBin(0, 77, 1, 0, 0, 89));
    card.write("VIDEO/rec0_" + X + ".MP4", {});
    g_SourceRoot = card.path() + "/";
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES).answerMessageBox(IDOK, "KCV-7100FHD");
    w.dlg->UpdateProcess(FALSE);
    EXPECT_TRUE(w.dlg->HasTimer(TIMER_START_UPDATER));
    w.dlg->OpenSource(FALSE);
    ASSERT_TRUE(g_SourceRoot.endsWith("/VIDEO/"));

    // The timer may already have run inside the model message's loop on a loaded machine.
    if (w.runs.isEmpty())
        w.tick(TIMER_START_UPDATER);
    ASSERT_EQ(w.runs.size(), 1);
    EXPECT_EQ(w.runs[0].program, "/opt/kcv/KCV Updater");
    EXPECT_EQ(w.runs[0].arguments, QStringList{"Viewer/2.0.0///" + card.path() + "/"});
    EXPECT_FALSE(w.dlg->isVisible());
}

// A firmware-only update: while the update program runs (here a stand-in that ends once the test lets
// it), the player's events keep flowing, its commands wait and the cursor shows it is busy; the player
// goes on once the program has ended.
TEST(PlayerSource, TheWindowKeepsServingWhileAFirmwareOnlyUpdateRuns)
{
    TempDir dir;
    const QString go = dir.file("go");
    const QString done = dir.file("done");
    qputenv("KCV_PROC_HELPER_STEPS", QString("await %1 marker %2").arg(go, done).toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("KCV_PROC_HELPER_STEPS"); });
    PlayerHarness* harness = nullptr;
    PlayerHarness w(nullptr, [&](PlayerServices& s) {
        s.runProcess = RunProcessServingWindows;
        s.updateCheck = [](BOOL startup, UpdateProcessView&, const UpdateProcessSetup&,
                           std::function<void(const UpdateProcessResult&)> done) {
            UpdateProcessResult r;
            if (!startup) {
                r.start = UpdaterStart::WaitForEnd;
                r.program = KCV_PROC_HELPER;
                r.fieldText = UpdaterCommandLine("", "", "KCV-510HD", "2.0.1", g_SourceRoot);
            }
            done(r);
        };
    });
    harness = &w;
    w.engine.hasFront = TRUE;
    // The test's timer counts while the program runs, tries a command and looks at the cursor; after a
    // few counts it lets the program end. A wait that serves nothing would hold the program forever:
    // a safety lets it go after a minute, and the counts then show the fault.
    int ticks = 0;
    bool busyMeanwhile = false;
    bool busyCursor = false;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] {
        if (QFile::exists(go))
            return;
        ++ticks;
        busyMeanwhile = BusyGuard::IsBusy();
        busyCursor =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
        harness->notify(SN_BUTTON_CLICK, 183);
        if (ticks == 5)
            kcvtest::writeAll(go, "");
    });
    counter.start(10);
    std::thread safety([&] {
        for (int i = 0; i < 600 && !QFile::exists(go); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kcvtest::writeAll(go, "");
    });

    w.dlg->UpdateProcess(FALSE);
    const int ticksAtReturn = ticks;
    const bool endedBeforeReturn = QFile::exists(done);
    safety.join();

    EXPECT_EQ(ticksAtReturn, 5);
    EXPECT_TRUE(endedBeforeReturn);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_TRUE(busyCursor);
    // The zoom asked for meanwhile did not start; afterwards it does, and the cursor is the user's again.
    EXPECT_FALSE(w.engine.calls.join(' ').contains("Magnify"));
    EXPECT_FALSE(BusyGuard::IsBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    w.notify(SN_BUTTON_CLICK, 183);
    EXPECT_TRUE(w.engine.calls.join(' ').contains("Magnify"));
}

// The update check waits on the server beside the window: the call returns at once, commands answer
// meanwhile, and the offer's answer is acted on when the check hands it back.
TEST(PlayerSource, CommandsAnswerWhileTheUpdateCheckWaits)
{
    std::function<void(const UpdateProcessResult&)> answer;
    PlayerHarness w(nullptr, [&](PlayerServices& s) {
        s.updateCheck = [&](BOOL startup, UpdateProcessView&, const UpdateProcessSetup&,
                            std::function<void(const UpdateProcessResult&)> done) {
            if (startup)
                done({});
            else
                answer = std::move(done);
        };
    });
    w.engine.hasFront = TRUE;
    w.dlg->UpdateProcess(FALSE);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(BusyGuard::IsBusy());
    w.notify(SN_BUTTON_CLICK, 183);
    EXPECT_TRUE(w.engine.calls.join(' ').contains("Magnify"));
    EXPECT_FALSE(w.dlg->HasTimer(TIMER_START_UPDATER));

    UpdateProcessResult accepted;
    accepted.start = UpdaterStart::StartAndClose;
    accepted.program = "/opt/kcv/KCV Updater";
    accepted.fieldText = "Viewer/2.0.0///";
    answer(accepted);
    EXPECT_TRUE(w.dlg->HasTimer(TIMER_START_UPDATER));
}

// Opening a card spelled in other cases than asked lists each of its folders once: the layout, the
// Event folder, the scan, the list and the first playback all ask the same listings; the next
// playback asks nothing more, and a rescan lists again.
TEST(PlayerSource, AnOpenListsEachFolderOnce)
{
    ResetProgramState();
    PlayerHarness w;
    TempDir dir;
    dir.write("setup/setup.bin", setupBin(0, 55, 1, 0, 4, 88));
    const QString Y = QStringLiteral("20150101_130000");
    for (const QString& name :
         {"Video/rec0_" + X + ".MP4", "Video/rec1_" + X + ".MP4", "Video/evt0_" + Y + ".MP4",
          "Video/evt1_" + Y + ".MP4", "Video/EVENT/evt_" + Y + ".txt"})
        dir.write(name, {});
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "KCV-5100FHD");
    QHash<QString, int> reads;
    const FolderListing::ReadHook before =
        FolderListing::setReadHook([&](const QString& folder) { ++reads[QDir::cleanPath(folder)]; });

    g_SourceRoot = dir.path() + "/";
    w.dlg->OpenSource(FALSE);
    EXPECT_EQ(g_ModelCode, 305);
    EXPECT_EQ(g_SourceRoot, dir.path() + "/Video/");
    EXPECT_EQ(windowControl<CSkinListCtrl>(*w.dlg, 196)->GetItemCount(), 2);
    EXPECT_EQ(windowState(*w.dlg).list.Table().column(RCOL_EVENT_TEXT), (QStringList{"0", "1"}));
    EXPECT_EQ(w.sleeps, QList<int>{500});
    for (auto it = reads.cbegin(); it != reads.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << qPrintable(it.key());
    EXPECT_EQ(reads.value(dir.path() + "/Video"), 1);

    reads.clear();
    w.dlg->PlayRecording(1);
    EXPECT_TRUE(reads.isEmpty()) << qPrintable(QStringList(reads.keys()).join(' '));

    w.dlg->ScanRecordings();
    EXPECT_EQ(reads.value(dir.path() + "/Video"), 1);
    FolderListing::setReadHook(before);
}

// A scan has the play rate applied again at the next play, an empty folder's too.
TEST(PlayerSource, AScanHasThePlayRateAppliedAgain)
{
    ResetProgramState();
    PlayerHarness w;
    TempDir dir;
    g_SourceRoot = dir.path() + "/";
    windowState(*w.dlg).panes.SetRateChangePending(FALSE);
    w.dlg->ScanRecordings();
    EXPECT_TRUE(windowState(*w.dlg).panes.RateChangePending());
}

TEST(PlayerSource, TheValuePanelShowsTheRowsOfTheSourcesGraph)
{
    // Three axes for a model with telemetry in an MP4 box, a time row above them for most, and the
    // vector norm below them on the 210L.
    struct Case {
        int model;
        bool timeShown, normShown;
    };
    for (const Case& c : {Case{303, false, false}, Case{205, true, true}, Case{304, true, false}}) {
        SCOPED_TRACE(c.model);
        ResetProgramState();
        PlayerHarness w;
        g_ModelCode = c.model;
        w.dlg->FillRecordingList();
        QString texts[15];
        for (QString& text : texts)
            text = "8888";
        w.dlg->SetTexts(texts);
        CSkinScope* scope = windowControl<CSkinScope>(*w.dlg, 270);
        const QImage img = scope->Render();
        // Inside the first column, away from the frame and dividers (text edges are blended).
        const auto shows = [&](COLORREF color) {
            const QColor want = toQColor(color);
            for (int y = 1; y < img.height() - 1; ++y)
                for (int x = 1; x < img.width() / 3 - 1; ++x) {
                    const QColor got = img.pixelColor(x, y);
                    if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                            std::abs(got.blue() - want.blue()) <
                        60)
                        return true;
                }
            return false;
        };
        EXPECT_EQ(shows(g_ColorText), c.timeShown);
        EXPECT_EQ(shows(g_ColorGraph4), c.normShown);
        EXPECT_TRUE(shows(g_ColorGraph1));
    }
}
