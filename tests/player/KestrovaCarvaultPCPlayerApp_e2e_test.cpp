/*
 * Starts the player application and checks its main window on a real display. A zero-delay timer
 * queues the check to run once InitInstance has started its event loop. The check waits for the
 * window, compares its first size with the size computed from the dialog template and frame
 * metrics, and asks xprop for its window type. It then maximises the window, checks the anchored
 * card buttons, and closes it, which makes InitInstance return so the exit path can be checked.
 */
#include "player/mainwindow/KestrovaCarvaultPCPlayerApp.h"
#include "support/ScreenGrab.h"

#include "common/ProgramState.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"
#include "player/mainwindow/MainWindowControls.h"
#include "skin/DialogLayout.h"
#include "skin/DrawFrame.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// Returns the first visible top-level window that is the player's main window, or null if there is
// none.
CKestrovaCarvaultPCPlayerDlg* shownMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            if (auto* dlg = dynamic_cast<CKestrovaCarvaultPCPlayerDlg*>(w))
                return dlg;
    }
    return nullptr;
}

QImage grabShown(QWidget* window, const char* name)
{
    return kcvtest::grabWindowShown(*window, name);
}

}  // namespace

TEST(PlayerApp, MainWindowOpensAtItsSizeMaximisesAndClosingItEndsTheProgram)
{
    CKestrovaCarvaultPCPlayerApp app(QLocale("en_US"));
    EXPECT_EQ(g_CountryCode, 1);

    // The template's size in pixels plus a border on each side horizontally, and the caption plus
    // the bottom border vertically.
    const QSize startSize(DialogUnitsToPixelsX(kMainTemplateWidth) + 2 * kFrameBorder,
                          DialogUnitsToPixelsY(kMainTemplateHeight) + kFrameCaptionHeight + kFrameBorder);
    bool checked = false;
    QElapsedTimer waited;
    waited.start();
    QTimer::singleShot(0, [&] {
        CKestrovaCarvaultPCPlayerDlg* w = nullptr;
        while (!(w = shownMainWindow()) && waited.elapsed() < 20000)
            QTest::qWait(50);
        // The window never showed up. Closing every top-level lets InitInstance return, and
        // `checked`, still false, then fails the test instead of letting it hang.
        if (!w) {
            for (QWidget* top : QApplication::topLevelWidgets())
                top->close();
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::qWait(300);
        EXPECT_EQ(w->size(), startSize);
        const QImage start = grabShown(w, "player-start.png");
        EXPECT_EQ(start.size(), startSize);
        // Kept to compare the control's place before and after maximising.
        const QRect sd = w->GetDlgItem(178)->geometry();
        // An ordinary top-level window to the desktop, which window managers maximise and snap.
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(w->winId()), "_NET_WM_WINDOW_TYPE"});
        EXPECT_TRUE(xprop.waitForFinished(60000));
        const QString type = QString::fromUtf8(xprop.readAll());
        EXPECT_TRUE(type.contains("_NET_WM_WINDOW_TYPE_NORMAL")) << type.toStdString();
        EXPECT_FALSE(type.contains("DIALOG")) << type.toStdString();

        w->showMaximized();
        QElapsedTimer grown;
        grown.start();
        // Waits up to three seconds for the window manager to grow the window.
        while (w->width() <= startSize.width() && grown.elapsed() < 3000)
            QTest::qWait(50);
        // A bare X server has no window manager to carry out the request; do its part.
        if (w->width() <= startSize.width())
            w->setGeometry(w->screen()->availableGeometry());
        QTest::qWait(300);
        grabShown(w, "player-maximised.png");
        const QSize client = w->GetClientWidget()->size();
        EXPECT_GT(client.width(), startSize.width());
        // The card buttons keep their distance to the bottom-right corner.
        const QRect sdNow = w->GetDlgItem(178)->geometry();
        // The first client width is startSize minus both side borders, so this is the control's
        // distance to the right edge, before and after.
        EXPECT_EQ(client.width() - sdNow.left(), startSize.width() - 2 * kFrameBorder - sd.left());
        checked = true;
        w->close();
    });

    // Returns only after the window has closed, and returns FALSE, as a program that ran its
    // window and is done.
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_TRUE(checked);
    EXPECT_EQ(shownMainWindow(), nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
    // The application counts its ExitInstance calls. One shows that it was not also run during
    // shutdown.
    EXPECT_EQ(app.exitInstanceCount(), 1);
}
