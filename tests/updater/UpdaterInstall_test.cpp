/*
 * Drives UpdaterCore::InstallUpdates end to end against a local HTTP server. Each test puts a fake
 * player, often running, in a temporary program folder and points the card field at a temporary
 * folder through SplitCommandLineFields. InstallFixture::addItem builds each item's body, serves
 * it and appends it with its listed SHA-1 to core.m_versions. A test then runs InstallUpdates once
 * and checks the messages, the counters, the player's bytes and process, the card, the desktop
 * fallback folder with its registry entry, and the emptiness of the temporary root. Table cases
 * run through UpdaterInstall, single scenarios through UpdaterInstallRun, and the SHA-1 helpers
 * are tested last.
 */
#include "updater/UpdaterCore.h"

#include "FakePlayer.h"
#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "support/HttpTestServer.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"
#include "support/VersionListText.h"
#include "updater/CommandLine.h"
#include "updater/FileSha1.h"
#include "updater/ServerDownload.h"
#include "updater/UpdaterView.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxy>

#include <atomic>
#include <cerrno>
#include <functional>

namespace {

using kcvtest::HttpTestResponse;
using kcvtest::sha1Upper;

// Keeps counters and shown messages in order. onProgress lets a test act on a bar position while
// InstallUpdates is still running, as the cancel tests do.
class RecordingView : public UpdaterView {
public:
    void SetProgressPos(int percent) override
    {
        if (onProgress)
            onProgress(percent);
    }
    void RepaintStatus() override {}
    void SetCounterText(const QString& text) override { counters.append(text); }
    void SetDescription(const QString&) override {}
    void ShowMessage(const QString& text) override { shown.append(text); }
    void CloseWindow() override { shown.append("<close>"); }

    QStringList counters;
    QStringList shown;
    std::function<void(int percent)> onProgress;
};

// How addItem serves an item. WrongSha lists the digest of other bytes, and LowerSha lists the
// right digest in lower case, which must be refused. Missing serves nothing, and Cut stops after
// half the body.
enum class Body { Good, WrongSha, LowerSha, Missing, Cut };

struct Item {
    QString model;
    QString file;
    Body body = Body::Good;
};

enum class Player { Old, New };

// Filled positionally, in this member order, by the table below.
struct InstallCase {
    const char* name;
    QString fields;  // "CARD/" stands for the card folder
    QList<Item> items;
    QStringList messages;  // "CARD/" stands for the card folder; "<close>" ends every run
    Player player = Player::Old;
    // True when a new player process is expected after the run.
    bool restarted = false;
    QStringList onCard;
    QStringList besideProgram;  // in the programs' folder besides the player: nothing downloaded stays there
    // Files expected in the desktop fallback folder, by name order.
    QStringList inFallback;
    bool playerRunning = true;
    bool staleBackup = false;
    bool cardMissing = false;  // the card folder is a path through a regular file
    // Country and UI language set before the run; the UI language picks the texts.
    int country = 1;
    UiLanguage language = UiLanguage::English;
};

// gtest prints a case by its name only.
void PrintTo(const InstallCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kInstalled = "The PC player update has been completed. \nRestart the PC player.";
const QString kInstalledAndCard =
    "The PC player has been completed and the firmware file is stored in the SD card(CARD/). \nTo complete "
    "the "
    "firmware update, must turn on the power of main unit after inserting the SD card into the main unit. "
    "\nRestart the PC player.";
// The player goes on running, so nothing says that it restarts.
const QString kOnCard =
    "The firmware file is stored in the SD card(CARD/). \nTo complete the firmware update, must turn on the "
    "power "
    "of main unit after inserting the SD card into the main unit.";
// Shown when the firmware could not go to the card and was stored in the fallback folder instead.
const QString kFallbackMade =
    "The firmware update has been failed. \nPlease check that the SD card is properly recognized. \nThe "
    "downloaded firmware file was stored in the folder that you selected on PC player.";
const QString kNothingInstalled = "Nothing has been installed.";
const QString kPlayerHash = "Hash(SHA-1) value of PC player is wrong.";
const QString kFirmwareHash = "Hash(SHA-1) value of firmware file is wrong.";
const QString kViewerFailed = "Viewer The download has been failed.";
// Each cause sentence is appended to the model's failure text.
const QString kViewerNotFound = kViewerFailed + " The file was not found on the update server.";
const QString kViewerCut = kViewerFailed + " The transfer from the update server failed.";

const Item kPlayer{"Viewer", "Player_"};
// "CARD/" is replaced with the real card root at run time. The player fields are empty when only
// firmware is offered.
const QString kBoth = "Viewer/1.0/KCV-510HD/2.0/CARD/";
const QString kFirmwareOnly = "//KCV-510HD/2.0/CARD/";
// A model whose several files all go to the card.
const QString k5300 = "//KCV-5300HD/1.0/CARD/";

// Cases are aggregate-initialized in InstallCase's member order, so a case that sets a later
// member must spell out every member before it. PlayerNotRunning's trailing false is
// playerRunning; in the StaleBackup cases the last two values are playerRunning and staleBackup;
// the language cases fill every member. Messages are compared in exact order.
const InstallCase kCases[] = {
    {"PlayerNotRunning",
     "Viewer/1.0///CARD/",
     {kPlayer},
     {kInstalled, "<close>"},
     Player::New,
     true,
     {},
     {},
     {},
     false},
    {"PlayerStoppedReplacedRestarted",
     "Viewer/1.0///CARD/",
     {kPlayer},
     {kInstalled, "<close>"},
     Player::New,
     true},
    {"PlayerDownloadFails",
     "Viewer/1.0///CARD/",
     {{"Viewer", "Player_", Body::Missing}},
     {kViewerNotFound, kNothingInstalled, "<close>"},
     Player::Old,
     false},
    {"PlayerDownloadCut",
     "Viewer/1.0///CARD/",
     {{"Viewer", "Player_", Body::Cut}},
     {kViewerCut, kNothingInstalled, "<close>"},
     Player::Old,
     false},
    {"PlayerTampered",
     "Viewer/1.0///CARD/",
     {{"Viewer", "Player_", Body::WrongSha}},
     {kPlayerHash, kNothingInstalled, "<close>"},
     Player::Old,
     false},
    {"PlayerLowerCaseHash",
     "Viewer/1.0///CARD/",
     {{"Viewer", "Player_", Body::LowerSha}},
     {kPlayerHash, kNothingInstalled, "<close>"},
     Player::Old,
     false},
    {"StaleBackupReplacedAndDeleted",
     "Viewer/1.0///CARD/",
     {kPlayer},
     {kInstalled, "<close>"},
     Player::New,
     true,
     {},
     {},
     {},
     true,
     true},
    {"StaleBackupKeptOnFailure",
     "Viewer/1.0///CARD/",
     {{"Viewer", "Player_", Body::WrongSha}},
     {kPlayerHash, kNothingInstalled, "<close>"},
     Player::Old,
     false,
     {},
     {"Player__bak"},
     {},
     true,
     true},
    {"PlayerAndFirmware",
     kBoth,
     {kPlayer, {"KCV-510HD", "fw.bin"}},
     {kInstalledAndCard, "<close>"},
     Player::New,
     true,
     {"fw.bin"}},
    {"PlayerAndFirmwareCardFails",
     kBoth,
     {kPlayer, {"KCV-510HD", "fw.bin"}},
     {kFallbackMade, kInstalled, "<close>"},
     Player::New,
     true,
     {},
     {},
     {"fw.bin"},
     true,
     false,
     true},
    {"PlayerFailsFirmwareStoredNoRestart",
     kBoth,
     {{"Viewer", "Player_", Body::WrongSha}, {"KCV-510HD", "fw.bin"}},
     {kPlayerHash, kOnCard, "<close>"},
     Player::Old,
     false,
     {"fw.bin"}},
    {"FirmwareOnly",
     kFirmwareOnly,
     {{"KCV-510HD", "fw.bin"}},
     {kOnCard, "<close>"},
     Player::Old,
     false,
     {"fw.bin"}},
    {"FirmwareCardFailsFallback",
     kFirmwareOnly,
     {{"KCV-510HD", "fw.bin"}},
     {kFallbackMade, "<close>"},
     Player::Old,
     false,
     {},
     {},
     {"fw.bin"},
     true,
     false,
     true},
    {"FirmwareLowerCaseHash",
     kFirmwareOnly,
     {{"KCV-510HD", "fw.bin", Body::LowerSha}},
     {kFirmwareHash, kNothingInstalled, "<close>"}},
    {"OtherModelCopiesOnlyTheLastVerified",
     kFirmwareOnly,
     {{"KCV-510HD", "fw1.bin"}, {"KCV-510HD", "fw2.bin"}},
     {kOnCard, "<close>"},
     Player::Old,
     false,
     {"fw2.bin"}},
    {"OtherModelMismatchKeepsEarlierFile",
     kFirmwareOnly,
     {{"KCV-510HD", "fw1.bin"}, {"KCV-510HD", "fw2.bin", Body::WrongSha}},
     {kFirmwareHash, kOnCard, "<close>"},
     Player::Old,
     false,
     {"fw1.bin"}},
    {"FailedDownloadClearsVerified",
     kFirmwareOnly,
     {{"KCV-510HD", "fw1.bin"}, {"KCV-510HD", "fw2.bin", Body::Missing}},
     {"KCV-510HD The download has been failed. The file was not found on the update server.",
      kNothingInstalled, "<close>"}},
    {"MultiFileModelCopiesAll",
     k5300,
     {{"KCV-5300HD", "a.bin"}, {"KCV-5300HD", "b.bin"}, {"KCV-5300HD", "c.bin"}},
     {kOnCard, "<close>"},
     Player::Old,
     false,
     {"a.bin", "b.bin", "c.bin"}},
    {"MultiFileModelMismatchStops",
     k5300,
     {{"KCV-5300HD", "a.bin"}, {"KCV-5300HD", "b.bin", Body::WrongSha}, {"KCV-5300HD", "c.bin"}},
     {kFirmwareHash, kNothingInstalled, "<close>"}},
    {"KoreanPlayerAndFirmware",
     kBoth,
     {kPlayer, {"KCV-510HD", "fw.bin"}},
     {QString::fromUtf8(
          "PC 플레이어 업데이트가 완료되었고, 펌웨어 파일은 SD카드(CARD/)에 저장되었습니다. \n펌웨어 "
          "업데이트를 완료하기 위해선, 블랙박스에 SD카드를 삽입하고 블랙박스 전원을 켜야합니다. \nPC "
          "플레이어를 재시작 합니다."),
      "<close>"},
     Player::New,
     true,
     {"fw.bin"},
     {},
     {},
     true,
     false,
     false,
     82,
     UiLanguage::Korean},
    {"KoreanTampered",
     "Viewer/1.0///CARD/",
     {{"Viewer", "Player_", Body::WrongSha}},
     {QString::fromUtf8("PC 플레이어의 Hash (SHA-1) 값이 틀립니다."),
      QString::fromUtf8("아무것도 설치되지 않았습니다."), "<close>"},
     Player::Old,
     false,
     {},
     {},
     {},
     true,
     false,
     false,
     82,
     UiLanguage::Korean},
    // The texts follow the UI language whatever the country.
    {"JapaneseTampered",
     "Viewer/1.0///CARD/",
     {{"Viewer", "Player_", Body::WrongSha}},
     {QString::fromUtf8("PCプレーヤーのHash(SHA-1)値が正しくありません。"),
      QString::fromUtf8("何もインストールされませんでした。"), "<close>"},
     Player::Old,
     false,
     {},
     {},
     {},
     true,
     false,
     false,
     1,
     UiLanguage::Japanese},
    {"JapaneseFirmwareOnly",
     kFirmwareOnly,
     {{"KCV-510HD", "fw.bin"}},
     {QString::fromUtf8("ファームウェアファイルはSDカード(CARD/"
                        ")に保存されました。\nファームウェアのアップデートを完了するには、"
                        "SDカードを本体に挿入してから本体の電源を入れてください。"),
      "<close>"},
     Player::Old,
     false,
     {"fw.bin"},
     {},
     {},
     true,
     false,
     false,
     1,
     UiLanguage::Japanese},
};

// Appended to the fake player's bytes to make the new version. Its size lets a restart of the new
// player be told from one of the old.
const QByteArray kNewPlayerTail = "\nversion 2 of the stand-in\n";

// The file name is part of the body, so each firmware file's bytes, and digest, differ.
QByteArray firmwareBody(const QString& file)
{
    return "firmware " + file.toUtf8() + QByteArray(3000, 'f');
}

// Regular files only, hidden ones included, sorted by name, so a leftover temporary file beside
// the programs would show.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class InstallFixture {
protected:
    void setUp()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        g_CountryCode = 1;
        core.m_strBaseUrl = QString::fromLatin1(server.baseUrl()) + "/VozirOrivava_en/";
        core.m_strExeFolder = exeDir.path();
        core.m_strTempRoot = tempRoot.path();
        core.m_nTimeoutMs = 3000;
        core.m_nStopWaitMs = 3000;
        // Each test starts with the old player in the program folder.
        playerPath = kcvtest::writeFakePlayer(exeDir.file("Player"));
        // With the save-path value empty the firmware's fallback is the desktop's VU-VOVEREVO
        // folder. That folder is emptied here so each test sees only its own files.
        RegSetString(kPlayerRegistryKey, "SaveFilePathHD", "");
        GetDesktopFolder(fallback);
        fallback += "/VU-VOVEREVO/";
        QDir(fallback).removeRecursively();
    }

    void addItem(const Item& item)
    {
        // Model "Viewer" marks the player: its body is the fake player plus the new tail. Any
        // other model gets a firmware body.
        const bool isPlayer = item.model == "Viewer";
        const QByteArray body =
            isPlayer ? kcvtest::fakePlayerBytes() + kNewPlayerTail : firmwareBody(item.file);
        QString sha = sha1Upper(body);
        if (item.body == Body::WrongSha)
            sha = sha1Upper(body + "x");
        else if (item.body == Body::LowerSha)
            sha = sha.toLower();
        // The served path has blanks as %20, the form in which the core requests them.
        const QByteArray path = "/VozirOrivava_en/" + item.file.toUtf8().replace(' ', "%20");
        if (item.body == Body::Cut) {
            HttpTestResponse cut = HttpTestResponse::ok(body);
            // Half the body is sent, then the connection drops.
            cut.cutAfter = body.size() / 2;
            server.setResponse(path, cut);
        } else if (item.body != Body::Missing) {
            server.setBody(path, body);
        }
        // Listed with the computed digest, so a Good item verifies only if its download is
        // byte-exact.
        core.m_versions.append({item.model, item.file, "", "9.9", sha, "about " + item.file});
    }

    kcvtest::FakePlayerMarkers markers;
    kcvtest::HttpTestServer server;
    kcvtest::TempDir exeDir;
    kcvtest::TempDir tempRoot;
    kcvtest::TempDir cardDir;
    kcvtest::TempDir otherDir;
    RecordingView view;
    // Declared after view, so the view exists before the core gets its address and outlives it.
    UpdaterCore core{&view};
    QString playerPath;
    QString fallback;
};

class UpdaterInstall : public InstallFixture, public testing::TestWithParam<InstallCase> {
protected:
    // gtest calls SetUp, which forwards to the shared fixture's setUp.
    void SetUp() override { setUp(); }
};

TEST_P(UpdaterInstall, EndsInTheExpectedState)
{
    const InstallCase& c = GetParam();
    g_CountryCode = c.country;
    setUiLanguage(c.language);
    // With cardMissing the card root is a path through the regular file "plain", so nothing can be
    // created under it.
    const QString cardRoot = c.cardMissing ? otherDir.write("plain", "x") + "/" : cardDir.path() + "/";
    SplitCommandLineFields(QString(c.fields).replace("CARD/", cardRoot));
    for (const Item& item : c.items)
        addItem(item);
    if (c.staleBackup)
        QFile::copy(playerPath, exeDir.file("Player__bak"));

    // 0 means not started; the assert keeps the case's flag and the process in agreement.
    const qint64 running = c.playerRunning ? markers.start(playerPath) : 0;
    ASSERT_EQ(c.playerRunning, running != 0);
    // The pids started so far; any pid not in this list is a restart.
    const QList<qint64> before = markers.startedPids();

    core.InstallUpdates();

    QStringList expected = c.messages;
    expected.replaceInStrings("CARD/", cardRoot);
    EXPECT_EQ(view.shown, expected);
    ASSERT_FALSE(view.counters.isEmpty());
    // One counter per item, numbered from 1: two items give "(1 / 2)" then "(2 / 2)".
    for (qsizetype i = 0; i < view.counters.size(); ++i)
        EXPECT_EQ(view.counters[i], QString("(%1 / %2)").arg(i + 1).arg(c.items.size()));
    // InstallUpdates turns the status display on, whatever it was before.
    EXPECT_TRUE(core.m_bShowStatus);

    const QByteArray oldBytes = kcvtest::fakePlayerBytes();
    const QByteArray wanted = c.player == Player::New ? oldBytes + kNewPlayerTail : oldBytes;
    EXPECT_EQ(kcvtest::readAll(playerPath), wanted);
    // Replacing the player keeps it executable.
    EXPECT_TRUE(QFileInfo(playerPath).isExecutable());
    QStringList beside = c.besideProgram;
    beside << "Player";
    beside.sort();
    // Only the player and the case's listed leftovers stay beside it: no download and no temporary
    // copy.
    EXPECT_EQ(filesIn(exeDir.path()), beside);
    EXPECT_EQ(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    const bool hasPlayerItem =
        std::any_of(c.items.begin(), c.items.end(), [](const Item& i) { return i.model == "Viewer"; });
    // Only a verified new player stops the running one.
    const bool stopped = hasPlayerItem && (c.player == Player::New || c.restarted);
    if (running) {
        // A player that should be stopped must have ended on its own terminate path and be gone;
        // otherwise it must still run untouched.
        EXPECT_EQ(markers.terminated(running), stopped);
        EXPECT_EQ(kcvtest::isRunning(running), !stopped);
    }
    if (c.restarted) {
        // The restarted process must run the expected version: its file size equals wanted's.
        const qint64 restarted = markers.waitForNewStart(before, 10000);
        ASSERT_NE(restarted, 0);
        EXPECT_EQ(markers.startedSize(restarted), wanted.size());
    } else {
        // A short wait in which no new start may appear.
        EXPECT_EQ(markers.waitForNewStart(before, 300), 0);
    }

    // With the card path broken, nothing can be listed there.
    if (!c.cardMissing) {
        EXPECT_EQ(filesIn(cardDir.path()), c.onCard);
        for (const QString& file : c.onCard)
            EXPECT_EQ(kcvtest::readAll(cardDir.file(file)), firmwareBody(file));
    }
    EXPECT_EQ(filesIn(fallback), c.inFallback);
    for (const QString& file : c.inFallback)
        EXPECT_EQ(kcvtest::readAll(fallback + file), firmwareBody(file));
    QString stored;
    RegGetString(kPlayerRegistryKey, "SaveFilePathHD", stored);
    // The registry save path names the fallback only when something was stored there; otherwise it
    // stays empty.
    EXPECT_EQ(stored, c.inFallback.isEmpty() ? QString() : fallback);
}

// Tests are named after their cases, so each name must be unique and use only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, UpdaterInstall, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<InstallCase>& info) {
                             return std::string(info.param.name);
                         });

class UpdaterInstallRun : public InstallFixture, public testing::Test {
protected:
    void SetUp() override { setUp(); }
};

// Names from the server list that are not one plain file name write nothing, stop nothing and are
// reported like a failed download.
TEST_F(UpdaterInstallRun, NamesThatAreNotOnePlainFileAreRefused)
{
    // The running player must survive every refused name.
    const qint64 running = markers.start(playerPath);
    ASSERT_NE(running, 0);
    SplitCommandLineFields(QString(kBoth).replace("CARD/", cardDir.path() + "/"));
    // Player names, each ending in the listed underscore: with parent or sub-folder parts, bare,
    // the update program's own name, with a backslash or a newline, or dots alone.
    const QStringList players = {"../Player_", "sub/Player_", "_",  "KCV Updater_",
                                 "..\\x_",     "Play\ner_",   ".._"};
    // Firmware names with path parts, "." or "..", a control byte, or 256 characters.
    const QStringList firmware = {"../fw.bin",      "..", ".", "a/b.bin", "a\\b.bin", "fw\x01.bin",
                                  QString(256, 'f')};
    for (const QString& file : players)
        addItem({"Viewer", file});
    for (const QString& file : firmware)
        addItem({"KCV-510HD", file});

    core.InstallUpdates();

    QStringList expected;
    for (qsizetype i = 0; i < players.size(); ++i)
        expected << kViewerFailed;
    for (qsizetype i = 0; i < firmware.size(); ++i)
        expected << "KCV-510HD The download has been failed.";
    expected << kNothingInstalled << "<close>";
    EXPECT_EQ(view.shown, expected);
    // Refused names are never requested from the server.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(kcvtest::isRunning(running));
    EXPECT_FALSE(markers.terminated(running));
    EXPECT_EQ(filesIn(exeDir.path()), QStringList{"Player"});
    // Nothing was written into the parent of the program folder.
    EXPECT_FALSE(QFile::exists(exeDir.path() + "/../Player"));
    EXPECT_FALSE(QFile::exists(exeDir.path() + "/../fw.bin"));
    EXPECT_EQ(filesIn(cardDir.path()), QStringList());
}

// Each step of the firmware's copy to the card fails in turn: the card's older file stays byte-identical
// with nothing beside it, and the firmware goes to the fallback folder instead.
TEST_F(UpdaterInstallRun, AFailedCopyToTheCardKeepsItsOlderFirmware)
{
    using Step = AtomicFileFaults::Step;
    // Before each run, puts an older fw.bin on the card, lists a fresh firmware item and clears
    // any fault.
    const auto prepare = [&] {
        view.shown.clear();
        QDir(fallback).removeRecursively();
        QDir(cardDir.path()).removeRecursively();
        cardDir.write("fw.bin", "the firmware already on the card");
        core.m_versions.clear();
        SplitCommandLineFields(QString(kFirmwareOnly).replace("CARD/", cardDir.path() + "/"));
        addItem({"KCV-510HD", "fw.bin"});
        AtomicFileFaults::clear();
    };
    for (const Step step : {Step::Create, Step::Write, Step::Flush, Step::Rename}) {
        SCOPED_TRACE(int(step));
        // The download is written the same way and commits with the run's first rename: a clean run
        // tells which step of the kind is the copy's first one.
        prepare();
        // renames counts commits; copyStep records which occurrence of the step under test comes
        // first after the first commit.
        std::atomic<int> renames = 0;
        std::atomic<int> copyStep = 0;
        AtomicFileFaults::setStepHook([&](Step seen, int nth) {
            // After the first rename the download is committed, so the next occurrence of the step
            // belongs to the copy to the card.
            if (seen == step && renames > 0 && copyStep == 0)
                copyStep = nth;
            if (seen == Step::Rename)
                ++renames;
        });
        core.InstallUpdates();
        // Cleared so that no hook or fault carries over into the next pass or the next test.
        AtomicFileFaults::clear();
        // The clean run must put the new firmware on the card and must have met the step.
        ASSERT_EQ(kcvtest::readAll(cardDir.file("fw.bin")), firmwareBody("fw.bin"));
        ASSERT_GT(copyStep, 0);

        prepare();
        // Fails exactly that occurrence with ENOSPC, as a full card would.
        AtomicFileFaults::failAt(step, copyStep, ENOSPC);
        core.InstallUpdates();
        AtomicFileFaults::clear();
        // One failed step sends the firmware to the fallback folder, shows only that message, and
        // leaves the card's file as it was.
        EXPECT_EQ(view.shown, (QStringList{kFallbackMade, "<close>"}));
        EXPECT_EQ(filesIn(cardDir.path()), QStringList{"fw.bin"});
        EXPECT_EQ(kcvtest::readAll(cardDir.file("fw.bin")), "the firmware already on the card");
        EXPECT_EQ(kcvtest::readAll(fallback + "fw.bin"), firmwareBody("fw.bin"));
    }
}

// A card folder copied from another system may hold a link where the firmware goes: the firmware
// takes the link's place, and whatever the link names (a file of the user's, another file of the card,
// nothing) stays as it was.
TEST_F(UpdaterInstallRun, TheFirmwareCopyReplacesALinkAndNeverWritesThroughIt)
{
    for (const char* kind : {"outside", "inside", "dangling"}) {
        SCOPED_TRACE(kind);
        view.shown.clear();
        QDir(cardDir.path()).removeRecursively();
        kcvtest::TempDir outside;
        outside.write("key", "the user's key");
        const QString other = cardDir.write("other.bin", "the card's other file");
        // The link leads outside the card, to another file of the card, or to a name that does not
        // exist.
        const QString pointed = QByteArray(kind) == "outside"  ? outside.file("key")
                                : QByteArray(kind) == "inside" ? other
                                                               : cardDir.file("gone");
        ASSERT_TRUE(QFile::link(pointed, cardDir.file("fw.bin")));
        // Snapshot of the outside folder, compared after the run to show that nothing there
        // changed.
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(outside.path());
        core.m_versions.clear();
        SplitCommandLineFields(QString(kFirmwareOnly).replace("CARD/", cardDir.path() + "/"));
        addItem({"KCV-510HD", "fw.bin"});
        core.InstallUpdates();
        EXPECT_EQ(view.shown,
                  (QStringList{QString(kOnCard).replace("CARD/", cardDir.path() + "/"), "<close>"}));
        EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(outside.path())), QString());
        EXPECT_EQ(kcvtest::readAll(other), "the card's other file");
        EXPECT_FALSE(QFileInfo::exists(cardDir.file("gone")));
        // A regular file holding the firmware has taken the link's place.
        EXPECT_FALSE(QFileInfo(cardDir.file("fw.bin")).isSymLink());
        EXPECT_EQ(kcvtest::readAll(cardDir.file("fw.bin")), firmwareBody("fw.bin"));
    }
}

// The multi-file model's copies are not limited to a fixed number of files.
TEST_F(UpdaterInstallRun, MultiFileModelCopiesMoreThanTwentyFiles)
{
    SplitCommandLineFields(QString(k5300).replace("CARD/", cardDir.path() + "/"));
    QStringList names;
    for (int i = 0; i < 23; ++i) {
        // Zero-padded, so sorting by name gives creation order and the two lists compare directly.
        names << QString("part%1.bin").arg(i, 2, 10, QChar('0'));
        addItem({"KCV-5300HD", names.last()});
    }

    core.InstallUpdates();

    EXPECT_EQ(view.shown, (QStringList{QString(kOnCard).replace("CARD/", cardDir.path() + "/"), "<close>"}));
    EXPECT_EQ(filesIn(cardDir.path()), names);
    EXPECT_EQ(filesIn(exeDir.path()), QStringList{"Player"});
}

// A firmware item named like a program of the folder is only a firmware file in the download folder:
// with a wrong SHA-1 or a right one, every program stays as it was.
TEST_F(UpdaterInstallRun, FirmwareNamedLikeAProgramLeavesTheProgramsAlone)
{
    exeDir.write("KCV Updater", "the update program");
    exeDir.write("Geolaunch", "the launcher");
    const QStringList programs = filesIn(exeDir.path());
    // The folder holds these three programs before any run, in name order.
    ASSERT_EQ(programs, (QStringList{"Geolaunch", "KCV Updater", "Player"}));
    QList<QByteArray> before;
    for (const QString& program : programs)
        before << kcvtest::readAll(exeDir.file(program));
    SplitCommandLineFields(QString(kFirmwareOnly).replace("CARD/", cardDir.path() + "/"));

    // Every program name is tried with a wrong digest and then with a right one.
    for (const Body body : {Body::WrongSha, Body::Good}) {
        for (const QString& program : programs) {
            core.m_versions.clear();
            view.shown.clear();
            addItem({"KCV-510HD", program, body});
            core.InstallUpdates();
            const QString stored = QString(kOnCard).replace("CARD/", cardDir.path() + "/");
            const QStringList said = body == Body::Good
                                         ? QStringList{stored, "<close>"}
                                         : QStringList{kFirmwareHash, kNothingInstalled, "<close>"};
            EXPECT_EQ(view.shown, said) << program.toStdString();
            EXPECT_EQ(filesIn(exeDir.path()), programs);
            for (qsizetype i = 0; i < programs.size(); ++i)
                EXPECT_EQ(kcvtest::readAll(exeDir.file(programs[i])), before[i]) << programs[i].toStdString();
            // A good item lands on the card under the program's name; a refused one leaves nothing
            // there, read back as empty bytes.
            EXPECT_EQ(kcvtest::readAll(cardDir.file(program)),
                      body == Body::Good ? firmwareBody(program) : QByteArray())
                << program.toStdString();
        }
    }
    // No download folder or temporary file stays after all eight runs.
    EXPECT_EQ(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A firmware item named like a recording never takes that recording's place, on the card or in the
// save folder the firmware falls back to.
TEST_F(UpdaterInstallRun, FirmwareNamedLikeARecordingNeverReplacesIt)
{
    const QString name = "REC_20250101_120000_F.avi";
    // The failure text without the sentence about storing the file in the fallback folder.
    const QString failed =
        "The firmware update has been failed. \nPlease check that the SD card is properly recognized.";
    SplitCommandLineFields(QString(kFirmwareOnly).replace("CARD/", cardDir.path() + "/"));
    cardDir.write(name, "the card's recording");
    for (const bool savedToo : {false, true}) {
        SCOPED_TRACE(savedToo);
        core.m_versions.clear();
        view.shown.clear();
        QDir(fallback).removeRecursively();
        // A file of the same name already in the fallback folder must keep its bytes as well.
        if (savedToo) {
            QDir().mkpath(fallback);
            kcvtest::writeAll(fallback + name, "the saved recording");
        }
        addItem({"KCV-510HD", name});
        core.InstallUpdates();
        // With the fallback name taken too, only the plain failure is shown; otherwise the
        // firmware goes to the fallback folder.
        EXPECT_EQ(view.shown, (QStringList{savedToo ? failed : kFallbackMade, "<close>"}));
        EXPECT_EQ(kcvtest::readAll(cardDir.file(name)), "the card's recording");
        EXPECT_EQ(filesIn(cardDir.path()), QStringList{name});
        EXPECT_EQ(kcvtest::readAll(fallback + name), savedToo ? "the saved recording" : firmwareBody(name));
        EXPECT_EQ(filesIn(fallback), QStringList{name});
    }
}

// The user cancels while a file comes: the run stops there, says nothing more and copies no firmware;
// the player is the old one or the whole new one; one stopped for its new version runs again, one whose
// new version had not come was never stopped; nothing downloaded stays.
TEST_F(UpdaterInstallRun, ACancelStopsTheRunAndTheStoppedPlayerRunsAgain)
{
    // The player's new version, as addItem lists it.
    const QByteArray newPlayer = kcvtest::fakePlayerBytes() + kNewPlayerTail;
    const struct {
        const char* name;
        const char* slowPath;
        QByteArray player;  // what the player's file holds at the end
        bool stopped;
    } cases[] = {
        {"during the player's download", "/VozirOrivava_en/Player_", kcvtest::fakePlayerBytes(), false},
        {"during the firmware's download after the player's", "/VozirOrivava_en/fw.bin", newPlayer, true},
    };
    SplitCommandLineFields(QString(kBoth).replace("CARD/", cardDir.path() + "/"));
    // A long time-out, so the cancel rather than a time-out ends the slow download.
    core.m_nTimeoutMs = 60000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the old player on each pass, since the second case installs the new one.
        kcvtest::writeFakePlayer(playerPath);
        const qint64 running = markers.start(playerPath);
        ASSERT_NE(running, 0);
        const QList<qint64> before = markers.startedPids();
        // A separate core receives the cancel; the fixture's core only builds the items through
        // addItem.
        UpdaterCore run(&view);
        run.m_strBaseUrl = core.m_strBaseUrl;
        run.m_strExeFolder = exeDir.path();
        run.m_strTempRoot = tempRoot.path();
        run.m_nTimeoutMs = 60000;
        run.m_nStopWaitMs = 3000;
        core.m_versions.clear();
        addItem(kPlayer);
        addItem({"KCV-510HD", "fw.bin"});
        run.m_versions = core.m_versions;
        // The slow file is larger than the player and is sent with 1 ms between pieces, so the
        // cancel arrives mid-transfer.
        HttpTestResponse slow = HttpTestResponse::ok(kcvtest::readAll(playerPath) + QByteArray(100000, 's'));
        slow.trickleMs = 1;
        server.setResponse(c.slowPath, slow);
        server.clearRequests();
        view.shown.clear();
        // The user's click comes once the slow file is being sent.
        QTimer user;
        // Polls every 10 ms and cancels once the server has seen the slow request.
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (server.requestCount(c.slowPath) > 0)
                run.Cancel();
        });
        user.start(10);

        run.InstallUpdates();

        // The cancel is reported as E_ABORT, and nothing is shown but the close.
        EXPECT_EQ(g_DownloadResult, E_ABORT);
        EXPECT_EQ(view.shown, QStringList{"<close>"});
        EXPECT_EQ(kcvtest::readAll(playerPath), c.player);
        EXPECT_TRUE(QFileInfo(playerPath).isExecutable());
        EXPECT_EQ(filesIn(exeDir.path()), QStringList{"Player"});
        EXPECT_EQ(filesIn(cardDir.path()), QStringList());
        EXPECT_EQ(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(markers.terminated(running), c.stopped);
        EXPECT_EQ(kcvtest::isRunning(running), !c.stopped);
        // A stopped player was started again with the bytes its file now holds; one that was not
        // stopped is still the first process.
        const qint64 left = c.stopped ? markers.waitForNewStart(before, 10000) : running;
        ASSERT_NE(left, 0);
        EXPECT_EQ(markers.startedSize(left), c.player.size());
        ::kill(pid_t(left), SIGKILL);
        // The remaining process, killed just above, must be gone before the next pass starts a
        // player again.
        kcvtest::waitUntilGone(left, 10000);
    }
}

// The user cancels while a large download is checked or copied: the step under way stops within a
// step (the bar never reaches the end of that phase), nothing is put in place, no temporary file is
// left beside the player or on the card; the player runs on while its new version is checked, and one
// stopped for a checked new version runs again, the old one.
TEST_F(UpdaterInstallRun, ACancelDuringTheSha1CheckOrACopyStopsItAndInstallsNothing)
{
    const QString verifying = loadUpdaterString(QStringLiteral("UpdateStatusVerifying"), UiLanguage::English);
    const QString copying = loadUpdaterString(QStringLiteral("UpdateStatusCopying"), UiLanguage::English);
    // The 24 MiB extra make the check and the copy report many progress steps, leaving room to
    // cancel in mid-phase.
    const QByteArray bigPlayer = kcvtest::fakePlayerBytes() + kNewPlayerTail + QByteArray(24 << 20, 'p');
    const QByteArray bigFirmware = firmwareBody("fw.bin") + QByteArray(24 << 20, 'f');
    server.setBody("/VozirOrivava_en/Player_", bigPlayer);
    server.setBody("/VozirOrivava_en/fw.bin", bigFirmware);
    const struct {
        const char* name;
        QString fields;
        bool player;
        QString phase;
        bool stopped = false;
    } cases[] = {
        {"the player's SHA-1 check", kBoth, true, verifying},
        {"the player's copy beside the old one", kBoth, true, copying, true},
        {"the firmware's SHA-1 check", kFirmwareOnly, false, verifying},
        {"the firmware's copy to the card", kFirmwareOnly, false, copying},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kcvtest::writeFakePlayer(playerPath);
        // A player runs only in the cases that offer a player item.
        const qint64 running = c.player ? markers.start(playerPath) : 0;
        const QList<qint64> before = markers.startedPids();
        SplitCommandLineFields(QString(c.fields).replace("CARD/", cardDir.path() + "/"));
        UpdaterCore run(&view);
        run.m_strBaseUrl = core.m_strBaseUrl;
        run.m_strExeFolder = exeDir.path();
        run.m_strTempRoot = tempRoot.path();
        run.m_nStopWaitMs = 3000;
        if (c.player)
            run.m_versions.append({"Viewer", "Player_", "", "9.9", sha1Upper(bigPlayer), "the player"});
        run.m_versions.append({"KCV-510HD", "fw.bin", "", "9.9", sha1Upper(bigFirmware), "the firmware"});
        view.shown.clear();
        // The first item of the phase is the one cancelled: the player's when there is one.
        int cancelledAt = -1;
        int lastAfterCancel = -1;
        // Other phases and position 0 are ignored. The first nonzero position of the wanted phase
        // triggers the cancel, and any later one is recorded.
        view.onProgress = [&](int percent) {
            if (run.m_strStatus != c.phase || percent == 0)
                return;
            if (cancelledAt < 0) {
                cancelledAt = percent;
                run.Cancel();
            } else {
                lastAfterCancel = percent;
            }
        };

        run.InstallUpdates();
        view.onProgress = nullptr;

        ASSERT_GT(cancelledAt, 0);
        // After the cancel the phase never reached 100.
        EXPECT_LT(lastAfterCancel, 100);
        EXPECT_EQ(view.shown, QStringList{"<close>"});
        // Whatever the phase, the player's file keeps the old bytes.
        EXPECT_EQ(kcvtest::readAll(playerPath), kcvtest::fakePlayerBytes());
        EXPECT_EQ(filesIn(exeDir.path()), QStringList{"Player"});
        EXPECT_EQ(filesIn(cardDir.path()), QStringList());
        EXPECT_EQ(QDir(tempRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        if (running) {
            EXPECT_EQ(markers.terminated(running), c.stopped);
            EXPECT_EQ(kcvtest::isRunning(running), !c.stopped);
            const qint64 left = c.stopped ? markers.waitForNewStart(before, 10000) : running;
            ASSERT_NE(left, 0);
            EXPECT_EQ(markers.startedSize(left), kcvtest::fakePlayerBytes().size());
            ::kill(pid_t(left), SIGKILL);
            kcvtest::waitUntilGone(left, 10000);
        }
    }
}

// A firmware item named like any file of a recording (its video, the G-sensor and GPS file beside it,
// its event text) never takes that file's place on the card, and the firmware goes to the fallback
// folder instead; a firmware name of no recording replaces the card's older firmware as before.
TEST_F(UpdaterInstallRun, FirmwareNamedLikeARecordingsFileNeverReplacesIt)
{
    SplitCommandLineFields(QString(kFirmwareOnly).replace("CARD/", cardDir.path() + "/"));
    const struct {
        const char* name;
        // True for names the card must keep; the rest are plain firmware names.
        bool protectedName;
    } cases[] = {
        {"rec_20240302_140601.dat", true},  {"REC_20240302_140601.DAT", true},
        {"evt_20240302_140601.txt", true},  {"evtPM1_20240302_140601.gps", true},
        {"ndf0_20240302_140601.avi", true}, {"clip.MP4", true},
        {"FW_KCV510.bin", false},           {"record_notes.bin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cardDir.path()).removeRecursively();
        QDir(fallback).removeRecursively();
        cardDir.write(c.name, "the card's own file");
        core.m_versions.clear();
        view.shown.clear();
        addItem({"KCV-510HD", c.name});
        core.InstallUpdates();
        const QString stored = QString(kOnCard).replace("CARD/", cardDir.path() + "/");
        // A kept name sends the firmware to the fallback folder, while a plain name replaces the
        // card's file and shows the stored message.
        EXPECT_EQ(view.shown, (QStringList{c.protectedName ? kFallbackMade : stored, "<close>"}));
        EXPECT_EQ(filesIn(cardDir.path()), QStringList{c.name});
        EXPECT_EQ(kcvtest::readAll(cardDir.file(c.name)),
                  c.protectedName ? QByteArray("the card's own file") : firmwareBody(c.name));
        EXPECT_EQ(filesIn(fallback), c.protectedName ? QStringList{c.name} : QStringList());
    }
}

// A failed download names what it met, in the update program's language.
TEST_F(UpdaterInstallRun, AFailedDownloadNamesItsCause)
{
    SplitCommandLineFields(QString(kFirmwareOnly).replace("CARD/", cardDir.path() + "/"));
    core.m_nTimeoutMs = 300;
    HttpTestResponse silent = HttpTestResponse::ok("x");
    // The server accepts the request but sends no headers, so the 300 ms time-out ends it.
    silent.stallBeforeHeaders = true;
    const struct {
        const char* name;
        int country;
        std::function<void()> serve;
        QString message;
    } cases[] = {
        {"not found", 1, [] {},
         "KCV-510HD The download has been failed. The file was not found on the update server."},
        {"timed out", 1, [&] { server.setResponse("/VozirOrivava_en/fw.bin", silent); },
         "KCV-510HD The download has been failed. The update server did not answer in time."},
        {"refused", 1, [&] { core.m_strBaseUrl = "http://127.0.0.1:1/VozirOrivava_en/"; },
         "KCV-510HD The download has been failed. The update server could not be reached (connection refused "
         "or unknown server)."},
        {"refused, Korean", 82, [&] { core.m_strBaseUrl = "http://127.0.0.1:1/VozirOrivava_en/"; },
         QString::fromUtf8(
             "KCV-510HD 다운로드를 실패하였습니다. 업데이트 서버에 연결할 수 없습니다(연결 거부 "
             "또는 알 수 없는 서버).")},
    };
    // Saved so that each case starts from the test server's address after a refused case has
    // changed it.
    const QString baseUrl = core.m_strBaseUrl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_CountryCode = c.country;
        // Country 82 runs in Korean and the others in English; the message starts with the model
        // name.
        const UiLanguage language = c.country == 82 ? UiLanguage::Korean : UiLanguage::English;
        setUiLanguage(language);
        core.m_strBaseUrl = baseUrl;
        // The digest does not matter, because each download fails before any check.
        core.m_versions = {{"KCV-510HD", "fw.bin", "", "9.9", sha1Upper("x"), ""}};
        view.shown.clear();
        c.serve();
        core.InstallUpdates();
        // The cause sentence follows the failure text, then comes the nothing-installed text in
        // the same language.
        EXPECT_EQ(
            view.shown,
            (QStringList{c.message, loadUpdaterString(QStringLiteral("UpdateNothingInstalled"), language),
                         "<close>"}));
        EXPECT_EQ(filesIn(cardDir.path()), QStringList());
    }
}

TEST(UpdaterSha1, ChunkedDigestMatchesTheWholeFileDigest)
{
    kcvtest::TempDir dir;
    // Sizes around the chunk boundary, and an empty file.
    for (const qint64 size : {qint64(0), qint64(1), kSha1ChunkBytes - 1, kSha1ChunkBytes, kSha1ChunkBytes + 1,
                              2 * kSha1ChunkBytes + 7}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // Varying bytes, so a chunk read twice or skipped would change the digest.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + 7) % 251);
        const QString path = dir.write(QString("f%1").arg(size), bytes);
        EXPECT_EQ(Sha1OfFile(path), sha1Upper(bytes)) << size;
    }
    // The well-known SHA-1 of "abc", in the upper-case hex that Sha1OfFile returns.
    EXPECT_EQ(Sha1OfFile(dir.write("abc", "abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // An unreadable file gives an empty digest.
    EXPECT_EQ(Sha1OfFile(dir.file("missing")), QString());
}

TEST(UpdaterSha1, OnlyAReadableFileWithTheListedDigestToTheLetterMatches)
{
    kcvtest::TempDir dir;
    const QString abc = dir.write("abc", "abc");
    const QString empty = dir.write("empty", QByteArray());
    const QString abcSha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";
    struct Case {
        const char* name;
        QString path;
        QString listed;
        bool matches;
        QString digest;
    };
    // DA39A3EE5E6B4B0D3255BFEF95601890AFD80709 is the SHA-1 of empty input, so it matches only the
    // empty file.
    const Case cases[] = {
        {"same digest", abc, abcSha1, true, abcSha1},
        {"lower-case listing", abc, abcSha1.toLower(), false, abcSha1},
        {"other digest", abc, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", false, abcSha1},
        {"empty listing", abc, QString(), false, abcSha1},
        {"empty file", empty, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", true,
         "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        // An unreadable file's empty digest must not pass for an empty listing.
        {"missing file, empty listing", dir.file("missing"), QString(), false, QString()},
        {"missing file", dir.file("missing"), abcSha1, false, QString()},
    };
    for (const Case& c : cases) {
        // Preset so that each call must overwrite the out-digest, with an empty string for a
        // missing file.
        QString digest = "unset";
        EXPECT_EQ(FileMatchesSha1(c.path, c.listed, &digest), c.matches) << c.name;
        EXPECT_EQ(digest, c.digest) << c.name;
        // Without the out-pointer the answer is the same.
        EXPECT_EQ(FileMatchesSha1(c.path, c.listed), c.matches) << c.name;
    }
}

}  // namespace
