// The built player started against update servers that do not answer as they should: one that
// trickles its version list one byte at a time (and answers the map page without end), and one that
// takes the connection and never answers. The window shows and answers while the check waits, an
// open goes ahead, and closing the window ends the check.

#include "PlayerProgram.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

#include <iostream>

namespace {

using kcvtest::HttpTestResponse;

TEST(PlayerUpdateServer, ATricklingServerHoldsNeitherTheWindowNorItsClose)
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

    // What the panes show is logged between the steps; the steps' order is what is checked here.
    QStringList lines = QString::fromUtf8(kcvtest::readAll(log)).split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("shows ")); });
    ASSERT_GE(lines.size(), 4) << output.toStdString();
    EXPECT_TRUE(lines[1].startsWith("ready ")) << "the window was shown, painted and idle";
    EXPECT_TRUE(lines[2].startsWith("state "));
    EXPECT_TRUE(lines.contains("run close")) << output.toStdString();
    // The list was still coming when the window closed (the trickle takes minutes): the close ended
    // it, and the check asked for nothing more.
    EXPECT_TRUE(output.contains("ERROR CODE(80004004)")) << output.toStdString();
    EXPECT_EQ(server.requestCount("/VozirOrivava_en/VozirOrivava.txt"), 1);
    for (const kcvtest::HttpTestRequest& request : server.requests())
        EXPECT_TRUE(request.rawPath == "/VozirOrivava_en/VozirOrivava.txt" ||
                    request.rawPath == "/VozirOrivava/adver.html")
            << request.rawPath.toStdString();
}

// A server that takes the connection and never answers: the window is ready, and a folder opened
// meanwhile is opened, while the start-up check still waits for the list (it waits up to its 30 s
// time-out, and the whole script is over long before: the close ends the list's download). The times
// the driver took are printed for people.
TEST(PlayerUpdateServer, ASilentServerHoldsNeitherTheWindowNorAnOpen)
{
    kcvtest::HttpTestServer server;
    HttpTestResponse silent;
    silent.stallBeforeHeaders = true;
    server.setResponse("/VozirOrivava_en/VozirOrivava.txt", silent);

    kcvtest::TempDir home;
    QDir().mkpath(home.file("home/Desktop"));
    kcvtest::TempDir folder;
    folder.write("VIDEO/notes.txt", "not a recording");
    const QString log = home.file("driver.log");
    kcvtest::PlayerProgramRun how;
    how.updateServer = "sz:" + QString::fromLatin1(server.baseUrl()) + "/";
    how.extraEnv.insert("QT_LOGGING_RULES", "qt.qpa.*=false\nkcv.player.update.debug=true");
    const kcvtest::PlayerProgramEnd end =
        kcvtest::runPlayerProgram(home, {"open " + folder.path(), "wait 200", "close"}, log, how);
    const QString& output = end.output;

    EXPECT_TRUE(end.ended) << "the player did not end";
    EXPECT_GE(end.code, 0) << output.toStdString();
    const QStringList lines = QString::fromUtf8(kcvtest::readAll(log)).split('\n', Qt::SkipEmptyParts);
    const qsizetype ready = lines.indexOf(QRegularExpression("^ready \\d+$"));
    const qsizetype open = lines.indexOf("run open " + folder.path());
    ASSERT_GE(ready, 0) << lines.join('\n').toStdString();
    ASSERT_GE(open, 0) << lines.join('\n').toStdString();
    // The open's own lines (the chooser's answer) come before its time.
    const qsizetype took = lines.indexOf(QRegularExpression("^took \\d+$"), open);
    ASSERT_GT(took, open) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.mid(open + 1, took - open - 1).join('\n').contains("run "))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("run close"));
    // The list was asked for once and never answered: its download ended only with the close.
    EXPECT_EQ(server.requestCount("/VozirOrivava_en/VozirOrivava.txt"), 1);
    EXPECT_TRUE(output.contains("ERROR CODE(80004004)")) << output.toStdString();
    EXPECT_FALSE(output.contains("ERROR CODE(800C000B)")) << output.toStdString();
    std::cout << "silent server: window ready after " << lines[ready].section(' ', 1).toStdString()
              << " ms, the open took " << lines[took].section(' ', 1).toStdString() << " ms\n";
}

}  // namespace
