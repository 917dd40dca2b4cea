// The motion-area command on temporary cards holding the settings store's default records.

#include "MainWindowTestAccess.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "motion/MotionGrid.h"
#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "settings/LittleEndian.h"
#include "settings/SetupFile.h"
#include "settings/StructSetup.h"
#include "skin/SkinButton.h"
#include "skin/SkinPalette.h"
#include "support/FakeMediaEngine.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <vector>

using kcvtest::readAll;

namespace {

const QString kEnterGrid = "If you choose the block to be excluded";
const QString kEnterRect = "Please set the area to detect the motion";
const QString kSave = "Do you want to save the motion area settings?";
const QString kDone = "Setting for motion detection area is complete.";

struct MotionWindow {
    kcvtest::FakeMediaEngine engine;
    PlayerServices services = QuietPlayerServices(&engine);
    // Fake clock in milliseconds; the dialog reports busy time in seconds, so 50'000 is read back
    // as 50.0 by BusySince in the grid test.
    qint64 nowMs = 50'000;
    // Declared after the engine and services that are passed to it, so it is destroyed before
    // them.
    std::unique_ptr<CKestrovaCarvaultPCPlayerDlg> dlg;
    kcvtest::TempDir card;

    // A card of the code with its default settings record, a recording open in the given channels.
    MotionWindow(int code, bool front = true, bool rear = true, int country = 1)
    {
        // Set before SetUiFace and before the dialog is built; the refused-file cases pass 82 to
        // get the stricter length check.
        g_CountryCode = country;
        services.createMedia = [] { return TRUE; };
        services.performanceWarning = [](QString& text) { text.clear(); };
        // Reads nowMs through this, so a test can move the clock between presses.
        services.clockMs = [this] { return nowMs; };
        SetUiFace(g_CountryCode);
        dlg = std::make_unique<CKestrovaCarvaultPCPlayerDlg>(services);
        // The destructor clears this registration before the members go away, so nothing is left
        // pointing at the destroyed dialog.
        AfxSetMainWnd(dlg.get());
        dlg->show();
        QCoreApplication::processEvents();

        // Set after the dialog exists; setupPath and writeDefaults both read it back through
        // code().
        g_ModelCode = code;
        windowState(*dlg).panes.SetViewMode(VIEW_BOTH);
        g_CardRoot = card.path();
        // Recordings live under DCIM; the folder must exist before the defaults are written, since
        // models below 304 keep their setup file inside it.
        g_SourceRoot = card.file("DCIM");
        QDir().mkpath(g_SourceRoot);
        // Must follow the model and root assignments, because the target path depends on both.
        writeDefaults(code);
        // The engine flags and the pane flags together say which channels a recording is open in;
        // the single-channel tests keep them in step.
        engine.hasFront = front;
        engine.hasRear = rear;
        windowState(*dlg).panes.SetFrontOpen(front);
        windowState(*dlg).panes.SetRearOpen(rear);
    }
    ~MotionWindow() { AfxSetMainWnd(nullptr); }

    // Models from 304 up keep the file under the card root, the others under DCIM: 302 gives
    // card/DCIM/Setup/setup.bin, 305 gives card/Setup/setup.bin.
    QString setupPath() const { return (code() >= 304 ? card.path() : g_SourceRoot) + "/Setup/setup.bin"; }
    int code() const { return g_ModelCode; }

    void writeDefaults(int code)
    {
        CStructSetup store;
        // A zero-filled 179-byte buffer; only SetupRecordMemorySize(code) default bytes are copied
        // in, so this assumes no model's record exceeds 179 bytes.
        std::vector<BYTE> record(179, 0);
        const BYTE* source = InitDefaultOf(store, code);
        std::copy(source, source + SetupRecordMemorySize(code), record.begin());
        QDir().mkpath(QFileInfo(setupPath()).path());
        ASSERT_TRUE(WriteSetupFile(setupPath(), code, record.data(), false).ok);
    }

    // One press of the Event Area button; the latch of the press before has run out.
    void press()
    {
        // Clears the busy latch left by the previous press, which a real user would have waited
        // out; calling OnEventArea directly keeps the latch.
        windowState(*dlg).motion.SetBusy(FALSE);
        dlg->OnEventArea();
    }
    bool shown(int id) const { return !dlg->GetDlgItem(id)->isHidden(); }
};

// Takes the bytes by value, writes the mask little-endian at the offset and returns the copy, so
// the caller's original stays as it was.
QByteArray withMask(QByteArray bytes, int offset, quint64 mask)
{
    setLe<quint64>(reinterpret_cast<BYTE*>(bytes.data()) + offset, mask);
    return bytes;
}

}  // namespace

TEST(PlayerMotion, GridModelLoadsBothMasksAndSavesOnlyThem)
{
    MotionWindow w(302);
    // Bits 42-63 belong to the device; the editor passes them through.
    const QByteArray original = withMask(withMask(readAll(w.setupPath()), 105, 0xABC0'0000'0000'00F0ULL), 113,
                                         0x0000'0000'0000'0F00ULL) +
                                "tail";
    w.card.write("DCIM/Setup/setup.bin", original);
    // Playback is marked running so the test can check that entering the editor stops it.
    g_IsPlaying = TRUE;
    w.engine.state = 3;

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterGrid);
    w.press();
    EXPECT_TRUE(windowState(*w.dlg).motion.IsEditing());
    EXPECT_TRUE(windowState(*w.dlg).motion.IsEditing());
    EXPECT_TRUE(windowState(*w.dlg).motion.IsBusy());
    // The latch records the fake clock, 50'000 ms, as 50.0 seconds.
    EXPECT_EQ(windowState(*w.dlg).motion.BusySince(), 50.0);
    // Button 140 shows the editing state; it is released again after saving.
    EXPECT_TRUE(static_cast<CSkinButton*>(w.dlg->GetDlgItem(140))->IsToggled());
    EXPECT_FALSE(g_IsPlaying);
    // The engine plays on for the snapshot tick's pictures and pauses after them.
    EXPECT_FALSE(w.engine.calls.contains("Pause"));
    EXPECT_TRUE(w.dlg->HasTimer(TIMER_MOTION_SNAPSHOT));
    // Delivering the timer message by hand runs the snapshot tick; the engine is paused only after
    // its snapshots are taken.
    w.dlg->WindowProc(WM_TIMER, TIMER_MOTION_SNAPSHOT, 0);
    EXPECT_EQ(w.engine.calls.filter(QRegularExpression("^(TakeSnapshot|Pause)")).last(), "Pause");
    // Both masks come back exactly as stored, including the device's high bits.
    EXPECT_EQ(windowState(*w.dlg).motion.Mask(1), 0xABC0'0000'0000'00F0ULL);
    EXPECT_EQ(windowState(*w.dlg).motion.Mask(2), 0x0F00ULL);
    // Each mask bit is one cell: 0xF0 sets bits 4 to 7, so cell 4 is on and cell 3 off; the rear
    // 0x0F00 turns on cell 8.
    EXPECT_EQ(windowControl<CMotion>(*w.dlg, 189)->m_CellFlags[4], 1);
    EXPECT_EQ(windowControl<CMotion>(*w.dlg, 189)->m_CellFlags[3], 0);
    EXPECT_EQ(windowControl<CMotion>(*w.dlg, 190)->m_CellFlags[8], 1);
    // The grid controls 189 and 190 sit exactly over panes 192 and 193.
    EXPECT_EQ(windowControl<CMotion>(*w.dlg, 189)->geometry(), w.dlg->GetDlgItem(192)->geometry());
    EXPECT_EQ(windowControl<CMotion>(*w.dlg, 190)->geometry(), w.dlg->GetDlgItem(193)->geometry());
    EXPECT_FALSE(windowControl<CMotion>(*w.dlg, 189)->m_bAmbaMode);

    // A second press within the latch does nothing at all.
    w.dlg->OnEventArea();
    EXPECT_TRUE(windowState(*w.dlg).motion.IsEditing());

    // Toggling front cell 0 turns 0xABC0...00F0 into ...00F1, and toggling rear cell 8 turns
    // 0x0F00 into 0x0E00.
    ToggleMotionCell(windowControl<CMotion>(*w.dlg, 189)->m_CellFlags, 0);
    ToggleMotionCell(windowControl<CMotion>(*w.dlg, 190)->m_CellFlags, 8);
    // Answers are queued in order: Yes to the save question, then OK to the completion notice.
    ui.answerMessageBox(IDYES, kSave).answerMessageBox(IDOK, kDone);
    w.press();
    EXPECT_FALSE(windowState(*w.dlg).motion.IsEditing());
    EXPECT_FALSE(static_cast<CSkinButton*>(w.dlg->GetDlgItem(140))->IsToggled());
    // Only the two masks change; the device bits and the appended tail come through the save
    // intact.
    EXPECT_EQ(readAll(w.setupPath()),
              withMask(withMask(original, 105, 0xABC0'0000'0000'00F1ULL), 113, 0x0000'0000'0000'0E00ULL));
    for (int id : {189, 190, 1053, 1054})
        EXPECT_FALSE(w.shown(id)) << id;
    EXPECT_TRUE(w.shown(192));
    EXPECT_TRUE(w.shown(193));
    // Leaving the editor does not resume playback.
    EXPECT_FALSE(w.engine.calls.contains("Play"));
    // Instruction, save question and completion notice; the press inside the latch added no
    // prompt.
    EXPECT_EQ(ui.prompts().size(), 3);
}

TEST(PlayerMotion, NoWritesNothingAndStillLeaves)
{
    MotionWindow w(201, true, false);
    const QByteArray original = readAll(w.setupPath());
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterGrid);
    w.press();
    ToggleMotionCell(windowControl<CMotion>(*w.dlg, 189)->m_CellFlags, 10);
    ui.answerMessageBox(IDNO, kSave);
    w.press();
    // Answering No leaves the file byte for byte as it was, even though a cell was toggled.
    EXPECT_EQ(readAll(w.setupPath()), original);
    EXPECT_EQ(ui.prompts().size(), 2);
    EXPECT_FALSE(windowState(*w.dlg).motion.IsEditing());
    EXPECT_FALSE(w.shown(189));
    EXPECT_TRUE(w.shown(192));
    // Only the front channel is open, so the rear pane stays hidden.
    EXPECT_FALSE(w.shown(193));

    // Cancel at the instruction ends the press before anything.
    ui.answerMessageBox(IDCANCEL, kEnterGrid);
    w.press();
    EXPECT_FALSE(windowState(*w.dlg).motion.IsEditing());
    // The latch stays clear after a cancel, while the refused-file cases leave it set.
    EXPECT_FALSE(windowState(*w.dlg).motion.IsBusy());
}

TEST(PlayerMotion, NothingWithoutARecordingOrWhileBusy)
{
    MotionWindow w(201, false, false);
    kcvtest::UiScript ui;
    // With no channel open, the press shows nothing and does not start editing.
    w.press();
    w.engine.hasFront = TRUE;
    // The engine now reports a front channel, but with the busy latch set the direct call still
    // asks nothing.
    windowState(*w.dlg).motion.SetBusy(TRUE);
    w.dlg->OnEventArea();
    EXPECT_TRUE(ui.prompts().isEmpty());
    EXPECT_FALSE(windowState(*w.dlg).motion.IsEditing());
}

TEST(PlayerMotion, RefusedFilesLeaveTheModeAndTheFile)
{
    struct Case {
        const char* name;
        int code;
        int country;
        // The sentinel 99 deletes the file instead of resizing it.
        int delta;  // bytes added to (or cut from) the file; 99 removes it
        QString message;
    } cases[] = {
        {"missing", 302, 1, 99, "Setup file does not exist."},
        {"short, any country", 302, 1, -1, "You must update the product Firmware first"},
        {"short 304", 304, 1, -3, "You must update the product Firmware first"},
        {"longer in Korea", 301, 82, 1, "PC player is not the latest version."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionWindow w(c.code, true, true, c.country);
        QByteArray bytes = readAll(w.setupPath());
        if (c.delta == 99)
            QFile::remove(w.setupPath());
        else
            w.card.write(
                QDir(w.card.path()).relativeFilePath(w.setupPath()),
                bytes = c.delta < 0 ? bytes.left(bytes.size() + c.delta) : bytes + QByteArray(c.delta, 'x'));
        kcvtest::UiScript ui;
        // Yes answers whatever instruction appears first, and OK must meet the case's refusal
        // message.
        ui.answerMessageBox(IDYES).answerMessageBox(IDOK, c.message);
        w.press();
        EXPECT_FALSE(windowState(*w.dlg).motion.IsEditing());
        // The busy latch stays set after a refusal, and no snapshot timer is started.
        EXPECT_TRUE(windowState(*w.dlg).motion.IsBusy());
        EXPECT_FALSE(w.dlg->HasTimer(TIMER_MOTION_SNAPSHOT));
        EXPECT_EQ(ui.prompts().size(), 2);
        if (c.delta != 99) {
            EXPECT_EQ(readAll(w.setupPath()), bytes);
        }
    }
    // Outside Korea a longer 301 file opens the editor.
    MotionWindow w(301);
    w.card.write("DCIM/Setup/setup.bin", readAll(w.setupPath()) + "x");
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterGrid);
    w.press();
    EXPECT_TRUE(windowState(*w.dlg).motion.IsEditing());
}

TEST(PlayerMotion, AFailedWriteShowsWhyAndKeepsTheFile)
{
    MotionWindow w(203, true, false);
    const QByteArray original = readAll(w.setupPath());
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterGrid);
    w.press();
    ToggleMotionCell(windowControl<CMotion>(*w.dlg, 189)->m_CellFlags, 20);
    ui.answerMessageBox(IDYES, kSave).answerMessageBox(IDOK);
    {
        // The limit is in force only for this save press; the write fails while it is active.
        FileSizeLimit limit(16);
        w.press();
    }
    EXPECT_EQ(readAll(w.setupPath()), original);
    ASSERT_EQ(ui.prompts().size(), 3);
    // The third prompt reports the failure instead of the completion notice, and its text is not
    // empty.
    EXPECT_FALSE(ui.prompts()[2].text.contains(kDone));
    EXPECT_FALSE(ui.prompts()[2].text.isEmpty());
    EXPECT_FALSE(windowState(*w.dlg).motion.IsEditing());
    // A failed save leaves no extra file beside setup.bin.
    EXPECT_EQ(QDir(QFileInfo(w.setupPath()).path()).entryList(QDir::Files), QStringList{"setup.bin"});
}

TEST(PlayerMotion, RectangleModelsHandTheStoredRectangleOverPictureOrNot)
{
    MotionWindow w(305);
    QByteArray original = readAll(w.setupPath());
    // Front (1, 2)-(4, 6); rear row byte 8 is row 2, (2, 0)-(6, 7).
    const char rect[8] = {1, 8, 2, 0, 3, 4, 4, 7};
    // The eight bytes form pairs (front, rear) for x, y, width and height, with the rear x stored
    // 6 higher: rear left 2 is written as 8, and front width 3 gives right 1+3=4.
    original.replace(69, 8, QByteArray(rect, 8));
    w.card.write("Setup/setup.bin", original);
    // An earlier edit left another rectangle in the editor.
    windowControl<CMotionAMBACtrl>(*w.dlg, 1053)->SetSelection(RECT{0, 0, 6, 8});

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterRect);
    w.press();
    // Rectangle models switch the grid control into its rectangle mode and give it the stored
    // corners.
    EXPECT_TRUE(windowControl<CMotion>(*w.dlg, 189)->m_bAmbaMode);
    EXPECT_EQ(std::vector<int>(windowControl<CMotion>(*w.dlg, 189)->m_nAmbaSel,
                               windowControl<CMotion>(*w.dlg, 189)->m_nAmbaSel + 4),
              (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(windowControl<CMotionAMBACtrl>(*w.dlg, 1053)->GetSelection(), (RECT{1, 2, 4, 6}));
    EXPECT_EQ(windowControl<CMotionAMBACtrl>(*w.dlg, 1054)->GetSelection(), (RECT{2, 0, 6, 7}));
    // The rear rectangle control takes the geometry of the rear pane.
    EXPECT_EQ(windowControl<CMotionAMBACtrl>(*w.dlg, 1054)->geometry(), w.dlg->GetDlgItem(193)->geometry());

    // No snapshot came: leaving with Yes stores the same rectangles.
    ui.answerMessageBox(IDYES, kSave).answerMessageBox(IDOK, kDone);
    w.press();
    // Without a new snapshot, the rectangles that were read are written back to the same bytes.
    EXPECT_EQ(readAll(w.setupPath()), original);
    EXPECT_FALSE(windowControl<CMotion>(*w.dlg, 189)->m_bAmbaMode);

    // A rectangle ending on (6, 8) from (0, 0) stores spans 6 and 8; the rear is counted 6 further.
    ui.answerMessageBox(IDYES, kEnterRect);
    w.press();
    windowControl<CMotionAMBACtrl>(*w.dlg, 1053)->SetSelection(RECT{0, 0, 6, 8});
    windowControl<CMotionAMBACtrl>(*w.dlg, 1054)->SetSelection(RECT{0, 0, 6, 7});
    // The view is narrowed to the rear before leaving, and saving still stores both rectangles.
    windowState(*w.dlg).panes.SetViewMode(VIEW_REAR);
    ui.answerMessageBox(IDYES, kSave).answerMessageBox(IDOK, kDone);
    w.press();
    EXPECT_FALSE(w.shown(192));
    EXPECT_TRUE(w.shown(193));
    EXPECT_FALSE(w.shown(1054));
    // Front x 0, rear x 0+6=6, both y 0, widths 6 and 6, heights 8 and 7.
    const char stored[8] = {0, 6, 0, 0, 6, 6, 8, 7};
    EXPECT_EQ(readAll(w.setupPath()), QByteArray(original).replace(69, 8, QByteArray(stored, 8)));
}

TEST(PlayerMotion, OneChannelOfATwoChannelModelKeepsTheOtherAsRead)
{
    MotionWindow w(301, true, false);
    const QByteArray original = withMask(readAll(w.setupPath()), 36, 0x1234'5678ULL);
    w.card.write("DCIM/Setup/setup.bin", original);
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterGrid);
    w.press();
    // With no rear recording the rear grid stays hidden, and the rear mask at offset 36 must
    // survive as read.
    EXPECT_TRUE(windowControl<CMotion>(*w.dlg, 190)->isHidden());
    // Clearing every front cell removes only the low 42 bits of the front mask at offset 28; bits
    // 42 and up are kept.
    windowControl<CMotion>(*w.dlg, 189)->SetMask(0, 0);
    ui.answerMessageBox(IDYES, kSave).answerMessageBox(IDOK, kDone);
    w.press();
    const quint64 front = getLe<quint64>(reinterpret_cast<const BYTE*>(original.constData()) + 28);
    EXPECT_EQ(readAll(w.setupPath()), withMask(original, 28, front & ~((1ULL << 42) - 1)));
}

TEST(PlayerMotion, Model304GoesThroughItsFileForm)
{
    MotionWindow w(304);
    const QByteArray original = readAll(w.setupPath());
    // This model's file form is 89 bytes; ReadSetupFile expands it into the 179-byte record.
    ASSERT_EQ(original.size(), 89);
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterRect);
    w.press();
    windowControl<CMotionAMBACtrl>(*w.dlg, 1053)->SetSelection(RECT{1, 1, 5, 7});
    ui.answerMessageBox(IDYES, kSave).answerMessageBox(IDOK, kDone);
    w.press();
    const QByteArray saved = readAll(w.setupPath());
    ASSERT_EQ(saved.size(), 89);
    std::vector<BYTE> record(179, 0);
    ASSERT_TRUE(ReadSetupFile(w.setupPath(), 304, record.data(), nullptr).ok);
    // The front (1,1)-(5,7) becomes x 1, rear x 0+6=6, y 1 and 0, widths 4 and 6, heights 6 and 7;
    // the rear keeps its default rectangle.
    EXPECT_EQ(std::vector<BYTE>(record.begin() + 159, record.begin() + 167),
              (std::vector<BYTE>{1, 6, 1, 0, 4, 6, 6, 7}));
}

TEST(PlayerMotion, SnapshotsLiveInAPrivateFolderNeverBesideTheRecordings)
{
    MotionWindow w(202, true, false);
    // The user's own files of the snapshot names stay untouched.
    w.card.write("DCIM/Image1.bmp", "user's picture");
    w.card.write("DCIM/Image1.png", "user's png");
    const QStringList before = QDir(g_SourceRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, kEnterGrid);
    w.press();
    const QString folder = windowState(*w.dlg).motion.SnapshotFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The snapshot folder is outside the card, and its path ends in a separator because the file
    // names are appended directly.
    EXPECT_FALSE(folder.startsWith(w.card.path()));
    EXPECT_EQ(w.dlg->GetSnapshotFront(), folder + "Image1.bmp");
    EXPECT_EQ(w.dlg->GetSnapshotRear(), folder + "Image2.bmp");
    const QFile::Permissions mode = QFileInfo(folder).permissions();
    // Only the owner may read, write or enter the folder.
    EXPECT_TRUE(mode.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                         QFile::WriteOther | QFile::ExeOther));
    // The timer's files land there and go with the folder.
    QFile f(w.dlg->GetSnapshotFront());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    ui.answerMessageBox(IDNO, kSave);
    w.press();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Leaving also clears the snapshot paths.
    EXPECT_TRUE(w.dlg->GetSnapshotFront().isEmpty());
    EXPECT_EQ(QDir(g_SourceRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(readAll(w.card.file("DCIM/Image1.bmp")), "user's picture");
    EXPECT_EQ(readAll(w.card.file("DCIM/Image1.png")), "user's png");
}
