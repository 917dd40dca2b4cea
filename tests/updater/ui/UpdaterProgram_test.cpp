#include "platform/NetworkLibrary.h"
#include "platform/StringTable.h"
#include "platform/UrlDownload.h"
#include "support/HttpTestServer.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/VersionListText.h"
#include "updater/FakePlayer.h"
#include "updater/ui/KCVUpdaterDlg.h"
#include "updater/ui/MessageLogHook.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>

#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kNewPlayerTail = "\nversion 2 of the stand-in\n";
const QByteArray kFirmware = "firmware " + QByteArray(150000, 'f');

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void writeServerSetting(const QString& configHome, const kcvtest::HttpTestServer& server)
{
    QSettings registry(configHome + "/Kestrova Carvault/registry.ini", QSettings::IniFormat);
    registry.setValue("Software/Kestrova Carvault PC Player/UpdateServer",
                      "sz:" + QString::fromLatin1(server.baseUrl()));
}

// A new user's environment in English, the program's boxes logged to log and answered.
QProcessEnvironment programEnvironment(const QString& home, const QString& configHome, const QString& log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", configHome);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LANG", "en_US.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert(kMessageLogVariable, log);
    env.remove("http_proxy");
    env.remove("HTTP_PROXY");
    return env;
}

// The update program as installed, in folder: the network module it loads lies beside it.
QString installUpdater(const kcvtest::TempDir& folder)
{
    const QString updater = folder.file("KCV Updater");
    if (!QFile::copy(QStringLiteral(KCV_BIN_DIR "/KCV Updater"), updater) ||
        !QFile::copy(QStringLiteral(KCV_BIN_DIR "/libkcv_network.so"), folder.file("libkcv_network.so")))
        return {};
    return updater;
}

// An environment as posix_spawn takes it: the texts and the null-ended array of pointers to them.
struct EnvironmentText {
    explicit EnvironmentText(const QProcessEnvironment& env)
    {
        for (const QString& entry : env.toStringList())
            texts << entry.toLocal8Bit();
        for (QByteArray& entry : texts)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
    }
    QList<QByteArray> texts;
    std::vector<char*> pointers;
};

// Waits up to a minute for the program started as pid to end; one that does not is killed and
// false returned.
bool waitForProgram(pid_t pid, int& status)
{
    QElapsedTimer clock;
    clock.start();
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && clock.elapsed() < 60000)
        QThread::msleep(20);
    if (done == 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return done != 0;
}

QStringList loggedMessages(const QString& log)
{
    QStringList messages = QString::fromUtf8(kcvtest::readAll(log)).split(kMessageLogSeparator);
    if (!messages.isEmpty() && messages.last().isEmpty())
        messages.removeLast();
    return messages;
}

struct ProgramCase {
    const char* name;
    QString fields;  // "CARD/" stands for the card folder
    QStringList messages;
    bool playerReplaced;
    QStringList onCard;
    QStringList besideProgram;  // nothing downloaded stays there
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kInstalledAndCard =
    "The PC player has been completed and the firmware file is stored in the SD card(CARD/). \nTo complete "
    "the firmware update, must turn on the power of main unit after inserting the SD card into the main "
    "unit. \nRestart the PC player.";
// The player goes on running, so nothing says that it restarts.
const QString kOnCard =
    "The firmware file is stored in the SD card(CARD/). \nTo complete the firmware update, must turn on the "
    "power of main unit after inserting the SD card into the main unit.";

const ProgramCase kCases[] = {
    {"PlayerAndFirmware",
     "Viewer/1.4/KCV-510HD/2.0/CARD/",
     {kInstalledAndCard},
     true,
     {"fw510.bin"},
     {"KCV Updater", "Player", "libkcv_network.so"}},
    {"FirmwareOnly",
     "//KCV-510HD/2.0/CARD/",
     {kOnCard},
     false,
     {"fw510.bin"},
     {"KCV Updater", "Player", "libkcv_network.so"}},
    {"NothingNew",
     "Viewer/1.5/KCV-510HD/2.1/CARD/",
     {"There is no newer version to install."},
     false,
     {},
     {"KCV Updater", "Player", "libkcv_network.so"}},
};

class UpdaterProgram : public testing::TestWithParam<ProgramCase> {};

// The built program against a loopback server, as the player starts it: the running player is stopped,
// replaced and started again, the firmware reaches the card, every message is logged in order, and the
// program ends by itself with 0.
TEST_P(UpdaterProgram, RunsToTheEndByItself)
{
    const ProgramCase& c = GetParam();
    kcvtest::FakePlayerMarkers markers;
    kcvtest::HttpTestServer server;
    kcvtest::TempDir exeDir;
    kcvtest::TempDir cardDir;
    kcvtest::TempDir home;
    kcvtest::TempDir config;
    kcvtest::TempDir tmp;

    const QString updater = installUpdater(exeDir);
    ASSERT_FALSE(updater.isEmpty());
    const QString playerPath = kcvtest::writeFakePlayer(exeDir.file("Player"));
    const QByteArray oldPlayer = kcvtest::fakePlayerBytes();
    const QByteArray newPlayer = oldPlayer + kNewPlayerTail;

    kcvtest::serveVersionList(server, "/VozirOrivava_en/",
                              {{"Viewer", "Player_", "viewer.txt", "1.5", newPlayer, "Faster start"},
                               {"KCV-510HD", "fw510.bin", "fw.txt", "2.1", kFirmware, "Better night video"}});

    writeServerSetting(config.path(), server);

    const qint64 running = markers.start(playerPath);
    ASSERT_NE(running, 0);
    const QList<qint64> before = markers.startedPids();

    const QString log = home.file("messages.log");
    QProcess program;
    QProcessEnvironment env = programEnvironment(home.path(), config.path(), log);
    env.insert("TMPDIR", tmp.path());
    program.setProcessEnvironment(env);

    const QString cardRoot = cardDir.path() + "/";
    program.start(updater, {QString(c.fields).replace("CARD/", cardRoot)});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool finished = program.waitForFinished(60000);
    if (!finished)
        ::kill(pid_t(program.processId()), SIGKILL);
    ASSERT_TRUE(finished);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    const QStringList messages = loggedMessages(log);
    QStringList expected = c.messages;
    expected.replaceInStrings("CARD/", cardRoot);
    EXPECT_EQ(messages, expected);

    EXPECT_EQ(kcvtest::readAll(playerPath), c.playerReplaced ? newPlayer : oldPlayer);
    EXPECT_TRUE(QFileInfo(playerPath).isExecutable());
    EXPECT_EQ(markers.terminated(running), c.playerReplaced);
    if (c.playerReplaced) {
        const qint64 restarted = markers.waitForNewStart(before, 10000);
        ASSERT_NE(restarted, 0);
        EXPECT_EQ(markers.startedSize(restarted), newPlayer.size());
    } else {
        EXPECT_TRUE(kcvtest::isRunning(running));
    }
    EXPECT_EQ(filesIn(cardDir.path()), c.onCard);
    for (const QString& file : c.onCard)
        EXPECT_EQ(kcvtest::readAll(cardDir.file(file)), kFirmware);
    EXPECT_EQ(filesIn(exeDir.path()), c.besideProgram);
    // The private download folder went with the run.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Runs, UpdaterProgram, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProgramCase>& info) {
                             return std::string(info.param.name);
                         });

// The player may start the program with its output on a pipe it no longer reads; the program's log
// lines then meet a dead pipe, which must not end the run.
TEST(UpdaterProgramOutput, ADeadPipeDoesNotEndTheRun)
{
    kcvtest::HttpTestServer server;
    kcvtest::TempDir exeDir;
    kcvtest::TempDir cardDir;
    kcvtest::TempDir home;
    kcvtest::TempDir config;
    const QString updater = installUpdater(exeDir);
    ASSERT_FALSE(updater.isEmpty());
    writeServerSetting(config.path(), server);
    const QString log = home.file("messages.log");

    EnvironmentText envp(programEnvironment(home.path(), config.path(), log));
    QByteArray path = QFile::encodeName(updater);
    QByteArray fields = QFile::encodeName("Viewer/1.4///" + cardDir.path() + "/");
    char* argv[] = {path.data(), fields.data(), nullptr};

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ::close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // An ignored SIGPIPE would be inherited and hide the program's own handling.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, path.constData(), &actions, &attributes, argv, envp.pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    ASSERT_EQ(spawned, 0);

    int status = 0;
    ASSERT_TRUE(waitForProgram(pid, status));
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The test server has no version list: the run names that cause.
    EXPECT_EQ(loggedMessages(log), QStringList{NoUpdateMessage(INET_E_RESOURCE_NOT_FOUND)});
}

// Under a file-size limit smaller than the firmware (a user's or a service's limit), the download's
// write fails with EFBIG: the program reports it and ends by itself, rather than dying by SIGXFSZ with a
// piece of the file left behind.
TEST(UpdaterProgramOutput, AFileSizeLimitFailsTheDownloadAndNotTheProgram)
{
    kcvtest::HttpTestServer server;
    kcvtest::TempDir exeDir;
    kcvtest::TempDir cardDir;
    kcvtest::TempDir home;
    kcvtest::TempDir config;
    kcvtest::TempDir tmp;
    const QString updater = installUpdater(exeDir);
    ASSERT_FALSE(updater.isEmpty());
    kcvtest::serveVersionList(server, "/VozirOrivava_en/",
                              {{"KCV-510HD", "fw510.bin", "fw.txt", "2.1", kFirmware, "Better night video"}});
    writeServerSetting(config.path(), server);
    const QString log = home.file("messages.log");

    QProcessEnvironment env = programEnvironment(home.path(), config.path(), log);
    env.insert("TMPDIR", tmp.path());
    EnvironmentText envp(env);
    QByteArray path = QFile::encodeName(updater);
    QByteArray fields = QFile::encodeName("//KCV-510HD/2.0/" + cardDir.path() + "/");
    char* argv[] = {path.data(), fields.data(), nullptr};
    // The program starts with SIGXFSZ as the system sets it, and with a limit under the firmware's size.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    limit.rlim_cur = rlim_t(kFirmware.size() / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), nullptr, &attributes, argv, envp.pointers.data());
    setrlimit(RLIMIT_FSIZE, &saved);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);

    int status = 0;
    ASSERT_TRUE(waitForProgram(pid, status));
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const QStringList messages = loggedMessages(log);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("download has been failed")) << messages[0].toStdString();
    EXPECT_EQ(messages[1], "Nothing has been installed.");
    EXPECT_EQ(filesIn(cardDir.path()), QStringList());
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// A program folder without the network module (an update that replaced a program and not the module)
// or with a module of another interface version (one that replaced the module and not the program), and
// a stranger's library named like it on LD_LIBRARY_PATH, in the current folder and reached through an
// empty entry of that path: the program runs none of them. The check fails naming the program's missing
// part, not the server (which is never asked), and the program ends by itself.
TEST(UpdaterProgramModule, WithoutItNoOtherCopyRunsAndTheMessageNamesIt)
{
    const struct {
        const char* besideProgram;  // the module put in the program's folder, if any
        const char* reason;         // the loader's words on stderr
    } cases[] = {
        {nullptr, ": cannot open shared object file"},
        {KCV_OTHER_NETWORK, ": built for another interface than version 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        kcvtest::HttpTestServer server;
        kcvtest::TempDir exeDir;
        kcvtest::TempDir cardDir;
        kcvtest::TempDir home;
        kcvtest::TempDir config;
        kcvtest::TempDir searched;
        kcvtest::TempDir current;
        const QString updater = exeDir.file("KCV Updater");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KCV_BIN_DIR "/KCV Updater"), updater));
        const QString module = exeDir.file("libkcv_network.so");
        if (c.besideProgram) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.besideProgram), module));
        }
        for (const kcvtest::TempDir* folder : {&searched, &current})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KCV_DECOY_NETWORK), folder->file("libkcv_network.so")));
        writeServerSetting(config.path(), server);
        const QString log = home.file("messages.log");
        const QString marker = home.file("decoy.log");

        // The decoy tells when it is loaded: a library search that finds it does.
        qputenv("KCV_DECOY_MARKER", QFile::encodeName(marker));
        {
            const NetworkLibrary probe(QFile::encodeName(searched.file("libkcv_network.so")));
            EXPECT_FALSE(probe.isLoaded());
        }
        qunsetenv("KCV_DECOY_MARKER");
        ASSERT_TRUE(QFile::exists(marker));
        ASSERT_TRUE(QFile::remove(marker));

        QProcess program;
        QProcessEnvironment env = programEnvironment(home.path(), config.path(), log);
        env.insert("LD_LIBRARY_PATH", searched.path() + "::");
        env.insert("KCV_DECOY_MARKER", marker);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(current.path());
        program.start(updater, {"Viewer/1.4///" + cardDir.path() + "/"});
        ASSERT_TRUE(program.waitForStarted(10000));
        const bool finished = program.waitForFinished(60000);
        if (!finished)
            ::kill(pid_t(program.processId()), SIGKILL);
        ASSERT_TRUE(finished);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << qPrintable(errors);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_FALSE(QFile::exists(marker)) << kcvtest::readAll(marker).constData();
        const QStringList messages = loggedMessages(log);
        EXPECT_EQ(
            messages,
            QStringList{
                loadUpdaterString(QStringLiteral("UpdateCauseNoModule"), UiLanguage::English).arg(module)});
        EXPECT_FALSE(messages.join(' ').contains("server")) << qPrintable(messages.join(' '));
        EXPECT_TRUE(errors.contains(module + c.reason)) << qPrintable(errors);
        EXPECT_TRUE(server.requests().isEmpty());
        QStringList kept{"KCV Updater"};
        if (c.besideProgram)
            kept << "libkcv_network.so";
        EXPECT_EQ(filesIn(exeDir.path()), kept);
    }
}

}  // namespace
