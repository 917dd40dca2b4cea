#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

// Started without fields the update program ends at once, before it needs a window system.
TEST(UpdaterProcess, WithoutFieldsExitsAtOnceWithoutADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const QStringList& args : {QStringList(), QStringList({""})}) {
        QProcess updater;
        updater.setProcessEnvironment(env);
        updater.start(QStringLiteral(KCV_BIN_DIR "/KCV Updater"), args);
        ASSERT_TRUE(updater.waitForFinished(20000)) << updater.errorString().toStdString();
        EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardError().toStdString();
    }
}
