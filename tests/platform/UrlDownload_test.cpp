/*
 * Exercises DownloadToFileWithMessagePump end to end against a local HTTP test server, writing
 * into a temporary folder. Each test sets responses on the server and builds a UrlDownloadRequest
 * through the fixture's request helper. It then runs the download and checks the returned HRESULT,
 * the target file and the files left in the folder, plus the callback notes or UrlDownloadStats
 * where given. RecordingCallback records every notification together with whether it arrived on
 * the calling thread, so order and thread are checked together.
 */
#include "platform/UrlDownload.h"

#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxy>

#include <string_view>

namespace {

using kcvtest::HttpTestResponse;

// One recorded notification. Content-length notes reuse it with the length in progress, 0 in
// progressMax and code 1000.
struct Note {
    DWORD progress, progressMax, code;
    QString text;
};

// Records each notification in arrival order and latches onCallerThread to false as soon as any
// call arrives on a thread other than the one that built it.
class RecordingCallback : public IDownloadCallback {
public:
    HRESULT OnProgress(DWORD progress, DWORD progressMax, DWORD code, const QString& text) override
    {
        // The && keeps a single off-thread call visible even if later calls come from the right
        // thread.
        onCallerThread = onCallerThread && QThread::currentThread() == caller;
        notes.append({progress, progressMax, code, text});
        return S_OK;
    }
    void OnContentLength(DWORD length) override
    {
        onCallerThread = onCallerThread && QThread::currentThread() == caller;
        // Code 1000 puts content-length notes in the same sequence as status codes, which is why
        // tests find it at notes[3].
        notes.append({length, 0, 1000, "length"});
    }
    // Collapses runs of the same code into one entry, so repeated progress notes count once: codes
    // 1,2,2,2,5 give 1,2,5. A code that returns after a different one is listed again.
    QList<DWORD> codes() const
    {
        QList<DWORD> out;
        for (const Note& n : notes)
            if (out.isEmpty() || out.last() != n.code)
                out.append(n.code);
        return out;
    }

    // Captured at construction, so the callback must be created on the thread that calls the
    // download.
    QThread* caller = QThread::currentThread();
    bool onCallerThread = true;
    QList<Note> notes;
};

// Default limits that differ only in the silence time-out, in milliseconds.
DownloadLimits silence(int timeoutMs)
{
    DownloadLimits limits;
    limits.silenceMs = timeoutMs;
    return limits;
}

class UrlDownloadTest : public testing::Test {
protected:
    // Without this, a proxy set in the environment could intercept requests meant for the local
    // server.
    void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    UrlDownloadRequest request(const QByteArray& path, bool probe = false, int timeoutMs = 5000)
    {
        // Fields in order: the URL on the test server, out.bin in the temp folder, whether to
        // probe first, and the limits.
        return {QString::fromLatin1(server.baseUrl() + path), dir.file("out.bin"), probe, silence(timeoutMs)};
    }

    kcvtest::HttpTestServer server;
    kcvtest::TempDir dir;
};

TEST_F(UrlDownloadTest, DeliversTheFileAndNotificationsOnTheCallerThreadInOrder)
{
    // 300000 bytes of 'k'. The same count must come back in the length note and in the last
    // progress note.
    const QByteArray body(300000, 'k');
    server.setBody("/f.bin", body);
    RecordingCallback cb;
    // The caller's event loop keeps running while it waits.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A zero interval fires on each pass of the event loop, so ticks above zero show that events
    // were processed during the wait.
    timer.start(0);
    ASSERT_EQ(DownloadToFileWithMessagePump(request("/f.bin", true), &cb), S_OK);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), body);
    EXPECT_TRUE(cb.onCallerThread);
    // With a probe, the content-length note (1000) comes fourth, after three status codes and
    // before the rest.
    EXPECT_EQ(cb.codes(), (QList<DWORD>{1, 2, 11, 1000, 13, 4, 5, 6}));
    // notes[3] is that content-length note, carrying the probed length of 300000.
    EXPECT_EQ(cb.notes[3].progress, DWORD(body.size()));
    EXPECT_EQ(cb.notes.last().progress, DWORD(body.size()));
    // Probe first, with its own agent, then the download itself.
    const auto log = server.requests();
    // Exactly two requests reach the server: one probe and one download.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].header("User-Agent"), "HTTP Download");
    EXPECT_NE(log[1].header("User-Agent"), "HTTP Download");
    EXPECT_EQ(log[1].method, "GET");
    // Only the target remains, so no temporary file was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"});
}

TEST_F(UrlDownloadTest, ProbeGivesNoLengthUnlessTheAnswerIs200WithContentLength)
{
    HttpTestResponse noLength = HttpTestResponse::ok("abc");
    // Without Content-Length the probe still reports a length note, but with 0.
    noLength.sendContentLength = false;
    server.setResponse("/nolen", noLength);
    RecordingCallback cb;
    ASSERT_EQ(DownloadToFileWithMessagePump(request("/nolen", true), &cb), S_OK);
    EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), "abc");
    ASSERT_EQ(cb.notes[3].code, DWORD(1000));
    EXPECT_EQ(cb.notes[3].progress, DWORD(0));

    RecordingCallback missing;
    // /missing has no response registered. The download fails, yet the fourth note is still a
    // length note with 0.
    EXPECT_LT(DownloadToFileWithMessagePump(request("/missing", true), &missing), 0);
    ASSERT_EQ(missing.notes[3].code, DWORD(1000));
    EXPECT_EQ(missing.notes[3].progress, DWORD(0));
}

TEST_F(UrlDownloadTest, EveryFailureLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    // The 404 and 500 responses carry an HTML body, so a failure must not be judged by whether a
    // body arrived.
    HttpTestResponse notFound = HttpTestResponse::ok("<html>error page</html>");
    notFound.status = 404;
    HttpTestResponse serverError = notFound;
    serverError.status = 500;
    HttpTestResponse cut = HttpTestResponse::ok(QByteArray(100000, 'c'));
    // The connection drops after 40000 of the 100000 bytes.
    cut.cutAfter = 40000;
    HttpTestResponse stall = HttpTestResponse::ok(QByteArray(100000, 's'));
    // Sends 1000 bytes and then nothing, so only the silence time-out can end it.
    stall.stallAfter = 1000;
    HttpTestResponse silent;
    // Accepts the request but never sends headers.
    silent.stallBeforeHeaders = true;
    HttpTestResponse noContent;
    // A 304 carries no body. The test expects a failure rather than an empty file.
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
        // Reset before each case, so a leftover from an earlier case cannot pass the check.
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
                               silence(2000)};
    EXPECT_EQ(DownloadToFileWithMessagePump(refused, nullptr), INET_E_CANNOT_CONNECT);
    // Not an http URL, so it must be refused as invalid.
    UrlDownloadRequest invalid{"file:///etc/passwd", dir.file("r.bin"), false, silence(2000)};
    EXPECT_EQ(DownloadToFileWithMessagePump(invalid, nullptr), INET_E_INVALID_URL);
    server.setBody("/ok", "x");
    UrlDownloadRequest noFolder = request("/ok");
    // The parent folders do not exist. Only a failing HRESULT is required, not a specific code.
    noFolder.localPath = dir.file("no/such/folder/f.bin");
    EXPECT_LT(DownloadToFileWithMessagePump(noFolder, nullptr), 0);
    // Neither the refused request nor the invalid one created r.bin.
    EXPECT_FALSE(QFile::exists(dir.file("r.bin")));
}

TEST_F(UrlDownloadTest, FollowsRedirectsOnlyToTheSameOrigin)
{
    // A second server on its own port stands for a foreign origin.
    kcvtest::HttpTestServer other;
    other.setBody("/elsewhere", "other body");
    server.setBody("/new%20name.bin", "moved body");
    // The same server and port, named through localhost instead of baseUrl's host. The test
    // expects this to count as another origin.
    const QByteArray otherHost = "http://localhost:" + QByteArray::number(server.port()) + "/new%20name.bin";
    const struct {
        QByteArray location;
        HRESULT expected;
    } cases[] = {
        {server.baseUrl() + "/new%20name.bin", S_OK},
        {otherHost, INET_E_DOWNLOAD_FAILURE},
        {other.baseUrl() + "/elsewhere", INET_E_DOWNLOAD_FAILURE},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        // Removed so that a refused redirect reads as empty rather than as the previous case's
        // body.
        QFile::remove(dir.file("out.bin"));
        HttpTestResponse moved;
        moved.redirectTo = c.location;
        // Registering /old again replaces the previous case's redirect.
        server.setResponse("/old", moved);
        RecordingCallback cb;
        EXPECT_EQ(DownloadToFileWithMessagePump(request("/old", true), &cb), c.expected)
            << c.location.constData();
        const bool followed = c.expected == S_OK;
        EXPECT_EQ(cb.codes().contains(BINDSTATUS_REDIRECTING), followed) << c.location.constData();
        // Two when followed, since the probe and the download each land on the target.
        EXPECT_EQ(server.requestCount("/new%20name.bin"), followed ? 2 : 0) << c.location.constData();
        EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), followed ? "moved body" : "")
            << c.location.constData();
    }
    // The foreign server never got a request, not even in the case that redirects to it.
    EXPECT_TRUE(other.requests().isEmpty());
}

// A body past its bound ends the transfer, declared or not, and is never held whole: it goes to the
// file as it arrives, and nothing is kept.
TEST_F(UrlDownloadTest, BodiesPastTheirBoundAreRefusedWithMemoryBounded)
{
    // 8 << 20 is 8388608 bytes, the bound for every case.
    constexpr qint64 kBound = 8 << 20;
    HttpTestResponse endless = HttpTestResponse::ok("endless ");
    // Repeats the 8-byte text up to 1 << 30 bytes, far past the bound.
    endless.repeatTo = qint64(1) << 30;
    endless.sendContentLength = false;
    HttpTestResponse declared = endless;
    // The same endless body, but with its length declared up front.
    declared.sendContentLength = true;
    // 8388609 bytes, one past the bound, sent without a declared length, so it can only be caught
    // while counting.
    HttpTestResponse oneTooMany = HttpTestResponse::ok(QByteArray(kBound + 1, 'o'));
    oneTooMany.sendContentLength = false;
    server.setResponse("/endless", endless);
    server.setResponse("/declared", declared);
    server.setResponse("/one-too-many", oneTooMany);
    // Exactly 8388608 bytes: the bound itself is allowed.
    server.setBody("/at-bound", QByteArray(kBound, 'b'));

    const struct {
        const char* path;
        HRESULT expected;
    } cases[] = {
        {"/endless", E_FILE_TOO_LARGE},
        {"/declared", E_FILE_TOO_LARGE},
        {"/one-too-many", E_FILE_TOO_LARGE},
        {"/at-bound", S_OK},
    };
    for (const auto& c : cases) {
        QFile::remove(dir.file("out.bin"));
        UrlDownloadStats stats;
        UrlDownloadRequest job = request(c.path, false, 10000);
        job.limits.maxBytes = kBound;
        job.stats = &stats;
        EXPECT_EQ(DownloadToFileWithMessagePump(job, nullptr), c.expected) << c.path;
        // Even on refusal, no more than the bound is counted as received.
        EXPECT_LE(stats.receivedBytes, kBound) << c.path;
        // Held whole, or read without bound from a server that never stops, it would reach megabytes.
        if (c.path == std::string_view("/endless")) {
            EXPECT_LE(stats.peakBufferedBytes, 16 * kDownloadReadBufferBytes);
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        // out.bin was removed before each case, so a refused body must leave the folder empty.
        EXPECT_EQ(left, c.expected == S_OK ? QStringList{"out.bin"} : QStringList()) << c.path;
    }
    // The last case, /at-bound, leaves the file at exactly the bound.
    EXPECT_EQ(QFileInfo(dir.file("out.bin")).size(), kBound);
}

// A transfer that keeps receiving a little ends like a silent one: text answers at their deadline,
// files below their minimum rate. The silence time-out is long, so only those bounds can end them.
TEST_F(UrlDownloadTest, TricklingTransfersEndAsTimeOuts)
{
    // 2000 bytes paced by trickleMs, so data keeps arriving and silence never sets in.
    HttpTestResponse trickle = HttpTestResponse::ok(QByteArray(2000, 't'));
    trickle.trickleMs = 50;
    server.setResponse("/trickle", trickle);
    HttpTestResponse trickleHeaders;
    trickleHeaders.stallBeforeHeaders = true;
    server.setResponse("/silent", trickleHeaders);

    // Each kind gets its limits from downloadLimits, and both must end as time-outs.
    for (const DownloadKind kind : {DownloadKind::TextAnswer, DownloadKind::File}) {
        dir.write("out.bin", "old");
        UrlDownloadRequest job = request("/trickle");
        job.limits = downloadLimits(kind, 600);
        // A minute of allowed silence, so the silence time-out cannot be what ends the transfer.
        job.limits.silenceMs = 60000;
        UrlDownloadStats stats;
        job.stats = &stats;
        EXPECT_EQ(DownloadToFileWithMessagePump(job, nullptr), INET_E_CONNECTION_TIMEOUT) << int(kind);
        // Fewer than the 2000 bytes arrived, so the transfer was cut rather than completed.
        EXPECT_LT(stats.receivedBytes, 2000) << int(kind);
        EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), "old") << int(kind);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"}) << int(kind);
    }

    // The deadline holds before any header too.
    UrlDownloadRequest job = request("/silent");
    job.limits = downloadLimits(DownloadKind::TextAnswer, 600);
    job.limits.silenceMs = 60000;
    EXPECT_EQ(DownloadToFileWithMessagePump(job, nullptr), INET_E_CONNECTION_TIMEOUT);

    // A file arriving faster than the minimum rate is not cut, however long it takes.
    HttpTestResponse steady = HttpTestResponse::ok(QByteArray(500, 's'));
    steady.trickleMs = 2;
    server.setResponse("/steady", steady);
    job = request("/steady");
    job.limits = downloadLimits(DownloadKind::File, 500);
    job.limits.silenceMs = 10000;
    // 500 bytes at a 2 ms pace against a floor of 5 bytes per window, with the 10 s silence bound
    // far off.
    job.limits.minBytesPerWindow = 5;
    EXPECT_EQ(DownloadToFileWithMessagePump(job, nullptr), S_OK);
    EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), QByteArray(500, 's'));
}

// A body that would take its disk below the free space it must leave ends, declared or not, before it
// does, and nothing of it stays; one that fits is written whole.
TEST_F(UrlDownloadTest, BodiesTheDiskHasNoRoomForAreRefused)
{
    // 3 << 20 is 3145728 bytes of room above the space that must stay free.
    constexpr qint64 kRoom = 3 << 20;
    QStringList asked;
    // Replaces the disk-space query. The temp folder reports exactly kDownloadKeepFreeBytes plus
    // kRoom, and any other path reports -1. Every queried path is recorded in asked.
    setDiskSpaceReader([&, folder = dir.path()](const QString& f) {
        asked << f;
        return f == folder ? kDownloadKeepFreeBytes + kRoom : qint64(-1);
    });
    // 3145729 bytes with no declared length, so the body can only be refused while it is written.
    HttpTestResponse undeclared = HttpTestResponse::ok(QByteArray(kRoom + 1, 'u'));
    undeclared.sendContentLength = false;
    server.setResponse("/undeclared", undeclared);
    server.setBody("/declared", QByteArray(kRoom + 1, 'd'));
    // Exactly kRoom bytes, which must be accepted.
    server.setBody("/fits", QByteArray(kRoom, 'f'));
    const struct {
        const char* path;
        HRESULT expected;
    } cases[] = {{"/undeclared", STG_E_MEDIUMFULL}, {"/declared", STG_E_MEDIUMFULL}, {"/fits", S_OK}};
    for (const auto& c : cases) {
        dir.write("out.bin", "old");
        UrlDownloadStats stats;
        UrlDownloadRequest job = request(c.path, false, 10000);
        job.stats = &stats;
        EXPECT_EQ(DownloadToFileWithMessagePump(job, nullptr), c.expected) << c.path;
        EXPECT_LE(stats.receivedBytes, kRoom) << c.path;
        // 3 is the length of "old": a refused body leaves the old file as it was.
        EXPECT_EQ(QFileInfo(dir.file("out.bin")).size(), c.expected == S_OK ? kRoom : 3) << c.path;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"}) << c.path;
    }
    // The reader was consulted at least once across the cases.
    EXPECT_FALSE(asked.isEmpty());
    // Without a bound the disk is not asked.
    asked.clear();
    UrlDownloadRequest unbounded = request("/declared");
    // A reserve of zero turns off the disk check, so the same oversized body succeeds.
    unbounded.limits.keepFreeBytes = 0;
    EXPECT_EQ(DownloadToFileWithMessagePump(unbounded, nullptr), S_OK);
    EXPECT_TRUE(asked.isEmpty());
}

// The caller ends a transfer at any point, the probe included: it fails as cancelled, not as a
// time-out, and leaves the target as it was.
TEST_F(UrlDownloadTest, ACancelledTransferEndsAndLeavesNothing)
{
    HttpTestResponse slow = HttpTestResponse::ok(QByteArray(100000, 's'));
    slow.trickleMs = 5;
    server.setResponse("/slow", slow);
    HttpTestResponse silent;
    silent.stallBeforeHeaders = true;
    server.setResponse("/silent", silent);
    for (const bool probe : {false, true}) {
        dir.write("out.bin", "old");
        // Set from a timer callback on this thread while the download pumps events.
        std::atomic<bool> cancel = false;
        UrlDownloadRequest job = request(probe ? "/silent" : "/slow", probe, 60000);
        // Disables the rate bound, so only the cancel can end the slow transfer within its 60 s
        // silence limit.
        job.limits.minBytesPerWindow = 0;
        job.cancel = &cancel;
        UrlDownloadStats stats;
        job.stats = &stats;
        RecordingCallback cb;
        // Cancelled once the transfer is under way: after its first bytes, or while the probe waits.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // In probe mode the silent path never answers, so a request counted there means the
            // probe is waiting. Otherwise the timer waits for the first downloading-data status.
            if (probe ? server.requestCount("/silent") > 0 : cb.codes().contains(BINDSTATUS_DOWNLOADINGDATA))
                cancel = true;
        });
        watch.start(10);
        EXPECT_EQ(DownloadToFileWithMessagePump(job, &cb), E_ABORT) << probe;
        // cancel was set, so the E_ABORT followed the caller's request.
        EXPECT_TRUE(cancel) << probe;
        // Fewer than all 100000 bytes arrived.
        EXPECT_LT(stats.receivedBytes, 100000) << probe;
        EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), "old") << probe;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"}) << probe;
    }
}

TEST_F(UrlDownloadTest, StatusTextsCarryNoUserInfo)
{
    server.setBody("/f", "x");
    QString url = QString::fromLatin1(server.baseUrl() + "/f");
    // Adds user info to the URL. That name must appear in no status text and not in the traced
    // form.
    url.replace("http://", "http://secretuser@");
    RecordingCallback cb;
    ASSERT_EQ(DownloadToFileWithMessagePump({url, dir.file("out.bin"), true, silence(5000)}, &cb), S_OK);
    for (const Note& n : cb.notes)
        EXPECT_FALSE(n.text.contains("secretuser")) << n.code;
    EXPECT_FALSE(urlForTrace(url).contains("secretuser"));
}

// A thread that was never started cannot finish, so the wait must return false instead of
// blocking. A null thread gives false too.
TEST(WaitForThreadWithMessagePump, RefusesAThreadThatNeverRuns)
{
    QThread idle;
    EXPECT_FALSE(WaitForThreadWithMessagePump(&idle));
    EXPECT_FALSE(WaitForThreadWithMessagePump(nullptr));
}

}  // namespace
