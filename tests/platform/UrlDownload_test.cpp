#include "platform/UrlDownload.h"

#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxy>

namespace {

using kcvtest::HttpTestResponse;

struct Note {
    DWORD progress, progressMax, code;
    QString text;
};

class RecordingCallback : public IDownloadCallback {
public:
    HRESULT OnProgress(DWORD progress, DWORD progressMax, DWORD code, const QString& text) override
    {
        onCallerThread = onCallerThread && QThread::currentThread() == caller;
        notes.append({progress, progressMax, code, text});
        return S_OK;
    }
    void OnContentLength(DWORD length) override
    {
        onCallerThread = onCallerThread && QThread::currentThread() == caller;
        notes.append({length, 0, 1000, "length"});
    }
    QList<DWORD> codes() const
    {
        QList<DWORD> out;
        for (const Note& n : notes)
            if (out.isEmpty() || out.last() != n.code)
                out.append(n.code);
        return out;
    }

    QThread* caller = QThread::currentThread();
    bool onCallerThread = true;
    QList<Note> notes;
};

class UrlDownloadTest : public testing::Test {
protected:
    void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    UrlDownloadRequest request(const QByteArray& path, bool probe = false, int timeoutMs = 5000)
    {
        return {QString::fromLatin1(server.baseUrl() + path), dir.file("out.bin"), probe, timeoutMs};
    }

    kcvtest::HttpTestServer server;
    kcvtest::TempDir dir;
};

TEST_F(UrlDownloadTest, DeliversTheFileAndNotificationsOnTheCallerThreadInOrder)
{
    const QByteArray body(300000, 'k');
    server.setBody("/f.bin", body);
    RecordingCallback cb;
    // The caller's event loop keeps running while it waits.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    ASSERT_EQ(DownloadToFileWithMessagePump(request("/f.bin", true), &cb), S_OK);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), body);
    EXPECT_TRUE(cb.onCallerThread);
    EXPECT_EQ(cb.codes(), (QList<DWORD>{1, 2, 11, 1000, 13, 4, 5, 6}));
    EXPECT_EQ(cb.notes[3].progress, DWORD(body.size()));
    EXPECT_EQ(cb.notes.last().progress, DWORD(body.size()));
    // Probe first, with its own agent, then the download itself.
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].header("User-Agent"), "HTTP Download");
    EXPECT_NE(log[1].header("User-Agent"), "HTTP Download");
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"});
}

TEST_F(UrlDownloadTest, ProbeGivesNoLengthUnlessTheAnswerIs200WithContentLength)
{
    HttpTestResponse noLength = HttpTestResponse::ok("abc");
    noLength.sendContentLength = false;
    server.setResponse("/nolen", noLength);
    RecordingCallback cb;
    ASSERT_EQ(DownloadToFileWithMessagePump(request("/nolen", true), &cb), S_OK);
    EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), "abc");
    ASSERT_EQ(cb.notes[3].code, DWORD(1000));
    EXPECT_EQ(cb.notes[3].progress, DWORD(0));

    RecordingCallback missing;
    EXPECT_LT(DownloadToFileWithMessagePump(request("/missing", true), &missing), 0);
    ASSERT_EQ(missing.notes[3].code, DWORD(1000));
    EXPECT_EQ(missing.notes[3].progress, DWORD(0));
}

TEST_F(UrlDownloadTest, EveryFailureLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    HttpTestResponse notFound = HttpTestResponse::ok("<html>error page</html>");
    notFound.status = 404;
    HttpTestResponse serverError = notFound;
    serverError.status = 500;
    HttpTestResponse cut = HttpTestResponse::ok(QByteArray(100000, 'c'));
    cut.cutAfter = 40000;
    HttpTestResponse stall = HttpTestResponse::ok(QByteArray(100000, 's'));
    stall.stallAfter = 1000;
    HttpTestResponse silent;
    silent.stallBeforeHeaders = true;
    HttpTestResponse noContent;
    noContent.status = 304;
    server.setResponse("/404", notFound);
    server.setResponse("/500", serverError);
    server.setResponse("/cut", cut);
    server.setResponse("/stall", stall);
    server.setResponse("/silent", silent);
    server.setResponse("/304", noContent);

    // Only the stalls get a short time-out, so that a slow machine cannot turn the others into one.
    struct Case {
        const char* path;
        int timeoutMs;
        HRESULT expected;
    } cases[] = {
        {"/404", 10000, INET_E_RESOURCE_NOT_FOUND},  {"/500", 10000, INET_E_DOWNLOAD_FAILURE},
        {"/cut", 10000, INET_E_DOWNLOAD_FAILURE},    {"/stall", 400, INET_E_CONNECTION_TIMEOUT},
        {"/silent", 400, INET_E_CONNECTION_TIMEOUT}, {"/304", 10000, INET_E_DOWNLOAD_FAILURE},
    };
    for (const Case& c : cases) {
        dir.write("out.bin", "old");
        // Each failure is told apart from a time-out by its code.
        EXPECT_EQ(DownloadToFileWithMessagePump(request(c.path, false, c.timeoutMs), nullptr), c.expected)
            << c.path;
        EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), "old") << c.path;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"}) << c.path;
    }

    // Nobody listening, an unusable URL, a folder that cannot take the file.
    const quint16 closedPort = [] {
        kcvtest::HttpTestServer gone;
        return gone.port();
    }();
    UrlDownloadRequest refused{QString("http://127.0.0.1:%1/f").arg(closedPort), dir.file("r.bin"), false,
                               2000};
    EXPECT_EQ(DownloadToFileWithMessagePump(refused, nullptr), INET_E_CANNOT_CONNECT);
    UrlDownloadRequest invalid{"file:///etc/passwd", dir.file("r.bin"), false, 2000};
    EXPECT_EQ(DownloadToFileWithMessagePump(invalid, nullptr), INET_E_INVALID_URL);
    server.setBody("/ok", "x");
    UrlDownloadRequest noFolder = request("/ok");
    noFolder.localPath = dir.file("no/such/folder/f.bin");
    EXPECT_LT(DownloadToFileWithMessagePump(noFolder, nullptr), 0);
    EXPECT_FALSE(QFile::exists(dir.file("r.bin")));
}

TEST_F(UrlDownloadTest, FollowsARedirectAndTellsSo)
{
    HttpTestResponse moved;
    moved.redirectTo = server.baseUrl() + "/new%20name.bin";
    server.setResponse("/old", moved);
    server.setBody("/new%20name.bin", "moved body");
    RecordingCallback cb;
    ASSERT_EQ(DownloadToFileWithMessagePump(request("/old"), &cb), S_OK);
    EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), "moved body");
    EXPECT_TRUE(cb.codes().contains(BINDSTATUS_REDIRECTING));
    EXPECT_EQ(server.requestCount("/new%20name.bin"), 1);
}

TEST_F(UrlDownloadTest, StatusTextsCarryNoUserInfo)
{
    server.setBody("/f", "x");
    QString url = QString::fromLatin1(server.baseUrl() + "/f");
    url.replace("http://", "http://secretuser@");
    RecordingCallback cb;
    ASSERT_EQ(DownloadToFileWithMessagePump({url, dir.file("out.bin"), true, 5000}, &cb), S_OK);
    for (const Note& n : cb.notes)
        EXPECT_FALSE(n.text.contains("secretuser")) << n.code;
    EXPECT_FALSE(urlForTrace(url).contains("secretuser"));
}

TEST(WaitForThreadWithMessagePump, RefusesAThreadThatNeverRuns)
{
    QThread idle;
    EXPECT_FALSE(WaitForThreadWithMessagePump(&idle));
    EXPECT_FALSE(WaitForThreadWithMessagePump(nullptr));
}

}  // namespace
