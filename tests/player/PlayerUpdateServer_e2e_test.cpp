// The built player started against an update server that trickles its version list one byte at a
// time and answers the map page without end: the start-up check ends with its time-out, the window
// shows and closes as a user would close it.

#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>

namespace {

using kcvtest::HttpTestResponse;

const QString kPlayer = QStringLiteral(KCV_BIN_DIR "/Kestrova Carvault PC Player");

TEST(PlayerUpdateServer, ATricklingServerEndsTheStartUpCheckAndTheWindowShows)
{
    kcvtest::HttpTestServer server;
    // Two hundred seconds for the whole list, far beyond the check's deadline.
    HttpTestResponse trickle = HttpTestResponse::ok(QByteArray(100, ';'));
    trickle.trickleMs = 2000;
    server.setResponse("/VozirOrivava_en/VozirOrivava.txt", trickle);
    HttpTestResponse endless = HttpTestResponse::ok("<html>");
    endless.repeatTo = qint64(1) << 32;
    endless.sendContentLength = false;
    server.setResponse("/VozirOrivava/adver.html", endless);

    kcvtest::TempDir home;
    QDir().mkpath(home.file("home/Desktop"));
    {
        QSettings registry(home.file("config/Kestrova Carvault/registry.ini"), QSettings::IniFormat);
        registry.setValue("Software/Kestrova Carvault PC Player/UpdateServer",
                          "sz:" + QString::fromLatin1(server.baseUrl()) + "/");
    }
    const QString script = home.write("script.txt", "wait 2000\nclose\n");
    const QString log = home.file("driver.log");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.file("home"));
    env.insert("XDG_CONFIG_HOME", home.file("config"));
    env.insert("XDG_DATA_HOME", home.file("data"));
    env.insert("LANG", "en_US.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("QT_LOGGING_RULES", "qt.qpa.*=false\nkcv.player.update.debug=true");
    env.insert("KCV_PLAYER_TEST_SCRIPT", script);
    env.insert("KCV_PLAYER_TEST_LOG", log);
    QProcess player;
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start(kPlayer, {});
    ASSERT_TRUE(player.waitForStarted(10000));
    // Only a hung program reaches this bound; the trickle alone would take longer. A grab of the shown
    // window is kept for people when KCV_GRAB_DIR names a folder.
    const QByteArray grabDir = qgetenv("KCV_GRAB_DIR");
    bool grabbed = grabDir.isEmpty();
    QElapsedTimer bound;
    bound.start();
    while (!player.waitForFinished(200)) {
        if (!grabbed && kcvtest::readAll(log).contains("\nrun wait")) {
            QProcess::execute("import",
                              {"-window", "root", QString::fromLocal8Bit(grabDir) + "/update-server.png"});
            grabbed = true;
        }
        if (bound.elapsed() > 180000) {
            player.kill();
            player.waitForFinished(5000);
            ADD_FAILURE() << "the player did not end";
            break;
        }
    }
    const QString output = QString::fromUtf8(player.readAll());

    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << output.toStdString();
    const QStringList lines = QString::fromUtf8(kcvtest::readAll(log)).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << output.toStdString();
    EXPECT_TRUE(lines[1].startsWith("state ")) << "the window was shown and idle";
    EXPECT_TRUE(lines.contains("run close")) << output.toStdString();
    // The list ended with the time-out's failure, and the check asked for nothing more.
    EXPECT_TRUE(output.contains("ERROR CODE(800C000B)")) << output.toStdString();
    EXPECT_EQ(server.requestCount("/VozirOrivava_en/VozirOrivava.txt"), 1);
    for (const kcvtest::HttpTestRequest& request : server.requests())
        EXPECT_TRUE(request.rawPath == "/VozirOrivava_en/VozirOrivava.txt" ||
                    request.rawPath == "/VozirOrivava/adver.html")
            << request.rawPath.toStdString();
}

}  // namespace
