#include "updater/ui/KCVUpdaterDlg.h"

#include "common/ProgramState.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/ui/UiHooks.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"
#include "support/HttpTestServer.h"
#include "support/QStringPrinter.h"
#include "support/RunModal.h"
#include "support/ScreenGrab.h"
#include "support/TempDir.h"
#include "support/VersionListText.h"
#include "updater/CommandLine.h"
#include "updater/FakePlayer.h"
#include "updater/ServerDownload.h"
#include "updater/ui/UpdaterButton.h"
#include "updater/ui/UpdaterMessageBox.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QTextLayout>
#include <QtNetwork/QNetworkProxy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <ctime>
#include <functional>

namespace {

using kcvtest::HttpTestResponse;

// Real boxes for the length of a test: the strict handler of the test main would answer them unseen.
class RealMessageBoxes {
public:
    RealMessageBoxes() : previous_(uiHookHandler()) { setUiHookHandler(nullptr); }
    ~RealMessageBoxes() { setUiHookHandler(previous_); }

private:
    UiHookHandler* previous_;
};

// WindowEnter and WindowEscape: the key goes to the update window, as when the box did not take the keys.
enum class Answer { Click, Escape, Enter, Space, WindowEnter, WindowEscape };

// Plays the user: watches for the window's box, notes what it shows and answers it.
class BoxUser {
public:
    BoxUser(CKCVUpdaterDlg& dlg, QList<Answer> answers) : dlg_(dlg), answers_(std::move(answers))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(10);
    }

    QStringList texts;
    // Boxes that were still alive when a later one appeared, or more than one box at a time.
    int overlaps = 0;
    // Run once while each box is open, before it is answered.
    std::function<void(UpdaterMessageBox*)> whileOpen;

private:
    void look()
    {
        UpdaterMessageBox* box = dlg_.m_pMessageBox;
        if (!box || box == current_ || !box->isVisible())
            return;
        if (!previous_.isNull() || dlg_.findChildren<UpdaterMessageBox*>().size() != 1)
            ++overlaps;
        current_ = box;
        texts << box->m_strText;
        if (whileOpen)
            whileOpen(box);
        const Answer answer = answers_.isEmpty() ? Answer::Click : answers_.takeFirst();
        previous_ = box;
        switch (answer) {
            case Answer::Click:
                QTest::mouseClick(box->m_btnRight, Qt::LeftButton);
                break;
            case Answer::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Answer::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Answer::Space:
                QTest::keyClick(box, Qt::Key_Space);
                break;
            case Answer::WindowEnter:
                QTest::keyClick(&dlg_, Qt::Key_Return);
                break;
            case Answer::WindowEscape:
                QTest::keyClick(&dlg_, Qt::Key_Escape);
                break;
        }
    }

    CKCVUpdaterDlg& dlg_;
    QList<Answer> answers_;
    QTimer poll_;
    QPointer<UpdaterMessageBox> current_;
    QPointer<UpdaterMessageBox> previous_;
};

// Notes what the core hands the window, and what the window shows then.
class RecordingDlg : public CKCVUpdaterDlg {
public:
    void SetProgressPos(int percent) override
    {
        CKCVUpdaterDlg::SetProgressPos(percent);
        positions << m_progress->GetPos();
    }
    void RepaintStatus() override
    {
        CKCVUpdaterDlg::RepaintStatus();
        statuses << m_strStatus;
    }
    void SetCounterText(const QString& text) override
    {
        CKCVUpdaterDlg::SetCounterText(text);
        counters << m_strCounter;
    }
    void SetDescription(const QString& text) override
    {
        CKCVUpdaterDlg::SetDescription(text);
        shownDescriptions << m_editDescription->GetWindowText();
    }

    QList<int> positions;
    QStringList statuses;
    QStringList counters;
    QStringList shownDescriptions;
};

class UpdaterWindow : public testing::Test {
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        g_CountryCode = 1;
    }

    void point(CKCVUpdaterDlg& dlg)
    {
        dlg.m_core.m_strBaseUrl = QString::fromLatin1(server.baseUrl()) + "/VozirOrivava_en/";
        dlg.m_core.m_strExeFolder = exeDir.path();
        dlg.m_core.m_nTimeoutMs = 3000;
        dlg.m_core.m_nStopWaitMs = 3000;
    }

    kcvtest::HttpTestServer server;
    kcvtest::TempDir exeDir;
    kcvtest::TempDir cardDir;
    RealMessageBoxes realBoxes;
};

class UpdaterWindowCountry : public UpdaterWindow, public testing::WithParamInterface<int> {};

// A check that finds nothing newer in the list waits 200 ms, says so in the UI language and then
// closes the window by itself.
TEST_P(UpdaterWindowCountry, NothingToInstallShowsTheMessageThenCloses)
{
    g_CountryCode = GetParam();
    setUiLanguage(GetParam() == 82 ? UiLanguage::Korean : UiLanguage::English);
    // The list is there; its player is the one already installed.
    kcvtest::serveVersionList(server, "/VozirOrivava_en/",
                              {{"Viewer", "Player_", "", "1.4.2", "player", ""}});
    SplitCommandLineFields("Viewer/1.4.2///" + cardDir.path() + "/");
    CKCVUpdaterDlg dlg;
    point(dlg);
    BoxUser user(dlg, {Answer::Click});
    bool windowShownWithBox = false;
    user.whileOpen = [&](UpdaterMessageBox*) { windowShownWithBox = dlg.isVisible(); };

    QElapsedTimer clock;
    clock.start();
    kcvtest::runModal(dlg);

    EXPECT_GE(clock.elapsed(), qint64(kUpdaterTimerDelayMs));
    EXPECT_EQ(user.texts, QStringList{NoUpdateMessage(S_OK, true)});
    EXPECT_TRUE(windowShownWithBox);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_pMessageBox, nullptr);
    EXPECT_TRUE(dlg.findChildren<UpdaterMessageBox*>().isEmpty());
    EXPECT_EQ(server.requestCount("/VozirOrivava_en/VozirOrivava.txt"), 1);
    EXPECT_TRUE(QDir(exeDir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Countries, UpdaterWindowCountry, testing::Values(1, 82));

// The texts follow the UI language, whatever the country: a check that read the list says nothing is
// newer, one that could not read it that it failed; the box's button speaks the same language.
TEST(UpdaterWindowTexts, NoUpdateTextsInEachUiLanguage)
{
    const struct {
        UiLanguage language;
        const char *failed, *nothingNewer, *ok;
    } cases[] = {
        {UiLanguage::English, "The firmware update has been failed. Try again later.",
         "There is no newer version to install.", "OK"},
        {UiLanguage::Korean, "업데이트를 실패하였습니다. 나중에 다시 시도해주세요.",
         "설치할 새 버전이 없습니다.", "확인"},
        {UiLanguage::Japanese, "アップデートに失敗しました。しばらくしてから再度お試しください。",
         "インストールする新しいバージョンはありません。", "OK"},
    };
    for (int country : {1, 44, 82}) {
        g_CountryCode = country;
        for (const auto& c : cases) {
            setUiLanguage(c.language);
            EXPECT_EQ(NoUpdateMessage(), QString::fromUtf8(c.failed));
            EXPECT_EQ(NoUpdateMessage(S_OK, true), QString::fromUtf8(c.nothingNewer));
            // A cancel is no failure to report.
            EXPECT_EQ(NoUpdateMessage(E_ABORT), NoUpdateMessage());
            EXPECT_EQ(UpdaterButtonCaption(1024, MBT_OK), QString::fromUtf8(c.ok));
        }
    }
}

// The box that says nothing is newer, in each UI language on its country's face: its lines break where
// the Unicode line-breaking rules allow, so no line begins with a closing mark ("。" below the rest of
// the Japanese sentence), and every line stays inside the box. Pictures of the boxes are kept.
TEST(UpdaterWindowTexts, NothingNewerBoxBreaksItsLinesByTheRules)
{
    if (qEnvironmentVariableIsEmpty("KCV_GRAB_DIR"))
        qputenv("KCV_GRAB_DIR", KCV_BIN_DIR "/../grabs");
    const QString mayNotBegin = QString::fromUtf8("\u3002\u3001\u300D\uFF09\uFF01\uFF1F)!?.,");
    const struct {
        const char* name;
        UiLanguage language;
        int country;
    } cases[] = {
        {"en", UiLanguage::English, 1}, {"ko", UiLanguage::Korean, 82}, {"ja", UiLanguage::Japanese, 81}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_CountryCode = c.country;
        setUiLanguage(c.language);
        SetUiFace(c.country);
        UpdaterMessageBox box;
        box.SetMessage(MBT_OK, NoUpdateMessage(S_OK, true));
        QList<DrawnText> drawn;
        const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) {
            if (t.flags & Qt::TextWordWrap)
                drawn << t;
        });
        box.show();
        const QImage picture = box.grab().toImage();
        SetDrawnTextObserver(before);
        kcvtest::keepPicture(
            picture,
            QString("textfit/%1-x%2-updater-nothing-newer.png").arg(c.name).arg(qApp->devicePixelRatio()));
        box.close();
        ASSERT_FALSE(drawn.isEmpty());
        const DrawnText& t = drawn.last();
        QTextLayout layout(t.text, t.font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(t.box.width());
            EXPECT_LE(line.naturalTextWidth(), t.box.width() + 0.5);
            lines << t.text.mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).trimmed();
        }
        layout.endLayout();
        for (const QString& line : lines)
            EXPECT_FALSE(line.isEmpty() || mayNotBegin.contains(line.front()))
                << lines.join('|').toStdString();
    }
    setUiLanguage(UiLanguage::English);
    g_CountryCode = 1;
}

// The version list cannot be had: the box names what the check met, in the country's language.
TEST_P(UpdaterWindowCountry, AFailedCheckNamesItsCause)
{
    g_CountryCode = GetParam();
    const bool korean = GetParam() == 82;
    setUiLanguage(korean ? UiLanguage::Korean : UiLanguage::English);
    const QString list = korean ? "/VozirOrivava/VozirOrivava.txt" : "/VozirOrivava_en/VozirOrivava.txt";
    HttpTestResponse silent = HttpTestResponse::ok("x");
    silent.stallBeforeHeaders = true;
    const struct {
        const char* name;
        QString address;  // empty: the test server
        std::function<void()> serve;
        const char* en;
        const char* ko;
    } cases[] = {
        {"refused", "http://127.0.0.1:1", [] {},
         "The update check has failed. The update server could not be reached (connection refused or unknown "
         "server).\nTry again later.",
         "업데이트 확인을 실패하였습니다. 업데이트 서버에 연결할 수 없습니다(연결 거부 또는 알 수 없는 "
         "서버).\n"
         "나중에 다시 시도해주세요."},
        {"not found", "", [] {},
         "The update check has failed. The file was not found on the update server.\nTry again later.",
         "업데이트 확인을 실패하였습니다. 업데이트 서버에 파일이 없습니다.\n나중에 다시 시도해주세요."},
        {"timed out", "", [&] { server.setResponse(list.toLatin1(), silent); },
         "The update check has failed. The update server did not answer in time.\nTry again later.",
         "업데이트 확인을 실패하였습니다. 업데이트 서버가 제시간에 응답하지 않았습니다.\n나중에 다시 "
         "시도해주세요."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitCommandLineFields("//KCV-510HD/2.0/" + cardDir.path() + "/");
        c.serve();
        CKCVUpdaterDlg dlg;
        point(dlg);
        dlg.m_core.m_nTimeoutMs = 300;
        const QString base = c.address.isEmpty() ? QString::fromLatin1(server.baseUrl()) : c.address;
        dlg.m_core.m_strBaseUrl = base + (korean ? "/VozirOrivava/" : "/VozirOrivava_en/");
        BoxUser user(dlg, {Answer::Enter});
        kcvtest::runModal(dlg);
        EXPECT_EQ(user.texts, QStringList{QString::fromUtf8(korean ? c.ko : c.en)});
        EXPECT_FALSE(dlg.isVisible());
    }
}

enum class Leave { Escape, CloseBox, WindowClose };

// The user leaves by Esc, the caption's close box or the window manager's close, while the list comes
// or while a firmware file comes: the window closes, nothing more is asked of the server or said,
// nothing reaches the card and nothing downloaded stays. Enter leaves nothing.
TEST_F(UpdaterWindow, TheUserLeavesAtAnyTime)
{
    const QByteArray firmware = "firmware " + QByteArray(100000, 'f');
    const QByteArray listPath = "/VozirOrivava_en/VozirOrivava.txt";
    const QByteArray fwPath = "/VozirOrivava_en/fw510.bin";
    const QByteArray secondPath = "/VozirOrivava_en/fw510b.bin";
    // Requests for the body, not the size probe the status display makes first.
    const auto transfers = [&](const QByteArray& path) {
        int n = 0;
        for (const kcvtest::HttpTestRequest& r : server.requests())
            n += r.rawPath == path && r.header("User-Agent") != "HTTP Download";
        return n;
    };
    for (const bool duringList : {true, false}) {
        for (const Leave leave : {Leave::Escape, Leave::CloseBox, Leave::WindowClose}) {
            SCOPED_TRACE(testing::Message() << (duringList ? "list " : "firmware ") << int(leave));
            kcvtest::serveVersionList(server, "/VozirOrivava_en/",
                                      {{"KCV-510HD", "fw510.bin", "", "2.1", firmware, ""},
                                       {"KCV-510HD", "fw510b.bin", "", "2.2", firmware, ""}});
            // The list one byte every 20 ms, or the file one byte a millisecond: seconds, or minutes.
            HttpTestResponse slow = HttpTestResponse::ok(
                duringList ? kcvtest::versionListText({{"KCV-510HD", "fw510.bin", "", "2.1", firmware, ""}})
                           : firmware);
            slow.trickleMs = duringList ? 20 : 1;
            server.setResponse(duringList ? listPath : fwPath, slow);
            server.clearRequests();
            const QByteArray slowPath = duringList ? listPath : fwPath;
            SplitCommandLineFields("//KCV-510HD/2.0/" + cardDir.path() + "/");
            kcvtest::TempDir tempRoot;
            {
                CKCVUpdaterDlg dlg;
                point(dlg);
                dlg.m_core.m_nTimeoutMs = 60000;
                dlg.m_core.m_strTempRoot = tempRoot.path();
                BoxUser user(dlg, {});
                bool enterLeftItOpen = false;
                QTimer userHand;
                QObject::connect(&userHand, &QTimer::timeout, [&] {
                    if (transfers(slowPath) == 0 || !dlg.isVisible())
                        return;
                    userHand.stop();
                    QTest::keyClick(&dlg, Qt::Key_Return);
                    QCoreApplication::processEvents();
                    enterLeftItOpen = dlg.isVisible() && !dlg.m_core.IsCancelled();
                    switch (leave) {
                        case Leave::Escape:
                            QTest::keyClick(&dlg, Qt::Key_Escape);
                            break;
                        case Leave::CloseBox:
                            // The box sits at the caption's right end.
                            QTest::mouseClick(&dlg, Qt::LeftButton, {}, QPoint(dlg.width() - 25, 20));
                            break;
                        case Leave::WindowClose:
                            dlg.close();
                            break;
                    }
                });
                userHand.start(10);
                kcvtest::runModal(dlg);

                EXPECT_TRUE(enterLeftItOpen);
                EXPECT_FALSE(dlg.isVisible());
                EXPECT_TRUE(dlg.m_core.IsCancelled());
                EXPECT_EQ(g_DownloadResult, E_ABORT);
                EXPECT_EQ(user.texts, QStringList());
            }
            EXPECT_EQ(transfers(slowPath), 1);
            EXPECT_EQ(server.requestCount(secondPath), 0);
            if (duringList) {
                EXPECT_EQ(server.requestCount(fwPath), 0);
            }
            EXPECT_TRUE(QDir(cardDir.path()).isEmpty());
            EXPECT_TRUE(QDir(exeDir.path()).isEmpty());
            EXPECT_TRUE(QDir(tempRoot.path()).isEmpty());
        }
    }
}

// The window shows before it asks the server for anything, and four description texts that trickle
// in share one time-out: the first uses it up, the others are not asked for, and the installation goes
// on with their items.
TEST_F(UpdaterWindow, ShowsFirstAndTheDescriptionsShareOneTimeOut)
{
    QList<kcvtest::VersionListItem> items;
    QList<QByteArray> infoPaths;
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i);
        items.append({"KCV-5300HD", "part" + n + ".bin", "notes" + n + ".txt", "2." + n,
                      "firmware part " + n.toUtf8(), "notes of part " + n.toUtf8()});
        infoPaths.append("/VozirOrivava_en/notes" + n.toUtf8() + ".txt");
    }
    kcvtest::serveVersionList(server, "/VozirOrivava_en/", items);
    for (const QByteArray& path : infoPaths) {
        HttpTestResponse trickle = HttpTestResponse::ok(QByteArray(5000, 'n'));
        trickle.trickleMs = 20;  // 100 seconds for each text
        server.setResponse(path, trickle);
    }
    SplitCommandLineFields("//KCV-5300HD/1.0/" + cardDir.path() + "/");

    class ShowRecordingDlg : public RecordingDlg {
    public:
        std::function<void()> onShow;

    protected:
        void showEvent(QShowEvent* e) override
        {
            RecordingDlg::showEvent(e);
            if (onShow)
                onShow();
        }
    };
    ShowRecordingDlg dlg;
    point(dlg);
    dlg.m_core.m_nTimeoutMs = 1500;
    int requestsAtShow = -1;
    dlg.onShow = [&] { requestsAtShow = int(server.requests().size()); };
    BoxUser user(dlg, {});
    kcvtest::runModal(dlg);

    EXPECT_EQ(requestsAtShow, 0);
    int asked = 0;
    for (const QByteArray& path : infoPaths)
        asked += server.requestCount(path);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(dlg.shownDescriptions.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dlg.shownDescriptions[i].endsWith("SHA-1 : " + kcvtest::sha1Upper(items[i].body) +
                                                      "\r\n\r\n\r\n"))
            << dlg.shownDescriptions[i].toStdString();
    EXPECT_EQ(user.texts.size(), 1);
    for (const auto& item : items)
        EXPECT_EQ(kcvtest::readAll(cardDir.file(item.file)), item.body);
}

// Boxes come one at a time, whichever way each is answered; the caller waits until its box is gone.
TEST_F(UpdaterWindow, BoxesComeOneAfterAnotherWithTheirOneButton)
{
    for (int country : {1, 82}) {
        g_CountryCode = country;
        setUiLanguage(country == 82 ? UiLanguage::Korean : UiLanguage::English);
        CKCVUpdaterDlg dlg;
        BoxUser user(dlg, {Answer::Click, Answer::Escape, Answer::Enter, Answer::Space});
        QStringList captions;
        int buttonsShown = -1;
        user.whileOpen = [&](UpdaterMessageBox* box) {
            captions << static_cast<UpdaterButton*>(box->m_btnRight)->caption();
            buttonsShown = int(box->m_btnLeft->isVisible()) + int(box->m_btnMiddle->isVisible()) +
                           int(box->m_btnRight->isVisible());
            EXPECT_EQ(box->m_btnRight->GetDlgCtrlID(), kUpdaterOkButtonId);
        };
        const QStringList texts = {"one", "two", "three", "four"};
        for (const QString& text : texts) {
            dlg.ShowMessage(text);
            EXPECT_EQ(dlg.m_pMessageBox, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(dlg.findChildren<UpdaterMessageBox*>().isEmpty()) << text.toStdString();
        }
        EXPECT_EQ(user.texts, texts);
        EXPECT_EQ(user.overlaps, 0);
        EXPECT_EQ(captions, QStringList(4, country == 82 ? QString::fromUtf8("확인") : QString("OK")));
        EXPECT_EQ(buttonsShown, 1);
    }
}

// Return and Esc answer the box also when the update window kept the keys; the run goes on, and the
// next box comes.
TEST_F(UpdaterWindow, ReturnAndEscAnswerTheBoxWhereverTheKeysGo)
{
    CKCVUpdaterDlg dlg;
    dlg.show();
    // Only the keys are under test: the start-up check (pointed at no server) must not add its box.
    dlg.KillTimer(TIMER_CHECK);
    dlg.KillTimer(TIMER_NO_UPDATE);
    dlg.KillTimer(TIMER_INSTALL);
    BoxUser user(dlg, {Answer::WindowEnter, Answer::WindowEscape, Answer::Enter, Answer::Escape});
    const QStringList texts = {"one", "two", "three", "four"};
    for (const QString& text : texts)
        dlg.ShowMessage(text);
    EXPECT_EQ(user.texts, texts);
    EXPECT_FALSE(dlg.m_core.IsCancelled());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_pMessageBox, nullptr);
}

// While the box waits for the user the caller sleeps in the event loop; it does not poll the queue.
TEST_F(UpdaterWindow, WaitingForTheUserDoesNotSpin)
{
    CKCVUpdaterDlg dlg;
    constexpr int kWaitMs = 800;
    bool answered = false;
    // The clock starts before the timer, so the wait it measures is never shorter than the timer's.
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(kWaitMs, [&] {
        if (dlg.m_pMessageBox) {
            answered = true;
            QTest::mouseClick(dlg.m_pMessageBox->m_btnRight, Qt::LeftButton);
        }
    });
    const auto threadCpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const qint64 cpuBefore = threadCpuMs();
    dlg.ShowMessage("wait");
    const qint64 waited = wall.elapsed();
    // It returned on the user's answer, and waited for it without keeping the processor busy.
    EXPECT_TRUE(answered);
    EXPECT_LT(threadCpuMs() - cpuBefore, waited / 2);
    EXPECT_EQ(dlg.m_pMessageBox, nullptr);
}

TEST(UpdaterButtonCaption, OnlyTheOkButtonInModeZeroHasACaption)
{
    // The caption speaks the language of the program's messages.
    setUiLanguage(UiLanguage::English);
    EXPECT_EQ(UpdaterButtonCaption(1024, MBT_OK), "OK");
    setUiLanguage(UiLanguage::Korean);
    EXPECT_EQ(UpdaterButtonCaption(1024, MBT_OK), QString::fromUtf8("확인"));
    EXPECT_EQ(UpdaterButtonCaption(1023, MBT_OK), "");
    EXPECT_EQ(UpdaterButtonCaption(1022, MBT_OK), "");
    EXPECT_EQ(UpdaterButtonCaption(1024, MBT_YESNO), "");

    // The caption is drawn in the accent colour on the face.
    UpdaterButton button(nullptr, 1024);
    button.resize(102, 24);
    button.m_nCaptionMode = MBT_OK;
    const QImage withCaption = button.RenderWithCaption();
    button.m_nCaptionMode = MBT_YESNO;
    EXPECT_NE(button.RenderWithCaption(), withCaption);
}

// The description box is refilled only when the description changes, so the reader's place in a long
// description survives.
TEST_F(UpdaterWindow, DescriptionRefilledOnlyWhenItChanges)
{
    CKCVUpdaterDlg dlg;
    dlg.show();
    // Only the description is under test: the start-up check's closing message must not come in
    // between, however slow the machine is today.
    dlg.KillTimer(TIMER_CHECK);
    dlg.KillTimer(TIMER_NO_UPDATE);
    dlg.KillTimer(TIMER_INSTALL);
    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += QString("line %1 of the notes\r\n").arg(i);
    dlg.SetDescription(longText);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.m_editDescription->GetWindowText(), longText + "\r\n");
    QScrollBar* bar = dlg.m_editDescription->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    dlg.SetDescription(longText);
    dlg.SetDescription(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(dlg.m_editDescription->GetWindowText(), longText + "\r\n");

    dlg.SetDescription("short");
    EXPECT_EQ(dlg.m_editDescription->GetWindowText(), "short\r\n");
    dlg.CloseWindow();
}

// The labels sit at the top and the bottom of the text area and the box fills the room between them,
// whatever the texts.
TEST_F(UpdaterWindow, DescriptionBoxSitsBetweenTheLabels)
{
    CKCVUpdaterDlg dlg;
    const QRect bar = dlg.m_progress->geometry();
    EXPECT_EQ(dlg.m_rectText.left, bar.left());
    EXPECT_EQ(dlg.m_rectText.right, bar.left() + bar.width());
    EXPECT_EQ(dlg.m_rectText.top, 10);
    EXPECT_EQ(dlg.m_rectText.bottom, bar.top() - 10);
    for (const QString& counter : {QString(), QString("(1 / 2)")}) {
        dlg.SetCounterText(counter);
        dlg.m_core.m_strStatus = "Downloading 10 %";
        dlg.RepaintStatus();
        const QRect box = dlg.m_editDescription->geometry();
        EXPECT_EQ(box.left(), dlg.m_rectText.left);
        EXPECT_EQ(box.width(), dlg.m_rectText.right - dlg.m_rectText.left);
        EXPECT_EQ(box.top(), dlg.m_rectCounter.bottom + 5);
        EXPECT_EQ(box.top() + box.height(), dlg.m_rectStatus.top - 5);
        EXPECT_GT(box.height(), 0);
    }
}

struct AppendCase {
    QString before;
    int limit;
    QString text;
    int count;
    QString after;
};

TEST(TxtEdit, AppendLineMakesRoomAtTheFrontAtTheLimit)
{
    const AppendCase cases[] = {
        {"", CTxtEdit::kDefaultLimitText, "hello world", 5, "hello\r\n"},
        {"abc\r\n", 10, "xyz", 3, "abc\r\nxyz\r\n"},      // 5 + 3 within the limit
        {"abcdef\r\n", 10, "xy", 2, "abcdef\r\nxy\r\n"},  // exactly at the limit: nothing removed
        {"abcdef\r\n", 10, "xyz", 3, "def\r\nxyz\r\n"},   // past it: the first 3 characters go
        {"ab", 4, "123456", 6, "123456\r\n"},             // more than the whole text
    };
    for (const AppendCase& c : cases) {
        CTxtEdit edit;
        edit.SetLimitText(c.limit);
        edit.SetWindowText(c.before);
        edit.AppendLine(c.text, c.count);
        EXPECT_EQ(edit.GetWindowText(), c.after) << c.before.toStdString() << " + " << c.text.toStdString();
    }
}

const QByteArray kNewPlayerTail = "\nversion 2 of the stand-in\n";

// A player and a firmware update through the window: the counter, the description of each item, the
// status line and the bar as the core reports them, one message at the end, and the window closes.
TEST_F(UpdaterWindow, InstallRunShowsEachItemAndClosesItself)
{
    kcvtest::FakePlayerMarkers markers;
    const QString playerPath = kcvtest::writeFakePlayer(exeDir.file("Player"));
    const QByteArray newPlayer = kcvtest::fakePlayerBytes() + kNewPlayerTail;
    const QByteArray firmware = "firmware " + QByteArray(200000, 'f');
    kcvtest::serveVersionList(server, "/VozirOrivava_en/",
                              {{"Viewer", "Player_", "viewer.txt", "1.5", newPlayer, "Faster start"},
                               {"KCV-510HD", "fw510.bin", "fw.txt", "2.1", firmware, "Better night video"}});
    const QString cardRoot = cardDir.path() + "/";
    SplitCommandLineFields("Viewer/1.4/KCV-510HD/2.0/" + cardRoot);
    const QList<qint64> before = markers.startedPids();

    RecordingDlg dlg;
    point(dlg);
    BoxUser user(dlg, {});
    kcvtest::runModal(dlg);

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.counters, (QStringList{"(1 / 2)", "(2 / 2)"}));
    ASSERT_EQ(dlg.shownDescriptions.size(), 2);
    EXPECT_TRUE(dlg.shownDescriptions[0].startsWith("Model : Viewer\r\n"));
    EXPECT_TRUE(dlg.shownDescriptions[0].endsWith("Faster start\r\n"));
    EXPECT_TRUE(dlg.shownDescriptions[1].startsWith("Model : KCV-510HD\r\n"));
    EXPECT_FALSE(dlg.statuses.isEmpty());
    // After the firmware's check and copy, the line tells again that its download completed.
    EXPECT_TRUE(dlg.statuses.last().startsWith("Downloading: Complete downloading."))
        << dlg.statuses.last().toStdString();
    EXPECT_TRUE(dlg.statuses.contains("Checking the file (SHA-1)..."));
    EXPECT_TRUE(dlg.statuses.contains("Copying the file..."));
    ASSERT_FALSE(dlg.positions.isEmpty());
    EXPECT_EQ(dlg.positions.last(), 100);
    ASSERT_EQ(user.texts.size(), 1);
    EXPECT_TRUE(
        user.texts[0].startsWith("The PC player has been completed and the firmware file is stored in "
                                 "the SD card(" +
                                 cardRoot + ")"))
        << user.texts[0].toStdString();
    EXPECT_EQ(user.overlaps, 0);

    EXPECT_EQ(kcvtest::readAll(playerPath), newPlayer);
    EXPECT_TRUE(QFileInfo(playerPath).isExecutable());
    EXPECT_EQ(kcvtest::readAll(cardDir.file("fw510.bin")), firmware);
    EXPECT_NE(markers.waitForNewStart(before, 10000), 0);
}

}  // namespace
