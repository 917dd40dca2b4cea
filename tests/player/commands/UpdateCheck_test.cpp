#include "player/commands/UpdateCheck.h"
#include "player/commands/UpdateCheckRunner.h"

#include "common/ProgramState.h"
#include "platform/ProgramVersion.h"
#include "platform/Registry.h"
#include "platform/RemovableVolumes.h"
#include "platform/StringTable.h"
#include "player/commands/UpdateProcessView.h"
#include "recordings/BusyGuard.h"
#include "skin/DlgMessage.h"
#include "support/FakeMediaEngine.h"
#include "support/FakeVolumes.h"
#include "support/HttpTestServer.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"
#include "support/UiScript.h"
#include "updater/ServerDownload.h"
#include "updater/UpdateServer.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxy>
#include <QtTest/QTest>

#include <climits>
#include <optional>

namespace {

using kcvtest::HttpTestResponse;

// The main window's side: playing ends and the players pause as in the window; the offer is the
// program's message box, which the test scripts.
class BoxView : public UpdateProcessView {
public:
    void PausePlayback() override
    {
        g_IsPlaying = FALSE;
        if (engine) {
            engine->PausePlayer(1);
            engine->PausePlayer(2);
        }
    }
    void RedrawPlayButton() override { redraws << "play"; }
    void ClearChannelCode() override { g_ChannelCode = -1; }
    void RedrawVideoPanes() override { redraws << "panes"; }
    int AskToUpdate(UINT stringId) override
    {
        asked.append(int(stringId));
        return int(ShowMessageId(stringId, MBT_OKCANCEL));
    }

    QStringList redraws;
    QList<int> asked;
    // The window's players; none before the engine exists.
    IMediaEngine* engine = nullptr;
};

struct RunCall {
    QString program;
    QStringList arguments;
    BOOL wait = FALSE;
};

class RecordingRunner {
public:
    UpdaterRunner runner()
    {
        return [this](QString& output, const QString& program, const QStringList& arguments, BOOL wait) {
            output.clear();
            calls.append({program, arguments, wait});
            return startable ? TRUE : FALSE;
        };
    }
    QList<RunCall> calls;
    bool startable = true;
};

struct Item {
    QByteArray model;
    QByteArray version;
    QByteArray sha1 = {};
    QByteArray file = "file.bin";
};

QByteArray versionList(const QList<Item>& items)
{
    QByteArray text = "[VozirOrivava]\r\nitems=" + QByteArray::number(items.size()) + "\r\n";
    for (int i = 0; i < items.size(); ++i) {
        text += "[item" + QByteArray::number(i) + "]\r\nmodel=" + items[i].model +
                "\r\nfile=" + items[i].file + "\r\ninfo=\r\nversion=" + items[i].version + "\r\n";
        if (!items[i].sha1.isEmpty())
            text += "sha-1=" + items[i].sha1 + "\r\n";
    }
    return text;
}

QByteArray sha1Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper();
}

const QByteArray kListPath = "/VozirOrivava_en/VozirOrivava.txt";
const QByteArray kUpdaterPath = "/VozirOrivava_en/KCV%20Updater_";
const QByteArray kRpCamPath = "/VozirOrivava_en/rp_cam.idb";

class UpdateCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        g_CountryCode = 1;
        // No removable volume: a check without a chosen source finds no card.
        volumes.setMountInfo("");
        volumes.install();
        setServer(QString::fromLatin1(server.baseUrl()));
        setup.programFolder = programDir.path();
        setup.timeoutMs = 3000;
    }
    void TearDown() override
    {
        setVolumeRoots(VolumeRoots{});
        setServer(QString());
    }

    static void setServer(const QString& address)
    {
        ASSERT_TRUE(RegSetString(kPlayerRegistryKey, kUpdateServerValueName, address));
    }

    // A card whose setup.bin names the model by byte 19 and carries the firmware version in bytes 0, 1
    // and 30; it becomes the chosen source.
    void insertCard(int byte19, int major, int minor, int patch = 0)
    {
        QByteArray setupBin(88, '\0');
        setupBin[0] = char(major);
        setupBin[1] = char(minor);
        setupBin[19] = char(byte19);
        setupBin[30] = char(patch);
        cardDir.write("Setup/setup.bin", setupBin);
        g_SourceRoot = cardRoot();
    }
    QString cardRoot() const { return cardDir.path() + "/"; }

    UpdateProcessResult run(BOOL atStartup) { return UpdateProcess(atStartup, view, setup); }

    // A new start: the program state as at start-up, and the programs' folder holding only the update
    // program and its "updater.ini".
    void startAfresh(const QByteArray& program, const QByteArray& ini)
    {
        ResetProgramState();
        g_CountryCode = 1;
        QDir(programDir.path()).removeRecursively();
        QDir().mkpath(programDir.path());
        programDir.write("KCV Updater", program);
        programDir.write("updater.ini", ini);
    }

    QStringList programFiles() const
    {
        return QDir(programDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    kcvtest::HttpTestServer server;
    kcvtest::FakeVolumes volumes;
    kcvtest::TempDir programDir;
    kcvtest::TempDir cardDir;
    BoxView view;
    UpdateProcessSetup setup;
};

// The offers of the check by the card, the list, the moment and the answer.
TEST_F(UpdateCheckTest, OffersAskAndFormatTheFieldTextByTheCase)
{
    const QString v = programVersion();  // the player's own version
    ASSERT_FALSE(v.isEmpty());

    struct Case {
        const char* name;
        int byte19;  // 0: no card
        int fw[3];
        QList<Item> items;
        bool atStartup;
        int answer;    // IDYES or IDNO when a question is expected
        int question;  // 0: none
        UpdaterStart start;
        QString fields;  // "%1" is the card root
        QString newFirmware;
    };
    const UpdaterStart none = UpdaterStart::None, wait = UpdaterStart::WaitForEnd,
                       close = UpdaterStart::StartAndClose;
    // clang-format off
    const QList<Case> cases = {
        {"firmware only at start-up", 55, {1, 2, 0}, {{"KCV-5300HD", "1.3.0"}},
         true, IDYES, 688, wait, "//KCV-5300HD/1.2.0/%1", "1.3.0"},
        {"player only, no card", 0, {}, {{"Viewer", "9.9.9"}},
         true, IDYES, 690, close, "Viewer/" + v + "///", ""},
        {"player and firmware", 55, {1, 2, 0}, {{"Viewer", "9.9.9"}, {"KCV-5300HD", "1.3.0"}},
         true, IDYES, 691, close, "Viewer/" + v + "/KCV-5300HD/1.2.0/%1", "1.3.0"},
        {"a card choice never offers the player", 55, {1, 2, 0}, {{"Viewer", "9.9.9"}, {"KCV-5300HD", "1.3.0"}},
         false, IDYES, 688, wait, "//KCV-5300HD/1.2.0/%1", "1.3.0"},
        {"a card choice with only a player update asks nothing", 55, {1, 2, 0}, {{"Viewer", "9.9.9"}},
         false, 0, 0, none, "", ""},
        {"declined", 55, {1, 2, 0}, {{"Viewer", "9.9.9"}, {"KCV-5300HD", "1.3.0"}},
         true, IDNO, 691, none, "", "1.3.0"},
        {"the last newer item wins, not the greatest", 55, {1, 2, 0},
         {{"KCV-5300HD", "1.5.0"}, {"KCV-5300HD", "1.3.0"}, {"KCV-5300HD", "1.1.0"}},
         true, IDYES, 688, wait, "//KCV-5300HD/1.2.0/%1", "1.3.0"},
        {"KCV-510HD keeps its first digit", 50, {2, 1}, {{"KCV-510HD", "2.3"}, {"KCV-510HD", "3.0"}},
         true, IDYES, 688, wait, "//KCV-510HD/2.1/%1", "2.3"},
        {"ordinal: 1.10.0 is not newer than 1.9.0", 55, {1, 9, 0}, {{"KCV-5300HD", "1.10.0"}},
         true, 0, 0, none, "", ""},
        {"equal versions are not newer", 55, {1, 2, 0}, {{"Viewer", v.toLatin1()}, {"KCV-5300HD", "1.2.0"}},
         true, 0, 0, none, "", ""},
        {"model names match exactly", 55, {1, 2, 0}, {{"kcv-5300hd", "1.3.0"}, {"KCV-5300", "1.3.0"}},
         true, 0, 0, none, "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        g_CountryCode = 1;
        QDir(cardDir.path()).removeRecursively();
        if (c.byte19)
            insertCard(c.byte19, c.fw[0], c.fw[1], c.fw[2]);
        server.setBody(kListPath, versionList(c.items));
        view.asked.clear();

        kcvtest::UiScript ui;
        if (c.question)
            ui.answerMessageBox(c.answer, loadString(c.question));
        const UpdateProcessResult result = run(c.atStartup);

        EXPECT_EQ(view.asked.size(), c.question ? 1 : 0);
        EXPECT_EQ(view.asked.value(0), c.question);
        EXPECT_EQ(result.start, c.start);
        EXPECT_EQ(result.fieldText, QString(c.fields).replace("%1", cardRoot()));
        EXPECT_EQ(result.newFirmwareVersion, c.newFirmware);
        EXPECT_FALSE(result.skipped);
        EXPECT_EQ(g_ChannelCode, -1);
        EXPECT_EQ(programFiles(), QStringList());

        RecordingRunner recorder;
        EXPECT_EQ(StartUpdater(result, recorder.runner()), c.start != UpdaterStart::None);
        if (c.start == UpdaterStart::None) {
            EXPECT_TRUE(recorder.calls.isEmpty());
            continue;
        }
        ASSERT_EQ(recorder.calls.size(), 1);
        EXPECT_EQ(recorder.calls[0].program, programDir.path() + "/KCV Updater");
        EXPECT_EQ(recorder.calls[0].arguments, QStringList{result.fieldText});
        EXPECT_EQ(recorder.calls[0].wait, c.start == UpdaterStart::WaitForEnd ? TRUE : FALSE);
    }
}

TEST_F(UpdateCheckTest, AMissingUpdateProgramEndsTheFirmwarePathQuietly)
{
    insertCard(55, 1, 2, 0);
    server.setBody(kListPath, versionList({{"KCV-5300HD", "1.3.0"}}));
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES);
    const UpdateProcessResult result = run(FALSE);
    ASSERT_EQ(result.start, UpdaterStart::WaitForEnd);

    // The real runner, and no program beside the player.
    EXPECT_FALSE(StartUpdater(result));
    RecordingRunner refusing;
    refusing.startable = false;
    EXPECT_FALSE(StartUpdater(result, refusing.runner()));
    EXPECT_EQ(ui.prompts().size(), 1);
}

// Timer 300 fires after the source was opened, when g_SourceRoot of a two-channel card is its VIDEO
// folder: the update program still gets the card root the check found.
TEST_F(UpdateCheckTest, TheStartedFieldTextIsTheOneTheCheckFormatted)
{
    insertCard(77, 1, 0, 3);
    server.setBody(kListPath, versionList({{"Viewer", "9.9.9"}, {"KCV-7100FHD", "1.0.4"}}));
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES);
    const UpdateProcessResult result = run(TRUE);
    ASSERT_EQ(result.start, UpdaterStart::StartAndClose);

    g_SourceRoot = cardRoot() + "VIDEO/";
    RecordingRunner recorder;
    ASSERT_TRUE(StartUpdater(result, recorder.runner()));
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].wait, FALSE);
    EXPECT_TRUE(recorder.calls[0].arguments.value(0).endsWith("/KCV-7100FHD/1.0.3/" + cardRoot()));
    EXPECT_FALSE(recorder.calls[0].arguments.value(0).contains("VIDEO"));
}

TEST_F(UpdateCheckTest, PausesPlaybackAndClearsTheChannel)
{
    kcvtest::FakeMediaEngine engine;
    view.engine = &engine;
    g_IsPlaying = TRUE;
    g_ChannelCode = 301;
    run(FALSE);
    EXPECT_FALSE(g_IsPlaying);
    EXPECT_EQ(engine.calls, (QStringList{"PausePlayer(1)", "PausePlayer(2)"}));
    EXPECT_EQ(view.redraws, (QStringList{"play", "panes"}));
    EXPECT_EQ(g_ChannelCode, -1);

    engine.calls.clear();
    view.redraws.clear();
    run(FALSE);
    EXPECT_TRUE(engine.calls.isEmpty());
    EXPECT_EQ(view.redraws, QStringList{"panes"});
}

TEST_F(UpdateCheckTest, WithoutAServerNothingIsRequestedAndNothingOffered)
{
    setServer(QString());
    insertCard(77, 1, 0, 3);
    const UpdateProcessResult result = run(TRUE);
    EXPECT_EQ(result.start, UpdaterStart::None);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(view.asked.isEmpty());
    EXPECT_EQ(programFiles(), QStringList());
    EXPECT_FALSE(QFile::exists(cardDir.file("Setup/rp_cam.idb")));
}

// A normal run writes nothing to the terminal; the trace is there for whoever turns its category on.
TEST_F(UpdateCheckTest, TracesOnlyWhenItsCategoryIsOn)
{
    static QStringList traced;
    traced.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QByteArray(context.category).startsWith("kcv."))
                traced << text;
        });
    insertCard(55, 1, 2, 0);
    server.setBody(kListPath, versionList({}));
    run(TRUE);
    EXPECT_EQ(traced, QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("kcv.player.update.debug=true"));
    run(TRUE);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(
        traced.contains(QStringLiteral("FUNC = CKestrovaCarvaultPCPlayerDlg::UpdateProcess\tLine = 513")))
        << traced.join('\n').toStdString();
}

// The update program is replaced silently at start-up; only a download whose SHA-1 matches the list
// takes the old program's place, and only then does "updater.ini" learn the new version.
TEST_F(UpdateCheckTest, ReplacesTheUpdateProgramOnlyWithAVerifiedDownload)
{
    const QByteArray oldProgram = "#!/bin/sh\necho old\n";
    const QByteArray newProgram(70000, 'n');
    const QByteArray ini = "[Info]\r\nversion=1.5.0\r\n";
    const QString programPath = programDir.file("KCV Updater");
    const QString iniPath = programDir.file("updater.ini");

    struct Case {
        const char* name;
        std::optional<HttpTestResponse> response;  // none: 404
        QByteArray listedSha1;
        bool installed;
        bool requested;
    };
    HttpTestResponse cut = HttpTestResponse::ok(newProgram);
    cut.cutAfter = newProgram.size() / 2;
    HttpTestResponse stall = HttpTestResponse::ok(newProgram);
    stall.stallAfter = 100;
    const QList<Case> cases = {
        {"verified", HttpTestResponse::ok(newProgram), sha1Of(newProgram), true, true},
        {"wrong SHA-1", HttpTestResponse::ok(newProgram), sha1Of("something else"), false, true},
        {"tampered body", HttpTestResponse::ok(newProgram + "x"), sha1Of(newProgram), false, true},
        {"no SHA-1 listed", HttpTestResponse::ok(newProgram), {}, false, false},
        {"cut body", cut, sha1Of(newProgram), false, true},
        {"not found", std::nullopt, sha1Of(newProgram), false, true},
        {"stalled", stall, sha1Of(newProgram), false, true},
    };
    setup.timeoutMs = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh(oldProgram, ini);
        QFile::setPermissions(programPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QFile::Permissions oldPermissions = QFile::permissions(programPath);
        server.clearRequests();
        server.setBody(kListPath, versionList({{"Updater", "1.4.0", sha1Of("older")},
                                               {"Updater", "2.0.0", c.listedSha1, "KCV Updater_"}}));
        if (c.response)
            server.setResponse(kUpdaterPath, *c.response);
        else
            server.removeResponse(kUpdaterPath);

        const UpdateProcessResult result = run(TRUE);

        EXPECT_EQ(result.start, UpdaterStart::None);
        EXPECT_TRUE(view.asked.isEmpty());
        EXPECT_EQ(server.requestCount(kUpdaterPath), c.requested ? 1 : 0);
        EXPECT_EQ(programFiles(), (QStringList{"KCV Updater", "updater.ini"}));
        if (c.installed) {
            EXPECT_EQ(kcvtest::readAll(programPath), newProgram);
            EXPECT_TRUE(QFile::permissions(programPath) & QFile::ExeOwner);
            EXPECT_TRUE(QFile::permissions(programPath) & QFile::ExeOther);
            EXPECT_EQ(kcvtest::readAll(iniPath), "[Info]\r\nversion=2.0.0\r\n");
        } else {
            EXPECT_EQ(kcvtest::readAll(programPath), oldProgram);
            EXPECT_EQ(QFile::permissions(programPath), oldPermissions);
            EXPECT_EQ(kcvtest::readAll(iniPath), ini);
        }
    }
}

TEST_F(UpdateCheckTest, TheUpdateProgramIsFetchedOnlyAtStartUpAndOnlyWhenNewer)
{
    programDir.write("updater.ini", "[Info]\r\nversion=2.0.0\r\n");
    server.setBody(kListPath, versionList({{"Updater", "2.0.0", sha1Of("x")}}));
    run(TRUE);
    EXPECT_EQ(server.requestCount(kUpdaterPath), 0);

    server.setBody(kListPath, versionList({{"Updater", "2.1.0", sha1Of("x")}}));
    server.setBody(kUpdaterPath, "x");
    run(FALSE);
    EXPECT_EQ(server.requestCount(kUpdaterPath), 0);
    server.setBody(kListPath, versionList({{"Updater", "2.0.0", sha1Of("x")}}));

    // Without "updater.ini" the installed program counts as 1.0.0.
    QFile::remove(programDir.file("updater.ini"));
    run(TRUE);
    EXPECT_EQ(server.requestCount(kUpdaterPath), 1);
    EXPECT_EQ(kcvtest::readAll(programDir.file("KCV Updater")), "x");
    EXPECT_EQ(kcvtest::readAll(programDir.file("updater.ini")), "[Info]\r\nversion=2.0.0\r\n");
}

TEST_F(UpdateCheckTest, FetchesRpCamOnlyForFourModelsAtStartUpWhenTheCardLacksIt)
{
    const QByteArray data = "rp-cam data";
    server.setBody(kRpCamPath, data);
    struct Case {
        const char* name;
        int byte19;
        const char* existing;  // a file already on the card, or null
        bool atStartup;
        bool fetched;
    };
    const QList<Case> cases = {
        {"KCV-6100FHD(X1)", 51, nullptr, true, true},
        {"KCV-5300HD", 55, nullptr, true, true},
        {"KCV-7100FHD", 77, nullptr, true, true},
        {"KCV-8100QHD", 81, nullptr, true, true},
        {"KCV-2300HD", 200, nullptr, true, false},
        {"KCV-510HD", 50, nullptr, true, false},
        {"in Setup", 77, "Setup/rp_cam.idb", true, false},
        {"at the root", 77, "rp_cam.idb", true, false},
        {"named in capitals", 77, "Setup/RP_CAM.IDB", true, false},
        {"at the root in capitals", 77, "Rp_Cam.IDB", true, false},
        {"card choice", 77, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        g_CountryCode = 1;
        QDir(cardDir.path()).removeRecursively();
        insertCard(c.byte19, 1, 0, 0);
        if (c.existing)
            cardDir.write(c.existing, "old");
        server.clearRequests();

        run(c.atStartup);

        // The list is missing on this server: the data file is fetched all the same.
        EXPECT_EQ(server.requestCount(kListPath), 1);
        EXPECT_EQ(server.requestCount(kRpCamPath), c.fetched ? 1 : 0);
        if (c.fetched) {
            EXPECT_EQ(kcvtest::readAll(cardDir.file("Setup/rp_cam.idb")), data);
        } else if (!c.existing) {
            EXPECT_FALSE(QFile::exists(cardDir.file("Setup/rp_cam.idb")));
        } else {
            EXPECT_EQ(kcvtest::readAll(cardDir.file(c.existing)), "old");
        }
        EXPECT_EQ(programFiles(), QStringList());
    }
}

// A card whose "Setup" is a link to a folder elsewhere (its settings read through it): the data file
// the card lacks is not written there, nor anything else.
TEST_F(UpdateCheckTest, TheDataFileIsNeverWrittenThroughALinkLeavingTheCard)
{
    server.setBody(kRpCamPath, "rp-cam data");
    insertCard(77, 1, 0, 0);
    kcvtest::TempDir outside;
    ASSERT_TRUE(QDir().rename(cardDir.file("Setup"), outside.file("Setup")));
    ASSERT_TRUE(QFile::link(outside.file("Setup"), cardDir.file("Setup")));
    const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(outside.path());

    run(TRUE);

    EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(outside.path())), QString());
    EXPECT_EQ(QDir(cardDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Setup"});
    EXPECT_EQ(programFiles(), QStringList());
}

// A server that accepts the connection and never answers costs start-up one time-out, not one per
// file the check would fetch.
TEST_F(UpdateCheckTest, AStalledServerDelaysStartUpByOneTimeOut)
{
    HttpTestResponse silent;
    silent.stallBeforeHeaders = true;
    server.setResponse(kListPath, silent);
    insertCard(77, 1, 0, 3);
    setup.timeoutMs = 1500;

    QElapsedTimer clock;
    clock.start();
    const UpdateProcessResult result = run(TRUE);
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(result.start, UpdaterStart::None);
    EXPECT_GE(elapsed, 1000);
    // One time-out: the list is asked for once and nothing is asked for after it.
    EXPECT_EQ(server.requestCount(kListPath), 1);
    EXPECT_EQ(server.requestCount(kRpCamPath), 0);
    EXPECT_EQ(programFiles(), QStringList());
}

// The update program's file coming at a slow steady rate holds the start-up check, and with it the
// player's window, no longer than the check's deadline, and one the programs' disk has no room for is
// refused before it fills the disk. Either way nothing of it stays, nothing is asked for after it, and
// the next start asks for it again.
TEST_F(UpdateCheckTest, AStartUpCheckEndsWithinItsDeadlineAndTheFileComesAtTheNextStart)
{
    const QByteArray oldProgram = "#!/bin/sh\necho old\n";
    const QByteArray newProgram(100000, 'n');
    const QByteArray ini = "[Info]\r\nversion=1.5.0\r\n";
    HttpTestResponse steady = HttpTestResponse::ok(newProgram);
    steady.trickleMs = 1;  // about 1,000 bytes a second: 100 seconds for the whole file
    const struct {
        const char* name;
        HttpTestResponse response;
        qint64 freeBytes;  // on the programs' disk; -1: as it is
        int byte19;        // 77: a model whose card gets "rp_cam.idb" after the program; 50: none
        int deadlineMs;    // -1: none
        HRESULT expected;
    } cases[] = {
        {"slow", steady, -1, 77, 1500, INET_E_CONNECTION_TIMEOUT},
        {"no room", HttpTestResponse::ok(newProgram), kDownloadKeepFreeBytes + newProgram.size() / 2, 50, -1,
         STG_E_MEDIUMFULL},
    };
    // Each run has one bound that can end it. The slow transfer only the check's deadline: silence and
    // rate bounds are far longer. The full one only the disk's room, and the next start nothing: with
    // a deadline they would race it on a busy machine.
    setup.timeoutMs = 120000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setup.deadlineMs = c.deadlineMs;
        startAfresh(oldProgram, ini);
        QDir(cardDir.path()).removeRecursively();
        insertCard(c.byte19, 1, 0, 0);
        server.clearRequests();
        server.setBody(kListPath, versionList({{"Updater", "2.0.0", sha1Of(newProgram), "KCV Updater_"}}));
        server.setBody(kRpCamPath, "rp-cam data");
        server.setResponse(kUpdaterPath, c.response);
        const QString programs = programDir.path();
        setDiskSpaceReader(
            [&c, programs](const QString& folder) { return folder == programs ? c.freeBytes : qint64(-1); });

        const UpdateProcessResult result = run(TRUE);
        setDiskSpaceReader({});

        EXPECT_EQ(result.start, UpdaterStart::None);
        EXPECT_EQ(g_DownloadResult, c.expected);
        EXPECT_EQ(server.requestCount(kUpdaterPath), 1);
        EXPECT_EQ(kcvtest::readAll(programDir.file("KCV Updater")), oldProgram);
        EXPECT_EQ(kcvtest::readAll(programDir.file("updater.ini")), ini);
        EXPECT_EQ(programFiles(), (QStringList{"KCV Updater", "updater.ini"}));
        EXPECT_EQ(server.requestCount(kRpCamPath), 0);

        // The next start, with the server at full speed and room on the disk, installs it.
        setup.deadlineMs = -1;
        server.setBody(kUpdaterPath, newProgram);
        QFile::remove(cardDir.file("Setup/rp_cam.idb"));
        run(TRUE);
        EXPECT_EQ(server.requestCount(kUpdaterPath), 2);
        EXPECT_EQ(kcvtest::readAll(programDir.file("KCV Updater")), newProgram);
        EXPECT_EQ(kcvtest::readAll(programDir.file("updater.ini")), "[Info]\r\nversion=2.0.0\r\n");
    }
}

// A list sent one byte at a time, or without end, ends a card choice's check within the list's
// deadline or size bound, with nothing offered and nothing written.
TEST_F(UpdateCheckTest, ATricklingOrEndlessListEndsTheCheckWithinItsBounds)
{
    HttpTestResponse trickle = HttpTestResponse::ok(versionList({{"KCV-7100FHD", "1.0.4"}}));
    trickle.trickleMs = 50;
    HttpTestResponse endless = HttpTestResponse::ok(versionList({{"KCV-7100FHD", "1.0.4"}}));
    endless.repeatTo = qint64(1) << 30;
    endless.sendContentLength = false;
    // Each case has one bound that can end it: the trickle its time-out (it would take seconds whole,
    // and a slower machine only makes it slower), the endless list its size, with time bounds no
    // sending speed can reach first.
    const struct {
        const char* name;
        HttpTestResponse response;
        int timeoutMs;
        int deadlineMs;  // -1: none
        HRESULT expected;
    } cases[] = {{"trickle", trickle, 600, kUpdateCheckMaxMs, INET_E_CONNECTION_TIMEOUT},
                 {"endless", endless, INT_MAX, -1, E_FILE_TOO_LARGE}};
    insertCard(77, 1, 0, 3);
    for (const auto& c : cases) {
        server.clearRequests();
        server.setResponse(kListPath, c.response);
        setup.timeoutMs = c.timeoutMs;
        setup.deadlineMs = c.deadlineMs;
        const UpdateProcessResult result = run(FALSE);
        EXPECT_EQ(result.start, UpdaterStart::None) << c.name;
        EXPECT_EQ(g_DownloadResult, c.expected) << c.name;
        EXPECT_EQ(server.requestCount(kListPath), 1) << c.name;
        EXPECT_EQ(server.requestCount(kRpCamPath), 0) << c.name;
        EXPECT_EQ(programFiles(), QStringList()) << c.name;
    }
}

// While the check waits for the server the event loop runs; a card choice arriving then must not
// start a second check on top of the first.
TEST_F(UpdateCheckTest, ASecondCheckWhileOneWaitsIsSkipped)
{
    HttpTestResponse slow = HttpTestResponse::ok(versionList({{"KCV-7100FHD", "1.0.4"}}));
    slow.stallAfter = 10;
    server.setResponse(kListPath, slow);
    insertCard(77, 1, 0, 3);
    setup.timeoutMs = 1000;

    EXPECT_FALSE(IsUpdateCheckRunning());
    std::optional<UpdateProcessResult> nested;
    bool runningMeanwhile = false;
    QTimer::singleShot(200, [&] {
        runningMeanwhile = IsUpdateCheckRunning();
        nested = UpdateProcess(FALSE, view, setup);
    });
    const UpdateProcessResult outer = run(TRUE);

    ASSERT_TRUE(nested.has_value());
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_TRUE(nested->skipped);
    EXPECT_EQ(nested->start, UpdaterStart::None);
    EXPECT_FALSE(outer.skipped);
    EXPECT_EQ(server.requestCount(kListPath), 1);
    EXPECT_EQ(view.redraws, QStringList{"panes"});
    EXPECT_FALSE(IsUpdateCheckRunning());
}

// The check beside the window, against a server that takes the connection and says nothing: the
// start-up check and a card chosen meanwhile each return with the card read and nothing answered yet
// (a check that waited would have answered before returning). The first check ends with its time-out
// and offers nothing, its card being no longer the chosen one; the second then reads the list the
// server gives by then and offers its firmware once.
TEST_F(UpdateCheckTest, TheRunnerReturnsAtOnceAndOffersWhenTheAnswerIsKnown)
{
    HttpTestResponse silent;
    silent.stallBeforeHeaders = true;
    server.setResponse(kListPath, silent);
    insertCard(55, 1, 2, 0);
    setup.timeoutMs = 800;
    QList<UpdateProcessResult> results;
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, loadString(688u));

    UpdateCheckRunner runner;
    runner.Start(TRUE, view, setup, [&](const UpdateProcessResult& r) { results << r; });
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_TRUE(IsUpdateCheckRunning());
    EXPECT_EQ(g_DeviceModelName, "KCV-5300HD");
    EXPECT_TRUE(results.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(kListPath) == 1; }, 10000));
    server.setBody(kListPath, versionList({{"KCV-5300HD", "1.3.0"}}));
    runner.Start(FALSE, view, setup, [&](const UpdateProcessResult& r) { results << r; });
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(view.redraws, (QStringList{"panes", "panes"}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }, 60000));
    EXPECT_EQ(results[0].start, UpdaterStart::None);
    EXPECT_EQ(results[1].start, UpdaterStart::WaitForEnd);
    EXPECT_EQ(results[1].fieldText, "//KCV-5300HD/1.2.0/" + cardRoot());
    EXPECT_EQ(view.asked, QList<int>{688});
    EXPECT_EQ(server.requestCount(kListPath), 2);
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(IsUpdateCheckRunning());
}

// A window that is the check's view and ends while the check waits: the download is cancelled (not
// timed out), nothing is offered and nothing is handed back.
TEST_F(UpdateCheckTest, TheWindowsEndCancelsTheCheck)
{
    class WindowView : public QObject, public BoxView {};
    HttpTestResponse silent;
    silent.stallBeforeHeaders = true;
    server.setResponse(kListPath, silent);
    insertCard(55, 1, 2, 0);
    setup.timeoutMs = 120000;
    bool handedBack = false;

    UpdateCheckRunner runner;
    auto window = std::make_unique<WindowView>();
    runner.Start(TRUE, *window, setup, [&](const UpdateProcessResult&) { handedBack = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(kListPath) == 1; }, 10000));
    window.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.IsRunning(); }, 60000));
    EXPECT_EQ(g_DownloadResult, E_ABORT);
    EXPECT_FALSE(handedBack);
    EXPECT_FALSE(IsUpdateCheckRunning());
    EXPECT_EQ(programFiles(), QStringList());
}

// An answer ready while the window is busy (a scan, an open) is asked only once it is idle again.
TEST_F(UpdateCheckTest, TheOfferWaitsForTheWindowsLongWork)
{
    server.setBody(kListPath, versionList({{"KCV-5300HD", "1.3.0"}}));
    insertCard(55, 1, 2, 0);
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDNO, loadString(688u));
    std::optional<UpdateProcessResult> result;

    UpdateCheckRunner runner;
    {
        const BusyGuard busy;
        runner.Start(FALSE, view, setup, [&](const UpdateProcessResult& r) { result = r; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount(kListPath) == 1; }, 10000));
        QTest::qWait(400);
        EXPECT_TRUE(view.asked.isEmpty());
        EXPECT_FALSE(result.has_value());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(view.asked, QList<int>{688});
    EXPECT_EQ(result->start, UpdaterStart::None);
}

}  // namespace
