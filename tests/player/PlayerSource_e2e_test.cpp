/*
 * Sets up a two-camera card with a settings file and three recordings in a temporary folder,
 * presents it as a mounted memory-card partition, and starts the real application. InitInstance
 * blocks while it finds the card and runs the window, so the checks run from a 100 ms timer that
 * waits for the shown main window. Once the window is found, the timer checks playback, model,
 * source path and list rows, then closes the window so InitInstance returns.
 */
#include "MainWindowTestAccess.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerApp.h"

#include "common/ProgramState.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"
#include "player/mainwindow/PlayTime.h"
#include "skin/SkinListCtrl.h"
#include "support/FakeVolumes.h"
#include "support/MediaFixtures.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// Returns the first visible top-level window that is the main dialog, or null, so the poll skips
// the model message box and anything else shown first.
CKestrovaCarvaultPCPlayerDlg* shownMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            if (auto* dlg = dynamic_cast<CKestrovaCarvaultPCPlayerDlg*>(w))
                return dlg;
    }
    return nullptr;
}

}  // namespace

// A two-camera card in the reader finds itself at start-up: the model message, the two-camera list
// with its moments, the view radios, the first moment playing.
TEST(PlayerSourceApp, StartUpFindsTheCardAndListsItsRecordings)
{
    const kcvtest::MediaFixtures& media = kcvtest::mediaFixtures();
    ASSERT_TRUE(media.ok);
    kcvtest::TempDir card;
    QByteArray setup(44, '\0');
    setup[0] = 1;
    setup[1] = 3;
    setup[19] = char(50);  // KCV-510HD
    card.write("Setup/setup.bin", setup);
    // The two rec files share one moment, so row 0 marks both cameras "O"; the lone evt0 file
    // makes a second row whose column 2 reads "X".
    for (const char* name :
         {"rec0_20150101_120000.avi", "rec1_20150101_120000.avi", "evt0_20150101_120500.avi"})
        ASSERT_TRUE(QFile::copy(media.rearAvi, card.file(name)));

    kcvtest::FakeVolumes volumes;
    volumes.addDisk("devices/platform/mmc0/block", "mmcblk0", false, {"mmcblk0p1"});
    // The mount table puts the root on sda1 and mounts partition mmcblk0p1 of the removable disk
    // at the card folder, so the start-up search lands on it.
    volumes.setMountInfo(
        ("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 179:1 / " + card.path() + " rw - vfat /dev/mmcblk0p1 rw\n")
            .toUtf8());
    volumes.install();

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDOK, "Model: KCV-510HD\n\nFirmware Version: 1.3\n");

    CKestrovaCarvaultPCPlayerApp app(QLocale("en_US"));
    bool checked = false;
    // Start-up serves events while it waits for the card, so the check polls for the shown window
    // instead of waiting inside whatever loop runs first.
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CKestrovaCarvaultPCPlayerDlg* w = shownMainWindow();
        if (!w) {
            // After a minute with no window, closing every top-level window lets InitInstance
            // return, so the test fails on `checked` instead of hanging.
            if (waited.elapsed() > 60000)
                for (QWidget* top : QApplication::topLevelWidgets())
                    top->close();
            return;
        }
        // Stopped before the waits below, since they run the event loop and the timer would fire
        // this handler again.
        poll.stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        // The program's own engine plays the first moment; the grab shows it a second in.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return g_IsPlaying && windowControl<CPlayTime>(*w, 191)->m_strTime.startsWith("00:01/"); },
            20000))
            << windowControl<CPlayTime>(*w, 191)->m_strTime.toStdString();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(w->winId()).toImage();
        if (const QByteArray dir = qgetenv("KCV_GRAB_DIR"); !dir.isEmpty())
            shot.save(QString::fromLocal8Bit(dir) + "/player-card.png");
        EXPECT_EQ(g_ModelCode, 301);
        EXPECT_EQ(g_SourceRoot, card.path() + "/");
        EXPECT_TRUE(windowControl<CSkinListCtrl>(*w, 196)->isVisible());
        EXPECT_FALSE(windowControl<CSkinListCtrl>(*w, 195)->isVisible());
        EXPECT_TRUE(w->GetDlgItem(257)->isVisible());
        EXPECT_EQ(windowControl<CSkinListCtrl>(*w, 196)->GetItemCount(), 2);
        EXPECT_EQ(windowControl<CSkinListCtrl>(*w, 196)->GetItemText(0, 1), "O");
        EXPECT_EQ(windowControl<CSkinListCtrl>(*w, 196)->GetItemText(0, 2), "O");
        EXPECT_EQ(windowControl<CSkinListCtrl>(*w, 196)->GetItemText(0, 3), "2015-01-01 12:00:00");
        EXPECT_EQ(windowControl<CSkinListCtrl>(*w, 196)->GetItemText(1, 2), "X");
        checked = true;
        // Closing the main window ends the loop inside InitInstance.
        w->close();
    });
    poll.start(100);
    app.InitInstance();
    EXPECT_TRUE(checked);
    // Exactly one prompt, the model message, appeared during start-up.
    EXPECT_EQ(ui.prompts().size(), 1);
    app.ExitInstance();
}
