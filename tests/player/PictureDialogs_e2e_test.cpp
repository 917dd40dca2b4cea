/*
 * Runs the picture dialogs over a live player window and the program's dialog entry points under a
 * real event loop, and checks what opens and where. Each helper queues a zero-delay timer before
 * the blocking call that shows a dialog, so its lambda runs inside that dialog's modal loop. The
 * lambda polls the active modal widget until the expected type appears, then acts on it.
 * grabWhenShown captures a screenshot and can save it to the folder in KCV_GRAB_DIR. endWhenShown
 * records the dialog's template id and cancels it. The last test checks that two dialogs open
 * centred on their owner.
 */
#include "common/ProgramState.h"
#include "content/ui/DlgImageConverter.h"
#include "content/ui/Dlgled.h"
#include "player/dialogs/DlgAdjustment.h"
#include "player/dialogs/DlgRotate1CH.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "skin/DialogLayout.h"
#include "skin/SkinPalette.h"
#include "support/FakeMediaEngine.h"
#include "support/RunModal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// Grabs the modal dialog of type T from the screen once it is up, then ends it with OK.
template <class T>
void grabWhenShown(const char* name, QImage& shot)
{
    // The timer fires only once an event loop runs, which is the modal loop started by the
    // caller's next call. The shot reference stays valid because the caller's local lives on
    // through that call.
    QTimer::singleShot(0, [name, &shot] {
        T* dialog = nullptr;
        // Tries up to 100 times, 20 ms apart, so about 2 s pass before giving up.
        for (int i = 0; i < 100 && !(dialog = dynamic_cast<T*>(QApplication::activeModalWidget())); ++i)
            QTest::qWait(20);
        // ADD_FAILURE does not stop the test, and shot stays null, so the caller's isNull
        // assertion also fails.
        if (!dialog) {
            ADD_FAILURE() << name << " did not open";
            return;
        }
        // Gives the dialog time to paint before the window is grabbed.
        QTest::qWait(300);
        shot = QGuiApplication::primaryScreen()->grabWindow(dialog->winId()).toImage();
        // An unset or empty variable skips the save; otherwise the file is named after name inside
        // that folder.
        if (const QByteArray dir = qgetenv("KCV_GRAB_DIR"); !dir.isEmpty())
            shot.save(QString::fromLocal8Bit(dir) + "/" + name);
        // Ending the dialog is what lets the modal call in the test return; without it the test
        // would block.
        QTest::mouseClick(GetDlgItem(dialog, 170), Qt::LeftButton);
    });
}

}  // namespace

TEST(PictureDialogsE2e, AdjustmentAndRotationOpenOverThePlayer)
{
    kcvtest::FakeMediaEngine engine;
    PlayerServices services = QuietPlayerServices(&engine);
    services.performanceWarning = [](QString& text) { text.clear(); };
    SetUiFace(1);
    CKestrovaCarvaultPCPlayerDlg window(services);
    // Registered as the main window for the dialogs and cleared before the window goes out of
    // scope.
    AfxSetMainWnd(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both channels are reported present before either dialog opens.
    engine.hasFront = engine.hasRear = TRUE;

    QImage adjustment;
    // Must be queued before OnAdjust, which blocks until the dialog ends.
    grabWhenShown<CDlgAdjustment>("adjustment.png", adjustment);
    window.OnAdjust();
    QImage rotation;
    grabWhenShown<CDlgRotate1CH>("rotation.png", rotation);
    window.OnRotate();
    AfxSetMainWnd(nullptr);

    ASSERT_FALSE(adjustment.isNull());
    ASSERT_FALSE(rotation.isNull());
    // The bound is given in dialog units, so the check follows the current layout scale.
    EXPECT_GT(adjustment.width(), DialogUnitsToPixelsX(150));
    EXPECT_GT(rotation.width(), DialogUnitsToPixelsX(150));
}

TEST(PictureDialogsE2e, TheProgramsDialogEntriesOpenTheirDialogs)
{
    kcvtest::TempDir card;
    PlayerServices services = RealPlayerServices();
    QWidget owner;
    QList<UINT> shown;
    // Each entry's dialog is ended as soon as it is up; the template says which dialog it was.
    const auto endWhenShown = [&shown] {
        QTimer::singleShot(0, [&shown] {
            CDrawFrame* dialog = nullptr;
            // Waits up to 250 times 20 ms, about 5 s.
            for (int i = 0;
                 i < 250 && !(dialog = dynamic_cast<CDrawFrame*>(QApplication::activeModalWidget())); ++i)
                QTest::qWait(20);
            // A dialog that never shows adds no id, so the list comparison below fails.
            if (!dialog)
                return;
            shown << dialog->TemplateId();
            dialog->EndDialog(IDCANCEL);
        });
    };
    QString root = card.path() + "/";
    // Each call queues one handler, and it must come before the service call that blocks.
    endWhenShown();
    kcvtest::FakeMediaEngine engine;
    EXPECT_EQ(services.runDiskDialog(root, 201, engine, &owner), IDCANCEL);
    endWhenShown();
    services.runCreateSetupDialog(root, &owner);
    endWhenShown();
    services.runImageConverter(card.file("Setup/picture.bmp"), &owner);
    endWhenShown();
    services.runUserImageEditor(&owner);
    // The ids must appear in the order in which the four service calls were made.
    EXPECT_EQ(shown, (QList<UINT>{108, 107, 109, 399}));
    // Without a settings model the settings dialog ends before it shows.
    EXPECT_EQ(services.runOptionDialog(&owner), -1);
}

TEST(PictureDialogsE2e, LedEditorAndPictureConverterOpenCentredOverTheirOwner)
{
    kcvtest::TempDir card;
    // A model 305 card whose message file holds no message.
    g_ModelCode = 305;
    card.write("Setup/led.ksv", QByteArray("\0\x41\0", 3));
    QWidget owner;
    owner.setGeometry(200, 120, 1300, 800);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // The frame geometry includes the window frame, as does each dialog's centre below.
    const QPoint ownerCentre = owner.frameGeometry().center();
    CDlgled led(&owner);
    led.m_setupFolder = card.path() + "/Setup/";
    led.m_glyphFolder = QStringLiteral(KCV_BIN_DIR "/plugins/led/");
    CDlgImageConverter converter(&owner);
    converter.m_outputPath = card.file("Setup/picture.bmp");
    // Both dialogs go through one loop via their CDrawFrame base, and SCOPED_TRACE tags any
    // failure with the template id.
    for (CDrawFrame* dialog : {static_cast<CDrawFrame*>(&led), static_cast<CDrawFrame*>(&converter)}) {
        SCOPED_TRACE(dialog->TemplateId());
        QPoint centre;
        kcvtest::runModal(*dialog, [&] {
            centre = dialog->frameGeometry().center();
            dialog->EndDialog(IDCANCEL);
        });
        // The tolerance is 2 pixels of Manhattan distance: an offset of (1,1) passes, (2,1) fails.
        EXPECT_LE((centre - ownerCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
    }
}
