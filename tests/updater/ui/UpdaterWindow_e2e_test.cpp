/*
 * Runs the updater window on a real display against two servers: a loopback test server whose
 * version list offers newer firmware for a card folder, and a refused port tried in three UI
 * languages. Each test clears the UI hook handler so real message boxes appear, and puts the old
 * handler back afterwards. A 20 ms timer polls the dialog's message box, records the text of the
 * first box it sees, waits for that box to show, grabs the screen and answers it. The window then
 * closes itself, which lets runModal return. The command-line fields are split before each dialog
 * is built.
 */
#include "updater/ui/KCVUpdaterDlg.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "platform/ui/UiHooks.h"
#include "support/HttpTestServer.h"
#include "support/RunModal.h"
#include "support/ScreenGrab.h"
#include "support/TempDir.h"
#include "support/VersionListText.h"
#include "updater/CommandLine.h"
#include "updater/ui/UpdaterMessageBox.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtNetwork/QNetworkProxy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

// A firmware update through the window on a real X server; the window with its closing message is
// kept as a picture for people when KCV_GRAB_DIR is set.
TEST(UpdaterWindowOnScreen, FirmwareRunWithItsMessage)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    UiHookHandler* previous = uiHookHandler();
    // The saved handler is put back once the modal run is over.
    setUiHookHandler(nullptr);

    kcvtest::HttpTestServer server;
    kcvtest::TempDir exeDir;
    kcvtest::TempDir cardDir;
    const QByteArray firmware = "firmware " + QByteArray(300000, 'f');
    QByteArray notes;
    for (int i = 1; i <= 30; ++i)
        notes += "Change " + QByteArray::number(i) + ": better night video\r\n";
    kcvtest::serveVersionList(server, "/VozirOrivava_en/",
                              {{"KCV-510HD", "fw510.bin", "fw.txt", "2.1", firmware, notes}});
    g_CountryCode = 1;
    // Empty player fields and model KCV-510HD at 2.0; the list offers 2.1, so only the firmware is
    // newer.
    SplitCommandLineFields("//KCV-510HD/2.0/" + cardDir.path() + "/");

    CKCVUpdaterDlg dlg;
    dlg.m_core.m_strBaseUrl = QString::fromLatin1(server.baseUrl()) + "/VozirOrivava_en/";
    dlg.m_core.m_strExeFolder = exeDir.path();
    dlg.m_core.m_nTimeoutMs = 5000;
    dlg.move(60, 60);

    QStringList texts;
    bool sawBoxOnScreen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        UpdaterMessageBox* box = dlg.m_pMessageBox;
        // Once one text is noted, later ticks return at once, so the box is grabbed and clicked
        // only once even while it stays visible.
        if (!box || !box->isVisible() || texts.size() == 1)
            return;
        texts << box->m_strText;
        sawBoxOnScreen = QTest::qWaitForWindowExposed(box);
        QTest::qWait(300);
        const QRect area = dlg.frameGeometry().united(box->frameGeometry());
        kcvtest::grabScreenArea(area, "updater-window.png");
        // Clicking the right button answers the box; the test then expects the window to have
        // closed itself.
        QTest::mouseClick(box->m_btnRight, Qt::LeftButton);
    });
    kcvtest::runModal(dlg, [&] { poll.start(20); });
    setUiHookHandler(previous);

    EXPECT_TRUE(sawBoxOnScreen);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("The firmware file is stored in the SD card(")) << texts[0].toStdString();
    EXPECT_FALSE(dlg.isVisible());
    // The bar reads 100 only if the download ran to its end before the closing message.
    EXPECT_EQ(dlg.m_progress->GetPos(), 100);
    EXPECT_EQ(kcvtest::readAll(cardDir.file("fw510.bin")), firmware);
}

// The update server refuses the connection: the box says so in the UI language, whatever the
// country, takes the keys on a real X server, and Return closes it, after which the window closes
// itself. The boxes are kept as pictures for people when KCV_GRAB_DIR is set.
TEST(UpdaterWindowOnScreen, RefusedServerIsNamedAndReturnClosesTheBox)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    UiHookHandler* previous = uiHookHandler();
    setUiHookHandler(nullptr);
    kcvtest::TempDir cardDir;
    const struct {
        int country;
        UiLanguage language;
        const char* name;
        QString cause;
    } cases[] = {
        {1, UiLanguage::English, "en", QString("connection refused")},
        {82, UiLanguage::Korean, "ko", QString::fromUtf8("연결 거부")},
        {82, UiLanguage::Japanese, "ja", QString::fromUtf8("接続拒否")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Country 82 is paired with both Korean and Japanese, so the text must follow the UI
        // language and not the country.
        g_CountryCode = c.country;
        setUiLanguage(c.language);
        SplitCommandLineFields("//KCV-510HD/2.0/" + cardDir.path() + "/");
        CKCVUpdaterDlg dlg;
        // Loopback port 1 is where the connection is expected to be refused, which the
        // time-out-free check reports as INET_E_CANNOT_CONNECT.
        dlg.m_core.m_strBaseUrl = "http://127.0.0.1:1/VozirOrivava_en/";
        dlg.move(60, 60);
        QString text;
        bool boxTookTheKeys = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            UpdaterMessageBox* box = dlg.m_pMessageBox;
            if (!box || !box->isVisible() || !text.isEmpty())
                return;
            text = box->m_strText;
            // Return is sent to whatever holds the keyboard, so it closes the box only if the box
            // became the active window.
            boxTookTheKeys = QTest::qWaitForWindowActive(box);
            QTest::qWait(300);
            kcvtest::grabScreenArea(dlg.frameGeometry().united(box->frameGeometry()),
                                    QString("updater-refused-%1.png").arg(c.name));
            // The key goes where the keyboard is, as the user's would.
            QWidget* focus =
                QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            // With neither a focus widget nor an active window, no key is sent and the modal run
            // depends on the box being answered some other way.
            if (focus)
                QTest::keyClick(focus, Qt::Key_Return);
        });
        kcvtest::runModal(dlg, [&] { poll.start(20); });

        EXPECT_TRUE(boxTookTheKeys);
        EXPECT_EQ(text, NoUpdateMessage(INET_E_CANNOT_CONNECT));
        EXPECT_TRUE(text.contains(c.cause)) << text.toStdString();
        EXPECT_FALSE(dlg.isVisible());
    }
    // The handler is put back once, after all three language cases.
    setUiHookHandler(previous);
}

}  // namespace
