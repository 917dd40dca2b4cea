/*
 * Runs the built update program as a child process with no fields and checks how it ends. With no
 * display it must exit normally with code 0, print its start text on standard error and nothing on
 * standard output. On an offscreen window system it must also write that text to a message log.
 * baseEnvironment fixes locale and leak checking so output compares byte for byte.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>

namespace {

const QByteArray kStartedAlone =
    "KCV Updater is started by the PC player when it finds an update, and does nothing on its own.\n"
    "To look for updates, start the PC player.\n"
    "Usage: KCV Updater <player item>/<player version>/<device model>/<firmware version>/<card folder>\n";

QProcessEnvironment baseEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Leak reports would be added to standard error and could change the exit code, breaking the
    // exact comparisons.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("LANG", "en_US.UTF-8");
    // LC_ALL would take precedence over LANG, so it is dropped to keep the English UTF-8 locale.
    env.remove("LC_ALL");
    env.remove("KCV_UPDATER_MESSAGE_LOG");
    return env;
}

}  // namespace

// Started without fields the update program ends at once with 0, before it needs a window system, and
// says on standard error how it is started.
TEST(UpdaterProcess, WithoutFieldsExitsAtOnceWithoutADisplay)
{
    QProcessEnvironment env = baseEnvironment();
    // With no display variables the xcb platform has nothing to connect to, so the run passes only
    // if the program ends before opening one.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    // No arguments and one empty argument both count as started without fields.
    for (const QStringList& args : {QStringList(), QStringList({""})}) {
        QProcess updater;
        updater.setProcessEnvironment(env);
        updater.start(QStringLiteral(KCV_BIN_DIR "/KCV Updater"), args);
        ASSERT_TRUE(updater.waitForFinished(20000)) << updater.errorString().toStdString();
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(updater.exitCode(), 0);
        EXPECT_EQ(updater.readAllStandardError(), kStartedAlone);
        EXPECT_EQ(updater.readAllStandardOutput(), QByteArray());
    }
}

// Opened from a file manager (a window system, no terminal) it says the same in a box, then ends.
TEST(UpdaterProcess, WithoutFieldsOnADesktopSaysSoInABox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("boxes");
    QProcessEnvironment env = baseEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KCV_UPDATER_MESSAGE_LOG", log);
    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.start(QStringLiteral(KCV_BIN_DIR "/KCV Updater"), QStringList());
    ASSERT_TRUE(updater.waitForFinished(20000)) << updater.errorString().toStdString();
    EXPECT_EQ(updater.exitCode(), 0);
    EXPECT_EQ(updater.readAllStandardError(), kStartedAlone);
    QFile boxes(log);
    ASSERT_TRUE(boxes.open(QIODevice::ReadOnly));
    // The box holds the text up to the newline before the usage line, then one 0x1E byte; the
    // usage line goes only to standard error.
    EXPECT_EQ(boxes.readAll(), kStartedAlone.first(kStartedAlone.indexOf("\nUsage")) + '\x1e');
}
