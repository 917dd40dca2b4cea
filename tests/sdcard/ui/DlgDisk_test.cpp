/*
 * Drives the card dialog modally over a card machine whose access object records each call, while
 * a UI script answers the message boxes in order. Each test selects rows and clicks Format, Check
 * or a closing control. It then checks the dialog's return value, the recorded access calls, the
 * card image's first sector, the card's files and the copies left on the desktop. SetUp rebuilds
 * only the dialog and its hooks; the machine and the log persist, so looping cases clear what they
 * reuse. Two tests outside the fixture cover the check-result texts and the command that wraps the
 * dialog.
 */
#include "sdcard/ui/DlgDisk.h"
#include "sdcard/ui/SdCardCommand.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/RawVolume.h"
#include "platform/StringTable.h"
#include "sdcard/CardBackup.h"
#include "sdcard/CardMachine.h"
#include "sdcard/Fat32Format.h"
#include "sdcard/FatImage.h"
#include "sdcard/SdImage.h"
#include "skin/DialogLayout.h"
#include "skin/SkinListCtrl.h"
#include "support/FakeMediaEngine.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <sys/file.h>

#include <gtest/gtest.h>

using kcvtest::TempDir;

namespace {

class DlgDiskTest : public testing::Test {
public:
    // Replaces the dialog, so calling it again at the top of a case loop gives each case a fresh
    // dialog bound to the same machine. The two hooks write to log instead of stopping players or
    // sleeping, which is how tests see "pause+stop" and "wait N".
    void SetUp() override
    {
        g_CountryCode = 1;
        dialog = std::make_unique<CDlgDisk>(nullptr, &machine.access);
        dialog->Core().m_desktop = machine.desktop;
        dialog->m_pauseAndStop = [this] { log << "pause+stop"; };
        dialog->m_waitHook = [this](int ms) { log << QString("wait %1").arg(ms); };
    }

    // Runs the dialog modally; action runs once it is shown.
    int run(const std::function<void(CDlgDisk&)>& action)
    {
        // The zero-delay timer fires only once DoModal's event loop runs. Since DoModal blocks
        // until the dialog ends, the by-reference captures of action stay valid.
        QTimer::singleShot(0, dialog.get(), [&] {
            action(*dialog);
            // An action that leaves the dialog open ends it here.
            if (dialog->isVisible())
                dialog->EndDialog(99);
        });
        return dialog->DoModal();
    }

    CSkinListCtrl* list() { return dialog->DriveList(); }
    // Sets the selected flag on the given rows and clears it on every other row, so an empty list
    // leaves nothing selected.
    void select(const QList<int>& rows)
    {
        for (int i = 0; i < list()->GetItemCount(); ++i)
            list()->SetItemState(i, rows.contains(i) ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    void click(int id)
    {
        QWidget* button = GetDlgItem(dialog.get(), id);
        ASSERT_NE(button, nullptr);
        // Clicks at (5, 5) inside the button, then processes events so the click's handler has run
        // before the next step.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
    }

    kcvtest::CardMachine machine;
    std::unique_ptr<CDlgDisk> dialog;
    QStringList log;
};

TEST_F(DlgDiskTest, RowsPreselectionAndTheWaysToCloseIt)
{
    struct Case {
        const char* what;
        QList<int> rows;  // selected before the action; {-1}: keep the preselection
        std::function<void(DlgDiskTest&)> act;
        int result;
        QString root;  // m_root afterwards, "A"/"B" for the cards
    };
    // Builders for the case actions: a key press on the list, or a click on a dialog button by id.
    auto key = [](Qt::Key k) { return [k](DlgDiskTest& t) { QTest::keyClick(t.list(), k); }; };
    auto button = [](int id) { return [id](DlgDiskTest& t) { t.click(id); }; };
    auto dbl = [](DlgDiskTest& t) {
        // Aims at the centre of row 0, column 1, so the double-click itself picks card A even when
        // no row was selected before.
        const QRect cell = t.list()->visualRect(t.list()->model()->index(0, 1));
        QTest::mouseDClick(t.list()->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    };
    const Case cases[] = {
        {"OK on the preselected card", {-1}, button(kDlgDiskOkId), IDOK, "B"},
        {"Enter on one row", {0}, key(Qt::Key_Return), IDOK, "A"},
        {"Space on one row", {0}, key(Qt::Key_Space), IDOK, "A"},
        {"double-click", {}, dbl, IDOK, "A"},
        {"OK without a row", {}, button(kDlgDiskOkId), IDCANCEL, "entry"},
        {"Enter with two rows", {0, 1}, key(Qt::Key_Return), IDCANCEL, "entry"},
        {"Esc", {0}, key(Qt::Key_Escape), IDCANCEL, "entry"},
        {"Cancel", {0}, button(kDlgDiskCancelId), IDCANCEL, "entry"},
    };
    for (const Case& c : cases) {
        // Each case rebuilds the dialog and starts it at a folder under card B's root; the list is
        // expected to answer that by preselecting row 1.
        SetUp();
        const QString entry = machine.rootB + "VIDEO/";
        dialog->m_root = entry;
        QStringList names;
        int preselected = -1;
        const int result = run([&](CDlgDisk& d) {
            for (int i = 0; i < list()->GetItemCount(); ++i)
                names << list()->GetItemText(i, 0);
            preselected = list()->GetFirstSelected();
            // {-1} keeps the dialog's own preselection, which the OK case accepts as card B.
            if (c.rows != QList<int>{-1})
                select(c.rows);
            c.act(*this);
        });
        EXPECT_EQ(names, QStringList({"CARD_A (" + machine.rootA + ")", "CARD_B (" + machine.rootB + ")"}))
            << c.what;
        EXPECT_EQ(preselected, 1) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        // m_root is compared only when the dialog returned IDOK; a cancelled dialog's root is not
        // checked.
        const QString root = c.root == "A" ? machine.rootA : c.root == "B" ? machine.rootB : entry;
        if (c.result == IDOK) {
            EXPECT_EQ(dialog->m_root, root) << c.what;
        }
    }
}

TEST_F(DlgDiskTest, FormatAndCheckWantExactlyOneCardAndAnAcceptedOne)
{
    // Row 0's card, which the access knows as sdb1, is refused when pinned, so even a single
    // selection stops before any format or check.
    machine.access.pinRefusals["sdb1"] = "sdb1 is not on a removable disk";
    kcvtest::UiScript ui;
    // The six answers come in click order: no row, then two rows, for Format and then for Check,
    // and last the pin refusal once for each button.
    ui.answerMessageBox(IDOK, "Select SD Card")
        .answerMessageBox(IDOK, "You must select one SD Card.")
        .answerMessageBox(IDOK, "Select SD Card")
        .answerMessageBox(IDOK, "You must select one SD Card.")
        .answerMessageBox(IDOK, "sdb1 is not on a removable disk")
        .answerMessageBox(IDOK, "sdb1 is not on a removable disk");
    machine.volumes.write("unused", "");
    const int result = run([&](CDlgDisk&) {
        for (int id : {kDlgDiskFormatId, kDlgDiskCheckId}) {
            select({});
            click(id);
            select({0, 1});
            click(id);
        }
        select({0});
        click(kDlgDiskFormatId);
        select({0});
        click(kDlgDiskCheckId);
        EXPECT_TRUE(dialog->isVisible());
    });
    // The dialog stays open through every refusal, so run ends it with 99. The empty desktop and
    // log show that nothing was copied and the players were not stopped.
    EXPECT_EQ(result, 99);
    EXPECT_EQ(ui.prompts().size(), 6);
    EXPECT_TRUE(QDir(machine.desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

// The card files of the format tests, by path under the root.
const QMap<QString, QByteArray> kCardFiles = {
    {"Setup/DVR_setup.bin", "dvr settings"},
    {"Setup/setup.bin", "hd settings"},
    {"info.txt", "info"},
    {"Setup/led.ksv", "led"},
    {"KCV01.BIN", "kcv root"},
    {"Setup/cam.idb", "idb setup"},
    {"cam.idb", "idb root"},
};

// Writes each file of kCardFiles under root, creating its parent folders first. root must end with
// a slash, because paths are joined by plain concatenation.
void writeCard(const QString& root)
{
    for (auto it = kCardFiles.cbegin(); it != kCardFiles.cend(); ++it) {
        QDir().mkpath(QFileInfo(root + it.key()).path());
        QFile f(root + it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// Checks the content of every card file under root, naming the case and the path on a mismatch.
void expectCard(const QString& root, const char* what)
{
    for (auto it = kCardFiles.cbegin(); it != kCardFiles.cend(); ++it)
        EXPECT_EQ(kcvtest::readAll(root + it.key()), it.value()) << what << " " << it.key().toStdString();
}

// Returns the files under desktop as sorted paths relative to it, such as "DU DOZ/IDB/cam.idb", so
// comparisons do not depend on listing order.
QStringList desktopFiles(const QString& desktop)
{
    QStringList files;
    ListFilesRecursive(desktop, files);
    for (QString& f : files)
        f = f.mid(desktop.size() + 1);
    files.sort();
    return files;
}

// Recognises a FAT32 boot sector by the filesystem-type text "FAT32" at byte 82 and the first
// signature byte 0x55 at byte 510.
bool isFat32(const QString& image)
{
    const QByteArray boot = fatimage::readAt(image, 0, 512);
    return boot.size() == 512 && boot.mid(82, 5) == "FAT32" && quint8(boot[510]) == 0x55;
}

TEST_F(DlgDiskTest, FormatAnswersBackUpFormatAndRestore)
{
    struct Case {
        const char* what;
        int answer;
        bool formatted;
        QString message;      // after the question
        QStringList calls;    // of the card access
        QStringList desktop;  // copies left on the desktop
    };
    // The copies made before the question; a cancelled format leaves them on the desktop, while a
    // completed one leaves none.
    const QStringList leftAfterCancel = {"DU DOZ/IDB/KCV01.BIN", "DU DOZ/IDB/Setup/cam.idb",
                                         "DU DOZ/IDB/cam.idb", "VU-VOVEREVO/Setup/led.ksv",
                                         "VU-VOVEREVO/info.txt"};
    const Case cases[] = {
        {"fast",
         IDOK,
         true,
         "Format complete",
         {"reach(sdb1,rw)", "unmount(sdb1)", "rescan(sdb1)", "mount(sdb1)=NEW"},
         {}},
        {"cancel", IDCANCEL, false, QString(), {"reach(sdb1,rw)"}, leftAfterCancel},
    };
    for (const Case& c : cases) {
        SetUp();
        TempDir fresh;
        const QString newRoot = fresh.path() + "/";
        // Empties the desktop, which persists across cases, so only this case's copies are
        // compared.
        for (const QString& f : QDir(machine.desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QDir(machine.desktop + "/" + f).removeRecursively();
        // Clears any boot sector an earlier case wrote, since the machine persists, so isFat32 is
        // true only if this case formats the card.
        fatimage::writeAt(machine.imageA, 0, QByteArray(512, '\0'));
        machine.access.calls.clear();
        machine.access.cards["sdb1"].root = machine.rootA;
        // The mount after the format reports a new root, so the restored files must be found there
        // and not at the old root.
        machine.access.cards["sdb1"].nextRoot = newRoot;
        writeCard(machine.rootA);
        // A model-304 card without time-lapse: the local copy of its settings follows the card.
        dialog->m_modelCode = 304;
        g_SetupPath = machine.rootA + "Setup/setup.bin";
        // Both setup paths are globals set before the run. The local copy must end up holding the
        // card's Setup/setup.bin content in both cases.
        g_LocalSetupPath = machine.images.file("local/setup.bin");
        kcvtest::UiScript ui;
        ui.answerMessageBox(c.answer, "If formatting");
        if (!c.message.isEmpty())
            ui.answerMessageBox(IDOK, c.message);
        run([&](CDlgDisk&) {
            select({0});
            click(kDlgDiskFormatId);
        });
        QStringList calls = machine.access.calls;
        // The new root differs on every run, so it is replaced by "NEW" before comparing. The
        // cancel case shows that the card is reached read-write before the question is asked.
        calls.replaceInStrings(newRoot, "NEW");
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(isFat32(machine.imageA), c.formatted) << c.what;
        EXPECT_EQ(log.first(), "pause+stop") << c.what;
        EXPECT_EQ(desktopFiles(machine.desktop), c.desktop) << c.what;
        if (c.formatted) {
            expectCard(newRoot, c.what);
            // A completed format waits 2000 ms through the hook and leaves row 0 selected.
            EXPECT_TRUE(log.contains("wait 2000")) << c.what;
            EXPECT_EQ(list()->GetFirstSelected(), 0) << c.what << ": the card stays selected";
        } else {
            expectCard(machine.rootA, c.what);
        }
        EXPECT_EQ(kcvtest::readAll(g_LocalSetupPath), "hd settings") << c.what;
    }
}

TEST_F(DlgDiskTest, RefusalsWriteNothingAndLoseNothing)
{
    struct Case {
        const char* what;
        QString refused;
        CardAccess::Result result;
        QString message;
        bool asked;  // the format question came
    };
    const Case cases[] = {
        {"no disk service", "reach", {CardAccess::ServiceMissing, {}}, "udisks2", false},
        {"unmount refused", "unmount", {CardAccess::NotAuthorized, {}}, "permission was refused", true},
        {"card busy", "unmount", {CardAccess::Busy, {}}, "in use by another program", true},
    };
    for (const Case& c : cases) {
        SetUp();
        writeCard(machine.rootA);
        machine.access.refusals.clear();
        // Only the named step is refused: a refused reach fails before the format question, and a
        // refused unmount fails after it.
        machine.access.refusals[c.refused] = c.result;
        kcvtest::UiScript ui;
        if (c.asked)
            ui.answerMessageBox(IDOK, "If formatting");
        ui.answerMessageBox(IDOK, c.message);
        run([&](CDlgDisk&) {
            select({0});
            click(kDlgDiskFormatId);
        });
        // The first sector stays zeroed and the card files stay intact. Copies exist only when the
        // question was asked, and the DVR setup copy is not left in any case.
        EXPECT_EQ(fatimage::readAt(machine.imageA, 0, 512), QByteArray(512, '\0')) << c.what;
        expectCard(machine.rootA, c.what);
        const QStringList left = desktopFiles(machine.desktop);
        EXPECT_FALSE(left.contains("DU DOZ/Setup/DVR_setup.bin")) << c.what;
        EXPECT_EQ(left.contains("VU-VOVEREVO/info.txt"), c.asked) << c.what;
    }
}

TEST_F(DlgDiskTest, NoMountAfterTheFormatKeepsEveryCopyAndSaysWhere)
{
    // Without the disk service there is no mount at all; a mount that fails is tried five times.
    for (const CardAccess::Status status : {CardAccess::ServiceMissing, CardAccess::Failed}) {
        SetUp();
        writeCard(machine.rootA);
        machine.access.calls.clear();
        machine.access.cards["sdb1"].root = machine.rootA;
        // Every mount after the format is refused with the given status, so the copies cannot go
        // back to the card and stay on the desktop.
        machine.access.refusals["mount"] = {status, {}};
        for (const QString& f : QDir(machine.desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QDir(machine.desktop + "/" + f).removeRecursively();
        kcvtest::UiScript ui;
        // The last answer is matched on the desktop path of the setup.bin copy, so the final
        // message must name where that copy was left.
        ui.answerMessageBox(IDOK, "If formatting")
            .answerMessageBox(IDOK, "Format complete")
            .answerMessageBox(IDOK, machine.desktop + "/VU-VOVEREVO/Setup/setup.bin");
        run([&](CDlgDisk&) {
            select({0});
            click(kDlgDiskFormatId);
        });
        EXPECT_TRUE(isFat32(machine.imageA));
        // All seven card files are kept as desktop copies, some under other paths than on the
        // card, such as Setup/cam.idb under DU DOZ/IDB.
        EXPECT_EQ(desktopFiles(machine.desktop).size(), 7);
        EXPECT_EQ(kcvtest::readAll(machine.desktop + "/DU DOZ/Setup/DVR_setup.bin"), "dvr settings");
        EXPECT_EQ(kcvtest::readAll(machine.desktop + "/DU DOZ/IDB/Setup/cam.idb"), "idb setup");
        // Failed gives 5 mount attempts with a 1000 ms wait between each, so 4 waits;
        // ServiceMissing gives 1 attempt and no wait.
        const int attempts = status == CardAccess::Failed ? 5 : 1;
        EXPECT_EQ(machine.access.calls.filter("mount(sdb1)=refused").size(), attempts);
        EXPECT_EQ(log.filter("wait 1000").size(), attempts - 1);
    }
}

TEST_F(DlgDiskTest, LabelKeptAndFailuresLoseNothing)
{
    // A label the card had before the format comes back on the same descriptor.
    {
        // Formats card A outside the dialog and labels it, so the dialog's format has a label to
        // keep.
        RawVolume raw;
        ASSERT_EQ(raw.open(VolumeRef::image(machine.imageA)), RawVolume::Opened);
        CFat32Format format;
        int perCluster = 0;
        ASSERT_EQ(format.FormatVolume(raw, &perCluster, TRUE), 0);
        ASSERT_EQ(format.WriteVolumeLabel(raw, "DASHCAM"), 0);
    }
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "If formatting").answerMessageBox(IDOK, "Format complete");
    run([&](CDlgDisk&) {
        select({0});
        click(kDlgDiskFormatId);
    });
    RawVolume raw;
    ASSERT_EQ(raw.open(VolumeRef::image(machine.imageA)), RawVolume::Opened);
    QByteArray label;
    CFat32Format format;
    EXPECT_EQ(format.ReadVolumeLabel(raw, &label), 0);
    EXPECT_EQ(label, "DASHCAM");
    raw.close();

    // A zero-fill that cannot write the whole card formats nothing: 617, and the files come back.
    SetUp();
    // The fixture is now rebuilt for card B, and its first sector is zeroed so isFat32 reflects
    // only this run.
    fatimage::writeAt(machine.imageB, 0, QByteArray(512, '\0'));
    writeCard(machine.rootB);
    kcvtest::UiScript ui2;
    // Answering IDNO to the question is what leads to the zero-fill here; the failure message
    // follows it.
    ui2.answerMessageBox(IDNO, "If formatting").answerMessageBox(IDOK, "Format failed");
    {
        // The limit of 1 << 20 bytes holds only inside this scope, so the zero-fill cannot
        // complete while it runs, and the checks after it are not limited.
        FileSizeLimit limit(1 << 20);
        run([&](CDlgDisk&) {
            select({1});
            click(kDlgDiskFormatId);
        });
    }
    EXPECT_FALSE(isFat32(machine.imageB));
    expectCard(machine.rootB, "after a failed zero-fill");
    EXPECT_TRUE(desktopFiles(machine.desktop).isEmpty());

    // A card another program holds is not written and its files stay.
    SetUp();
    kcvtest::UiScript ui3;
    ui3.answerMessageBox(IDOK, "If formatting").answerMessageBox(IDOK, "in use by another program");
    QFile held(machine.imageB);
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    // Takes a non-blocking exclusive lock on card B's image and keeps it to the end of the test;
    // the dialog must then report the card as in use.
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    run([&](CDlgDisk&) {
        select({1});
        click(kDlgDiskFormatId);
    });
    EXPECT_FALSE(isFat32(machine.imageB));
    expectCard(machine.rootB, "held by another program");
}

TEST_F(DlgDiskTest, SdCheckAnswers)
{
    // A small card: the speed test reads all of it.
    ASSERT_TRUE(QFile::resize(machine.imageA, 1 << 20));
    fatimage::writeAt(machine.imageA, 0, sdimage::fat32BootSector(150, 1));
    struct Case {
        const char* what;
        int answer;
        const char* steps;  // the stand-in checker's
        QString message;
        QStringList calls;
        bool held = false;  // another program holds the card's image locked
    };
    // A check reaches the card read-only, unmounts it and mounts it back at the same root. The
    // speed test and a cancelled question only reach it.
    const QStringList checked = {"reach(sdb1,r)", "unmount(sdb1)", "mount(sdb1)=ROOT"};
    const Case cases[] = {
        {"no error", IDOK, "exit 0", "No error found in SD card.", checked},
        {"errors", IDOK, "exit 1", "Error in SD card.", checked},
        {"checker fails", IDOK, "exit 4", "Fail to SD card error test.", checked},
        {"speed", IDNO, "exit 0", "It is OK for normal use.", {"reach(sdb1,r)"}},
        {"cancel", IDCANCEL, "exit 0", QString(), {"reach(sdb1,r)"}},
        // Said in the words the format uses for a card in use, not as a fault of the card.
        {"held by another program", IDOK, "exit 0", loadString(QStringLiteral("CardBusy")), checked, true},
    };
    for (const Case& c : cases) {
        SetUp();
        QFile holder(machine.imageA);
        if (c.held) {
            ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
            ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        }
        machine.access.calls.clear();
        machine.access.cards["sdb1"].root = machine.rootA;
        // The check runs the helper program, which takes the steps in KCV_PROC_HELPER_STEPS: exit
        // 0, 1 and 4 give the three check messages.
        dialog->m_jobHooks.checkerProgram = KCV_PROC_HELPER;
        // The clock always reads 0, so the results do not depend on timing.
        dialog->m_jobHooks.clockMs = [] { return qint64(0); };
        qputenv("KCV_PROC_HELPER_STEPS", c.steps);
        kcvtest::UiScript ui;
        ui.answerMessageBox(c.answer, "SD card error test.");
        if (!c.message.isEmpty())
            ui.answerMessageBox(IDOK, c.message);
        run([&](CDlgDisk&) {
            select({0});
            click(kDlgDiskCheckId);
        });
        QStringList calls = machine.access.calls;
        calls.replaceInStrings(machine.rootA, "ROOT");
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    // Cleared so that later tests do not inherit the helper steps.
    qunsetenv("KCV_PROC_HELPER_STEPS");
}

TEST(DlgDiskCheckText, SlowClustersByCountry)
{
    struct Case {
        int country;
        int slow;
        int total;
        const char* contains;
    };
    const Case cases[] = {
        {1, 0, 1000, "It is OK for normal use."},
        {1, 9, 1000, "It is OK for normal use."},
        {1, 10, 1000, "The number of slow responded clusters is 10."},
        {82, 9, 1000, "OK"},
        {82, 10, 1000, "1000"},
    };
    for (const Case& c : cases) {
        g_CountryCode = c.country;
        setUiLanguage(c.country == 82 ? UiLanguage::Korean : UiLanguage::English);
        // Slow clusters against the total: 9 of 1000 still reads as fit for normal use, while 10
        // of 1000 puts the count into the text.
        SdReadTestStats = {c.total, c.slow, SlowReadPercent(c.slow, c.total)};
        const QString text = DlgDiskCore::CheckResultText(SD_JOB_READ_TEST, 1);
        // Country 82, paired here with the Korean UI, is checked by numbers and string ids rather
        // than by English words.
        if (c.country == 82 && c.slow >= 10) {
            EXPECT_TRUE(text.contains("1000") && text.contains("10")) << text.toStdString();
        } else if (c.country == 82) {
            EXPECT_EQ(text, loadString(624));
        } else {
            EXPECT_TRUE(text.contains(c.contains)) << text.toStdString();
        }
    }
    setUiLanguage(UiLanguage::English);
    // Codes other than 1 are compared to whole strings by id, with the statistics left over from
    // the last case.
    EXPECT_EQ(DlgDiskCore::CheckResultText(SD_JOB_READ_TEST, 2), loadString(626));
    EXPECT_EQ(DlgDiskCore::CheckResultText(SD_JOB_READ_TEST, 3), loadString(623));
}

TEST(SdCardCommand, PausesAndStopsThePlayersAndHandsBackTheRoot)
{
    kcvtest::CardMachine machine;
    kcvtest::FakeMediaEngine engine;
    engine.hasFront = TRUE;
    g_IsPlaying = TRUE;
    writeCard(machine.rootA);
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDCANCEL, "If formatting");
    // Posted before RunSdCardCommand, so it runs once the dialog is visible among the top-level
    // widgets. It selects only row 0, starts a format that the script cancels, then accepts with
    // Enter.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<CDlgDisk*>(w); d && d->isVisible()) {
                d->Core().m_desktop = machine.desktop;
                auto* list = d->DriveList();
                list->SetItemState(1, 0, LVIS_SELECTED);
                list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                d->OnFormat();
                QTest::keyClick(list, Qt::Key_Return);
            }
        }
    });
    // What the player hands in: playing ends, then the players stop.
    const auto stopPlayers = [&engine] {
        if (g_IsPlaying) {
            g_IsPlaying = FALSE;
            engine.Pause();
        }
        engine.Stop();
    };
    const SdCardCommandResult r = RunSdCardCommand(machine.rootB, 304, stopPlayers, nullptr, &machine.access);
    EXPECT_EQ(r.result, IDOK);
    // The accepted row's root comes back as card A, although the command started at card B's root.
    EXPECT_EQ(r.root, machine.rootA);
    EXPECT_EQ(engine.calls, QStringList({"Pause", "Stop"}));
    EXPECT_FALSE(g_IsPlaying);
}

}  // namespace
