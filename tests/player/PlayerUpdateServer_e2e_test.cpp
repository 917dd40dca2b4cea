// The built player started against an update server that trickles its version list one byte at a
// time and answers the map page without end: the start-up check ends with its time-out, the window
// shows and closes as a user would close it.

#include "PlayerProgram.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

namespace {

using kcvtest::HttpTestResponse;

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
    const QString log = home.file("driver.log");
    kcvtest::PlayerProgramRun how;
    how.updateServer = "sz:" + QString::fromLatin1(server.baseUrl()) + "/";
    how.extraEnv.insert("QT_LOGGING_RULES", "qt.qpa.*=false\nkcv.player.update.debug=true");
    // A grab of the shown window is kept for people when KCV_GRAB_DIR names a folder.
    how.poll = kcvtest::ScreenGrabAt("\nrun wait", "update-server.png");
    // Only a hung program reaches this bound; the trickle alone would take longer.
    how.boundMs = 180000;
    const kcvtest::PlayerProgramEnd end = kcvtest::runPlayerProgram(home, {"wait 2000", "close"}, log, how);
    const QString& output = end.output;

    EXPECT_TRUE(end.ended) << "the player did not end";
    EXPECT_GE(end.code, 0) << output.toStdString();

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
