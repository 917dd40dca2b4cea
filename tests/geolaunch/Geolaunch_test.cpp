/*
 * Runs the built Geolaunch launcher as a child process from a temporary folder, with or without a
 * KSV_MapViewer program copied in beside it, and checks both sides of it. ViewerFolder builds that
 * folder, reads the pids the viewer writes to its log, and on destruction sends SIGTERM to any of
 * those that still run. runLauncher captures the exit code and merged output of one launcher run.
 * The MapViewerLink tests point the player's registry value at the folder, so StartLauncher runs
 * the launcher there before Search, SendPosition and SendClose talk to the viewer.
 */
#include "player/map/MapViewerCommand.h"
#include "player/map/MapViewerLink.h"

#include "platform/Registry.h"
#include "support/MessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace {

// Leaves a socket file that nobody listens on, as a viewer that crashed would.
bool makeStaleSocket(const QString& path)
{
    // The socket is bound but never listened on, so the file stays behind and connections to it
    // are refused. The path is copied without its terminator; the zero-initialised addr supplies
    // it when the path is shorter than sun_path.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

bool processRuns(qint64 pid)
{
    // A missing /proc entry means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter sits two characters after the last ')', since the command name in
    // parentheses may itself hold ')'. For "42 (a) b) S 1", it is 'S'. A zombie ('Z') counts as
    // not running.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}

// An install folder in a temporary place: Geolaunch, and the stand-in viewer when asked.
class ViewerFolder {
public:
    explicit ViewerFolder(bool withViewer)
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral(KCV_GEOLAUNCH), launcher()));
        if (withViewer) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(KCV_MAPVIEWER_STANDIN), dir_.file("KSV_MapViewer")));
        }
    }
    ~ViewerFolder()
    {
        // Only pids that still run are signalled, so a failed test leaves no viewer behind.
        for (qint64 pid : viewerPids()) {
            if (processRuns(pid))
                ::kill(pid_t(pid), SIGTERM);
        }
    }
    QString path() const { return dir_.path(); }
    QString launcher() const { return dir_.file("Geolaunch"); }
    QByteArray log() const { return kcvtest::readAll(dir_.file("KSV_MapViewer.log")); }
    QList<qint64> viewerPids() const
    {
        QList<qint64> pids;
        // The viewer logs lines such as "pid 1234". mid(4) drops the "pid " prefix.
        for (const QByteArray& line : log().split('\n')) {
            if (line.startsWith("pid "))
                pids.append(line.mid(4).toLongLong());
        }
        return pids;
    }

private:
    kcvtest::TempDir dir_;
};

struct LauncherRun {
    int exitCode = -1;
    QByteArray output;
};

LauncherRun runLauncher(const QString& program, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Leak reports at exit would otherwise add output and could change the exit code.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start(program, args);
    EXPECT_TRUE(launcher.waitForFinished(60000)) << launcher.errorString().toStdString();
    LauncherRun run;
    // A crash or kill maps to -1, so it can never pass for exit code 0 or 1.
    run.exitCode = launcher.exitStatus() == QProcess::NormalExit ? launcher.exitCode() : -1;
    run.output = launcher.readAll();
    return run;
}

}  // namespace

// Without a viewer beside it (or with one that cannot run), the launcher ends at once with 1 and a line
// that names the viewer's path, whatever it is given; nothing else is written.
TEST(Geolaunch, WithoutAViewerEndsAtOnceWithOneAndNamesIt)
{
    // Covers a viewer file that is absent and one that exists but is not a program.
    for (const bool unrunnable : {false, true}) {
        ViewerFolder folder(false);
        const QString viewer = folder.path() + "/KSV_MapViewer";
        if (unrunnable) {
            QFile file(viewer);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not a program\n") > 0);
        }
        for (const QStringList& args :
             {QStringList(), QStringList({"--help"}), QStringList({"-x", "", "a b", "KSV_MapViewer"})}) {
            SCOPED_TRACE((unrunnable ? "unrunnable " : "missing ") + args.join(' ').toStdString());
            const LauncherRun run = runLauncher(folder.launcher(), args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.output.startsWith("Geolaunch: the map viewer " + QFile::encodeName(viewer) +
                                              " could not be started: "))
                << run.output.constData();
            EXPECT_EQ(run.output.count('\n'), 1) << run.output.constData();
        }
    }
}

TEST(Geolaunch, StartsTheViewerBesideItselfWhichThePlayerFeedsAndCloses)
{
    ViewerFolder folder(true);
    // A leftover socket file at the link's path must not make Search report a viewer.
    ASSERT_TRUE(makeStaleSocket(copyDataSocketPath(kMapViewerTitle)));
    MapViewerLink link;
    EXPECT_FALSE(link.Search());
    // StartLauncher looks for the launcher in the folder this registry value names.
    ASSERT_TRUE(RegSetString(kPlayerRegistryKey, kMapViewerFolderValueName, folder.path()));
    ASSERT_EQ(MapViewerLink::StartLauncher(), TRUE);

    EXPECT_TRUE(kcvtest::waitUntil([&] { return link.Search(); }, 10000)) << folder.log().constData();
    ASSERT_TRUE(link.IsFound());
    EXPECT_EQ(link.SendPosition(-10.5, 20.25), TRUE);
    EXPECT_EQ(link.SendClose(), TRUE);

    const QList<qint64> pids = folder.viewerPids();
    ASSERT_EQ(pids.size(), 1);
    EXPECT_TRUE(kcvtest::waitUntil([&] { return !processRuns(pids[0]); }, 10000));
    // The 24 is the length of the quoted coordinate pair. The close message 0x9998 carries
    // nothing.
    EXPECT_TRUE(folder.log().endsWith("listening\n0x9999 24 '-10.500000','20.250000'\n0x9998 0 \n"))
        << folder.log().constData();
    // After the close, the viewer has exited, so a fresh search finds nothing.
    link.Search();
    EXPECT_FALSE(link.IsFound());
}

TEST(Geolaunch, TwoRunsStartTwoViewers)
{
    ViewerFolder folder(true);
    // Arguments are ignored. Each run exits 0 silently and starts its own viewer, hence two pids.
    for (const QStringList& args : {QStringList(), QStringList({"ignored"})}) {
        const LauncherRun run = runLauncher(folder.launcher(), args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, QByteArray());
    }
    EXPECT_TRUE(kcvtest::waitUntil([&] { return folder.viewerPids().size() == 2; }, 10000))
        << folder.log().constData();
}

TEST(MapViewerLink, StartLauncherFailsWithoutALauncher)
{
    kcvtest::TempDir empty;
    ASSERT_TRUE(RegSetString(kPlayerRegistryKey, kMapViewerFolderValueName, empty.path()));
    // An empty folder holds no launcher to run.
    EXPECT_EQ(MapViewerLink::StartLauncher(), FALSE);
}

// The launcher says by its exit code that the viewer beside it could not start: the player hears it.
TEST(MapViewerLink, StartLauncherFailsWhenTheLauncherCouldNotStartTheViewer)
{
    ViewerFolder folder(false);
    ASSERT_TRUE(RegSetString(kPlayerRegistryKey, kMapViewerFolderValueName, folder.path()));
    // The launcher is present, but with no viewer it exits 1, and StartLauncher turns that into
    // FALSE.
    EXPECT_EQ(MapViewerLink::StartLauncher(), FALSE);
}
