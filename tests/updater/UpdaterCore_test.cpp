/*
 * Exercises UpdaterCore's version-list check, single-file download, progress reporting and the
 * removal of a killed run's leftovers, using a local HTTP test server and temporary folders. Each
 * fixture test points a core at the server's "/VozirOrivava_en/" folder, an empty program folder
 * and an empty temporary root. RecordingView logs every bar position and, at each repaint, the
 * core's status text. SplitCommandLineFields must be called before a check, because selection
 * compares the list with those fields. Globals such as g_DownloadResult and g_ContentLength are
 * read right after the call that sets them.
 */
#include "updater/UpdaterCore.h"

#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/StateReset.h"
#include "platform/StringTable.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "updater/CommandLine.h"
#include "updater/ServerDownload.h"
#include "updater/UpdateServer.h"
#include "updater/UpdaterView.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkProxy>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <ctime>

namespace {

using kcvtest::HttpTestResponse;

// Records what the core shows: every bar position, the core's status text at each repaint (an
// empty string while core is null), and every other text plus "close" in one list, so a test can
// check order as well as content.
class RecordingView : public UpdaterView {
public:
    void SetProgressPos(int percent) override { positions.append(percent); }
    void RepaintStatus() override { statuses.append(core ? core->m_strStatus : QString()); }
    void SetCounterText(const QString& text) override { other.append(text); }
    void SetDescription(const QString& text) override { other.append(text); }
    void ShowMessage(const QString& text) override { other.append(text); }
    void CloseWindow() override { other.append("close"); }

    UpdaterCore* core = nullptr;
    QList<int> positions;
    QStringList statuses;
    QStringList other;
};

class UpdaterCoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a proxy each request goes straight to the local test server. Country 1 with
        // English gives the "_en" server folder that every served path below starts with, so a
        // test that changes either must serve under the other folder.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        g_CountryCode = 1;
        setUiLanguage(UiLanguage::English);
        core.m_strBaseUrl = QString::fromLatin1(server.baseUrl()) + "/VozirOrivava_en/";
        core.m_strExeFolder = exeDir.path();
        core.m_strTempRoot = tempRoot.path();
        // Each request is bounded at 3 seconds; tests about time-outs set their own bound.
        core.m_nTimeoutMs = 3000;
        view.core = &core;
    }
    QStringList filesBesideProgram() const { return QDir(exeDir.path()).entryList(QDir::Files); }
    QStringList downloadedFiles() { return QDir(core.DownloadFolder()).entryList(QDir::Files); }
    // Counts only the size probes, which the server sees with the "HTTP Download" user agent;
    // ordinary downloads are not counted.
    int probes() const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.header("User-Agent") == "HTTP Download";
        return n;
    }

    kcvtest::HttpTestServer server;
    kcvtest::TempDir exeDir;
    kcvtest::TempDir tempRoot;
    RecordingView view;
    // Declared after view, so the view is built before the core is handed its address and is
    // destroyed after it.
    UpdaterCore core{&view};
};

// Five items checked against the fields used below (Viewer 1.4.2, KCV-510HD 2.0.1). Item0 and
// item1 are newer, item2 is newer but has no sha-1 line, item3 names a model absent from the
// fields, and item4 is older. Only item0 and item1 are expected to be kept.
const QByteArray kList =
    "[VozirOrivava]\r\nitems=5\r\n"
    "[item0]\r\nmodel=Viewer\r\nfile=Player_\r\ninfo=viewer notes.txt\r\nversion=1.4.3\r\n"
    "sha-1=0123456789ABCDEF0123456789ABCDEF01234567\r\n"
    "[item1]\r\nmodel=KCV-510HD\r\nfile=fw510.bin\r\ninfo=missing.txt\r\nversion=2.1.0\r\nsha-1=AA\r\n"
    "[item2]\r\nmodel=KCV-510HD\r\nfile=fw510old.bin\r\ninfo=\r\nversion=3.0.0\r\n"
    "[item3]\r\nmodel=Updater\r\nfile=KCV Updater_\r\nversion=9.9\r\n"
    "[item4]\r\nmodel=Viewer\r\nfile=Player_\r\nversion=1.4.1\r\n";

TEST_F(UpdaterCoreTest, CheckSelectsAndDescribesAndLeavesNoFiles)
{
    server.setBody("/VozirOrivava_en/VozirOrivava.txt", kList);
    // ANSI text that ends at its first zero byte.
    server.setBody("/VozirOrivava_en/viewer%20notes.txt", QByteArray("Faster caf\xE9\0junk", 16));
    // Fields in order: player model and version, firmware model and version, then the card folder.
    // The card path is absolute, hence the double slash before it.
    SplitCommandLineFields("Viewer/1.4.2/KCV-510HD/2.0.1//media/card/");

    ASSERT_TRUE(core.CheckForUpdates());
    // The two kept items stay in the list's order, the player's first.
    ASSERT_EQ(core.m_versions.size(), 2);
    // The listed name "Player_" is shown as 'Player'. The notes follow a blank line, converted to
    // UTF-8, so byte E9 becomes é.
    EXPECT_EQ(
        core.m_versions[0].m_strDescription,
        QString::fromUtf8("Model : Viewer\r\nVersion : 1.4.3\r\nFile : 'Player'\r\n"
                          "SHA-1 : 0123456789ABCDEF0123456789ABCDEF01234567\r\n\r\nFaster caf\xC3\xA9"));
    // missing.txt is not served, so this description ends with its blank line and has no notes.
    EXPECT_EQ(core.m_versions[1].m_strDescription,
              "Model : KCV-510HD\r\nVersion : 2.1.0\r\nFile : 'fw510.bin'\r\nSHA-1 : AA\r\n\r\n");
    // A check writes nothing beside the program and leaves neither list nor notes in the download
    // folder.
    EXPECT_EQ(filesBesideProgram(), QStringList());
    EXPECT_EQ(downloadedFiles(), QStringList());
    // Downloads go to a folder of the run's own, below the temporary root, that only the user can enter.
    EXPECT_EQ(QFileInfo(core.DownloadFolder()).path(), tempRoot.path());
    // The User flags describe the running process's own access rather than the file's mode, so
    // they are masked off. What remains must be the owner's read, write and execute alone, with no
    // group or other bits.
    EXPECT_EQ(QFileInfo(core.DownloadFolder()).permissions() &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The status display is off: no probe, and the window is not touched.
    EXPECT_EQ(probes(), 0);
    EXPECT_TRUE(view.positions.isEmpty());
    EXPECT_TRUE(view.statuses.isEmpty());
    // The failed notes file was asked for once, with no retry.
    EXPECT_EQ(server.requestCount("/VozirOrivava_en/missing.txt"), 1);
}

TEST_F(UpdaterCoreTest, CheckFindsNothingWithoutAListOrWithoutNewerItems)
{
    SplitCommandLineFields("Viewer/1.4.3///media/card/");
    // A leftover entry shows that a failed check empties m_versions rather than keeping an earlier
    // list.
    core.m_versions.append(CVozirOrivavaVersionInfo{});
    // Nothing is served yet, so the list itself is not found.
    EXPECT_FALSE(core.CheckForUpdates());
    EXPECT_TRUE(core.m_versions.isEmpty());

    server.setBody("/VozirOrivava_en/VozirOrivava.txt", kList);
    // With the list served, item0's 1.4.3 equals the running version and no firmware model is
    // given, so no item is newer.
    EXPECT_FALSE(core.CheckForUpdates());
    EXPECT_TRUE(core.m_versions.isEmpty());
    EXPECT_EQ(filesBesideProgram(), QStringList());
}

// A version list without end, declared too large or sent one byte at a time ends within its bounds,
// and nothing of it stays.
TEST_F(UpdaterCoreTest, HostileListsEndWithinTheirBoundsAndLeaveNothing)
{
    // Repeats the list up to 1 << 30 bytes, 1 GiB, with no Content-Length, so only a count of the
    // bytes read can stop it.
    HttpTestResponse endless = HttpTestResponse::ok(kList);
    endless.repeatTo = qint64(1) << 30;
    endless.sendContentLength = false;
    HttpTestResponse declared = HttpTestResponse::ok(kList);
    // Declares one byte beyond kTextAnswerMaxBytes, the smallest size the cap must refuse.
    declared.repeatTo = kTextAnswerMaxBytes + 1;
    HttpTestResponse trickle = HttpTestResponse::ok(kList);
    // Sends the list with 50 ms between pieces; its case below gets a 600 ms time-out.
    trickle.trickleMs = 50;
    SplitCommandLineFields("Viewer/1.4.2/KCV-510HD/2.0.1//media/card/");
    // One bound can end each case: the sizes a time-out no sending speed reaches first, the trickle
    // (seconds whole, slower on a slower machine) its time-out.
    const struct {
        const char* name;
        HttpTestResponse response;
        int timeoutMs;
        HRESULT expected;
    } cases[] = {
        {"endless", endless, INT_MAX, E_FILE_TOO_LARGE},
        {"declared", declared, INT_MAX, E_FILE_TOO_LARGE},
        {"trickle", trickle, 600, INET_E_CONNECTION_TIMEOUT},
    };
    // Each case must fail with its own result code and leave no part of the list in the program
    // folder or the download folder.
    for (const auto& c : cases) {
        server.setResponse("/VozirOrivava_en/VozirOrivava.txt", c.response);
        core.m_nTimeoutMs = c.timeoutMs;
        EXPECT_FALSE(core.CheckForUpdates()) << c.name;
        EXPECT_EQ(g_DownloadResult, c.expected) << c.name;
        EXPECT_EQ(filesBesideProgram(), QStringList()) << c.name;
        EXPECT_EQ(downloadedFiles(), QStringList()) << c.name;
    }
}

TEST_F(UpdaterCoreTest, ServerSettingGivesTheFolderAndAnEmptyOneMeansNoRequest)
{
    server.setBody("/VozirOrivava_en/VozirOrivava.txt", kList);
    SplitCommandLineFields("Viewer/1.4.2///media/card/");

    // No registry value is set yet, so the constructor leaves the base URL empty and the check
    // must not reach the server at all.
    UpdaterCore unset(&view);
    EXPECT_TRUE(unset.m_strBaseUrl.isEmpty());
    unset.m_strExeFolder = exeDir.path();
    EXPECT_FALSE(unset.CheckForUpdates());
    EXPECT_TRUE(server.requests().isEmpty());

    QString address = QString::fromLatin1(server.baseUrl());
    // A user name in the address must reach the base URL unchanged.
    address.replace("http://", "http://kcvuser@");
    ASSERT_TRUE(RegSetString(kPlayerRegistryKey, kUpdateServerValueName, address + "/"));
    UpdaterCore set(&view);
    // The constructor reads the registry value, and the value's trailing slash is not doubled
    // before the folder name.
    EXPECT_EQ(set.m_strBaseUrl, address + "/VozirOrivava_en/");
    set.m_strExeFolder = exeDir.path();
    EXPECT_TRUE(set.CheckForUpdates());

    // With country 82 the folder is "VozirOrivava/", without the "_en" suffix.
    g_CountryCode = 82;
    EXPECT_EQ(UpdaterCore(&view).m_strBaseUrl, address + "/VozirOrivava/");
    // A bare host and port gains the http scheme and the folder. A blank setting yields an empty
    // base URL, which means no request is made.
    EXPECT_EQ(UpdateServerBaseUrl("updates.example:8080", 1), "http://updates.example:8080/VozirOrivava_en/");
    EXPECT_EQ(UpdateServerBaseUrl("  ", 82), "");
    // Clears the value so that later tests construct cores with an empty base URL.
    RegSetString(kPlayerRegistryKey, kUpdateServerValueName, "");
}

TEST_F(UpdaterCoreTest, ShowsProgressAndStatusWithTheProbedSize)
{
    // 100000 bytes are 97.656 KB. The expected texts keep three significant figures, cut rather
    // than rounded, so the size shows as 97.6 KB.
    const QByteArray body(100000, 'p');
    server.setBody("/VozirOrivava_en/fw.bin", body);
    core.m_bShowStatus = TRUE;
    const QString target = exeDir.file("fw.bin");
    ASSERT_TRUE(core.DownloadFile("fw.bin", target));
    EXPECT_EQ(kcvtest::readAll(target), body);
    EXPECT_EQ(probes(), 1);
    // With the status display on, the download is one probe plus one GET.
    EXPECT_EQ(server.requests().size(), 2);

    ASSERT_GE(view.statuses.size(), 7);
    // The size is formatted before the probe, so the request's own line has none yet.
    EXPECT_EQ(view.statuses.mid(0, 5),
              (QStringList{"Downloading: Finding resource... ", "Downloading: Connecting...",
                           "Downloading: Sending request...",
                           "Downloading: MIME type is available (0 bytes/97.6 KB)",
                           "Downloading: Start to download... (0 bytes/97.6 KB)"}));
    EXPECT_TRUE(view.statuses.contains("Downloading: Downloading... (97.6 KB/97.6 KB)"));
    // The completion line is the second to last; one more repaint follows it.
    EXPECT_EQ(view.statuses.at(view.statuses.size() - 2),
              "Downloading: Complete downloading. (97.6 KB/97.6 KB)");
    EXPECT_EQ(view.positions.last(), 100);
    // The bar never moves back and ends at 100.
    EXPECT_TRUE(std::is_sorted(view.positions.begin(), view.positions.end()));
}

TEST_F(UpdaterCoreTest, WithoutContentLengthTheBarStaysAtZeroAndTheLineShowsTheBytesAlone)
{
    HttpTestResponse noLength = HttpTestResponse::ok(QByteArray(3000, 'n'));
    noLength.sendContentLength = false;
    server.setResponse("/VozirOrivava_en/fw.bin", noLength);
    core.m_bShowStatus = TRUE;
    // Korean country and UI give the Korean label, while the stage words stay English.
    g_CountryCode = 82;
    setUiLanguage(UiLanguage::Korean);
    ASSERT_TRUE(core.DownloadFile("fw.bin", exeDir.file("fw.bin")));
    // Without a length no percent can be computed, so every position is 0. 3000 bytes are 2.929
    // KB, shown as 2.92 KB with no total.
    EXPECT_TRUE(std::all_of(view.positions.begin(), view.positions.end(), [](int p) { return p == 0; }));
    EXPECT_TRUE(view.statuses.contains(QString::fromUtf8("진행 상태: Downloading...2.92 KB")));
    EXPECT_TRUE(view.statuses.contains(QString::fromUtf8("진행 상태: Start to download...")));
}

TEST_F(UpdaterCoreTest, ProbesOnlyWithTheStatusDisplayOnAndAsksForBlanksAsPercent20)
{
    server.setBody("/VozirOrivava_en/new%20firmware%20file.bin", "fw");
    // The blank in the name is sent as %20. Without the status display there is a single GET and
    // no probe.
    ASSERT_TRUE(core.DownloadFile("new firmware file.bin", exeDir.file("a.bin")));
    EXPECT_EQ(server.requestCount("/VozirOrivava_en/new%20firmware%20file.bin"), 1);
    EXPECT_EQ(probes(), 0);

    core.m_bShowStatus = TRUE;
    ASSERT_TRUE(core.DownloadFile("new firmware file.bin", exeDir.file("b.bin")));
    // The status display adds a probe of the same path: the earlier GET plus a probe plus a GET
    // make 3.
    EXPECT_EQ(server.requestCount("/VozirOrivava_en/new%20firmware%20file.bin"), 3);
    EXPECT_EQ(probes(), 1);
    EXPECT_EQ(g_ContentLength, DWORD(0));
}

TEST_F(UpdaterCoreTest, AnyFailureReturnsFalseAndLeavesNoFile)
{
    // Four ways to fail: 404 and 500 pages whose HTML body must not be taken for the file, a
    // connection cut after 20000 of 50000 bytes, and a stall after 100 bytes that the 300 ms
    // time-out ends.
    HttpTestResponse notFound = HttpTestResponse::ok("<html>404</html>");
    notFound.status = 404;
    HttpTestResponse serverError = notFound;
    serverError.status = 500;
    HttpTestResponse cut = HttpTestResponse::ok(QByteArray(50000, 'c'));
    cut.cutAfter = 20000;
    HttpTestResponse stall = HttpTestResponse::ok(QByteArray(50000, 's'));
    stall.stallAfter = 100;
    server.setResponse("/VozirOrivava_en/404", notFound);
    server.setResponse("/VozirOrivava_en/500", serverError);
    server.setResponse("/VozirOrivava_en/cut", cut);
    server.setResponse("/VozirOrivava_en/stall", stall);
    core.m_nTimeoutMs = 300;
    core.m_bShowStatus = TRUE;
    for (const char* name : {"404", "500", "cut", "stall"}) {
        // Each case starts with an earlier file at the target. Afterwards the folder is empty, so
        // a failure removes even that file instead of leaving it or a partial one.
        const QString target = exeDir.write("target.bin", "previous download");
        EXPECT_FALSE(core.DownloadFile(name, target)) << name;
        EXPECT_EQ(filesBesideProgram(), QStringList()) << name;
        // A negative value is a failing HRESULT, expected for every case.
        EXPECT_LT(g_DownloadResult, 0) << name;
    }
}

TEST_F(UpdaterCoreTest, EmptyFolderNameOrPathFailsWithoutTouchingAnything)
{
    const QString target = exeDir.write("keep.bin", "kept");
    core.m_bShowStatus = TRUE;
    // An empty name, an empty target and then an empty base URL are each refused before any
    // request or status text, and the existing target keeps its bytes.
    EXPECT_FALSE(core.DownloadFile("", target));
    EXPECT_FALSE(core.DownloadFile("x", ""));
    core.m_strBaseUrl.clear();
    EXPECT_FALSE(core.DownloadFile("x", target));
    EXPECT_EQ(kcvtest::readAll(target), "kept");
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(view.statuses.isEmpty());

    QString text = "stale";
    // An empty notes name clears the text it was given rather than leaving the old one.
    core.DownloadInfoText(text, "");
    EXPECT_EQ(text, "");
}

TEST_F(UpdaterCoreTest, ProgressNotificationsFormatPercentAndStatus)
{
    core.m_bShowStatus = TRUE;
    // Each case sets g_ContentLength from length, then passes progress and a status code. The
    // percent is progress * 100 / length, truncated: 1 of 3 gives 33, 2 of 3 gives 66, and
    // 4000000000 of 4294967295 gives 93.
    struct Case {
        DWORD progress;
        DWORD length;
        DWORD code;
        int percent;
        const char* status;
    } cases[] = {
        {1, 3, 5, 33, "Downloading: Downloading... (1 bytes/3 bytes)"},
        {2, 3, 5, 66, "Downloading: Downloading... (2 bytes/3 bytes)"},
        {4000000000u, 4294967295u, 5, 93, "Downloading: Downloading... (3.72 GB/3.99 GB)"},
        {0, 0, 0, 0, "Downloading: ..."},
        {0, 0, 26, 0, "Downloading: ..."},
        {0, 0, 25, 0, "Downloading: Loading MIME handler"},
        {0, 0, 10, 0, "Downloading: Copying form buffer..."},
        {1340, 0, 5, 0, "Downloading: Downloading...1.30 KB"},
    };
    for (const Case& c : cases) {
        g_ContentLength = c.length;
        // The second argument, 999 each time, plays no part in the percent. The engine's own text
        // never appears in the status, so codes 0 and 26 leave only the ellipsis. 1340 bytes with
        // no length show as 1.30 KB, cut from 1.309.
        EXPECT_EQ(core.OnDownloadProgress(c.progress, 999, c.code, "engine text"), S_OK);
        EXPECT_EQ(view.positions.last(), c.percent) << c.progress;
        EXPECT_EQ(view.statuses.last(), c.status) << c.progress;
    }

    // With the status display off, a notification still returns S_OK but repaints nothing.
    core.m_bShowStatus = FALSE;
    const auto before = view.statuses.size();
    EXPECT_EQ(core.OnDownloadProgress(5, 0, 5, ""), S_OK);
    EXPECT_EQ(view.statuses.size(), before);
}

// A run killed in its installation leaves its download folder and the player's copy it was making
// beside the programs; the next run removes both before it downloads. It leaves what is not a dead
// run's: a live run's folder, one just made, another user's, a link by such a name and where it leads.
TEST(UpdaterLeftovers, AKilledRunsLeftoversGoWithTheNextRun)
{
    kcvtest::TempDir exeDir, tempRoot, outside;
    // Moves a path's modification time an hour back and leaves its access time.
    // AT_SYMLINK_NOFOLLOW dates the link itself rather than its target.
    const auto backdate = [](const QString& path) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
    };
    const auto entries = [](const QString& folder) {
        // Hidden and system entries are listed too, so a dot-file left behind still shows in the
        // comparisons.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    };
    // The child acts as a run that dies mid-install. It makes its download folder, writes a
    // download there and writes the player's copy through AtomicFile without committing it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        UpdaterCore killed(nullptr);
        killed.m_strExeFolder = exeDir.path();
        killed.m_strTempRoot = tempRoot.path();
        const QString folder = killed.DownloadFolder();
        AtomicFile player(exeDir.file("Player"));
        const bool made = !folder.isEmpty() &&
                          kcvtest::writeAll(folder + "/Player_", QByteArray(70000, 'p')) && player.open() &&
                          player.write(QByteArray(70000, 'p'));
        ::_exit(made ? 0 : 1);  // no destructor runs, as with a kill
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(status, 0);
    // The dead run left exactly one folder under the temporary root and one entry beside the
    // programs: the uncommitted copy.
    const QStringList dead = entries(tempRoot.path());
    ASSERT_EQ(dead.size(), 1);
    ASSERT_EQ(entries(exeDir.path()).size(), 1);
    // A run under way in another program.
    UpdaterCore live(nullptr);
    live.m_strExeFolder = exeDir.path();
    live.m_strTempRoot = tempRoot.path();
    const QString liveFolder = live.DownloadFolder();
    ASSERT_FALSE(liveFolder.isEmpty());
    // The dead run's folder, its content and the copy beside the programs are all backdated, so
    // their age alone does not keep them.
    for (const QString& name : entries(tempRoot.path() + "/" + dead[0]))
        backdate(tempRoot.file(dead[0] + "/" + name));
    backdate(tempRoot.file(dead[0]));
    backdate(exeDir.file(entries(exeDir.path())[0]));

    kcvtest::writeAll(liveFolder + "/Player_", "downloading");
    backdate(liveFolder + "/Player_");
    // The live run's folder is old too, so only its live run can keep it.
    backdate(liveFolder);
    const QString others = tempRoot.write("kcv-updater-Other1/Player_", "another user's");
    // The chown must succeed, so this test needs the right to give a folder to another owner.
    ASSERT_EQ(::chown(QFile::encodeName(tempRoot.file("kcv-updater-Other1")).constData(), 65534, 65534), 0);
    backdate(others);
    backdate(tempRoot.file("kcv-updater-Other1"));
    // This folder is not backdated; it is recent and must stay.
    tempRoot.write("kcv-updater-Fresh1/Player_", "just made");
    outside.write("Player_", "elsewhere");
    // A link named like a run folder that leads outside the root; both the link and what it names
    // must stay.
    ASSERT_TRUE(QFile::link(outside.path(), tempRoot.file("kcv-updater-Link01")));
    backdate(tempRoot.file("kcv-updater-Link01"));
    backdate(outside.file("Player_"));
    backdate(outside.path());

    RunStateResets();  // the next run is a program of its own
    UpdaterCore next(nullptr);
    next.m_strExeFolder = exeDir.path();
    next.m_strTempRoot = tempRoot.path();
    const QString nextFolder = next.DownloadFolder();
    ASSERT_FALSE(nextFolder.isEmpty());

    // Only the dead run's folder is gone, and the next run's own folder joins the rest.
    QStringList expected = {QFileInfo(liveFolder).fileName(), QFileInfo(nextFolder).fileName(),
                            "kcv-updater-Fresh1", "kcv-updater-Link01", "kcv-updater-Other1"};
    expected.sort();
    EXPECT_EQ(entries(tempRoot.path()), expected);
    // The copy the dead run left beside the programs is removed too.
    EXPECT_EQ(entries(exeDir.path()), QStringList());
    EXPECT_EQ(kcvtest::readAll(liveFolder + "/Player_"), "downloading");
    EXPECT_EQ(kcvtest::readAll(others), "another user's");
    EXPECT_EQ(kcvtest::readAll(outside.file("Player_")), "elsewhere");
}

}  // namespace
