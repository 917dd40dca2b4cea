/*
 * Tests the text the player sends to the map viewer and the local-socket link that carries it.
 * formatLf has to match printf's "%lf" in the C locale, whatever the C or Qt locale is. The link
 * finds the viewer through a socket under XDG_RUNTIME_DIR named by the viewer title, writes a
 * position frame and a close frame, and after the server goes away a new Search finds no viewer.
 */
#include "player/map/MapViewerLink.h"
#include "player/map/MapViewerCommand.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <clocale>
#include <cstdio>

namespace {

QByteArray printfLf(double value)
{
    // Big enough for the widest value tested: -1.7976931348623157e308 prints as a sign, 309
    // digits, a point and six decimals, 317 characters.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    return buffer;
}

// Reads from the peer until n bytes came or the time is up.
QByteArray readBytes(QLocalSocket* peer, qsizetype n)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    // Each wait is 50 ms and the whole read stops after 60 s, so a short reply makes the
    // comparison fail instead of hanging.
    while (got.size() < n && clock.elapsed() < 60000) {
        peer->waitForReadyRead(50);
        got += peer->readAll();
    }
    return got;
}

}  // namespace

TEST(MapViewerText, FormatsLikePrintfInTheCLocale)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.000000"},           {-0.0, "-0.000000"},          {12.5, "12.500000"},
        {-10.5, "-10.500000"},       {37.5665, "37.566500"},       {-126.978, "-126.978000"},
        {2.0000006, "2.000001"},     {1e-7, "0.000000"},           {-1e-7, "-0.000000"},
        {179.9999996, "180.000000"}, {1e10, "10000000000.000000"},
    };
    // Six decimals, rounded: 2.0000006 gives 2.000001 and 179.9999996 gives 180.000000. A negative
    // value that rounds to zero keeps its sign.
    for (const auto& c : cases)
        EXPECT_EQ(formatLf(c.value), QString::fromLatin1(c.text)) << c.text;
    // Values near a rounding half and at the double's extremes are checked against snprintf itself
    // rather than against hand-written text.
    for (double v : {0.1234565, 1.0000005, 45.123456789, -0.0000005, 1e300, -1.7976931348623157e308})
        EXPECT_EQ(formatLf(v).toLatin1(), printfLf(v)) << printfLf(v).constData();
}

TEST(MapViewerText, PositionTextIsLatitudeThenLongitudeWithoutTerminator)
{
    const QByteArray text = MapViewerPositionText(-10.5, 20.25);
    EXPECT_EQ(text, QByteArray("'-10.500000','20.250000'"));
    // Twenty-four bytes with nothing after the closing quote.
    EXPECT_EQ(text.size(), 24);
    EXPECT_EQ(MapViewerPositionText(12.5, 45.25), QByteArray("'12.500000','45.250000'"));
}

TEST(MapViewerText, IgnoresADecimalCommaLocale)
{
    // Copied, because the string setlocale returns can be overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Skips when the German locale is missing or does not actually print a decimal comma.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || printfLf(1.5) != "1,500000") {
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString x = formatLf(20.25);
    const QByteArray text = MapViewerPositionText(-10.5, 20.25);
    // Both locales are put back before any expectation runs, so a failure leaves no comma locale
    // behind for later tests.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(x, QStringLiteral("20.250000"));
    EXPECT_EQ(text, QByteArray("'-10.500000','20.250000'"));
}

TEST(MapViewerLink, ViewerFolderSettingAndDefault)
{
    // By default the folder beside the player that the build and the install give the launcher.
    const QString beside = QCoreApplication::applicationDirPath() + "/KSV_MapViewer/";
    // The default folder ends with a slash, and an empty setting falls back to it.
    EXPECT_EQ(MapViewerFolder(), beside);
    ASSERT_TRUE(RegSetString(kPlayerRegistryKey, "MapViewerFolder", "/srv/viewer"));
    EXPECT_EQ(MapViewerFolder(), QStringLiteral("/srv/viewer"));
    ASSERT_TRUE(RegSetString(kPlayerRegistryKey, "MapViewerFolder", ""));
    EXPECT_EQ(MapViewerFolder(), beside);
}

TEST(MapViewerLink, SendsNothingWithoutAViewer)
{
    MapViewerLink link;
    // No socket is listening, so the search fails and both sends report FALSE.
    EXPECT_FALSE(link.Search());
    EXPECT_FALSE(link.IsFound());
    EXPECT_EQ(link.SendPosition(1, 2), FALSE);
    EXPECT_EQ(link.SendClose(), FALSE);
}

TEST(MapViewerLink, SendsExactPositionAndCloseFramesAndLosesAViewerThatWent)
{
    const QString path = copyDataSocketPath(kMapViewerTitle);
    // The viewer's socket lives under XDG_RUNTIME_DIR and is named after the viewer's title.
    ASSERT_EQ(path, qEnvironmentVariable("XDG_RUNTIME_DIR") + "/KSV_MapViewer");
    auto server = std::make_unique<QLocalServer>();
    ASSERT_TRUE(server->listen(path));

    MapViewerLink link;
    ASSERT_TRUE(link.Search());
    ASSERT_TRUE(server->waitForNewConnection(60000));
    QLocalSocket* peer = server->nextPendingConnection();
    EXPECT_EQ(link.SendPosition(-10.5, 20.25), TRUE);
    EXPECT_EQ(link.SendClose(), TRUE);
    // The position frame, an 8-byte header followed by the position text, and then the close
    // frame, an 8-byte header alone, in the order they were sent.
    const QByteArray expected = QByteArray("\x99\x99\x00\x00\x18\x00\x00\x00", 8) +
                                "'-10.500000','20.250000'" +
                                QByteArray("\x98\x99\x00\x00\x00\x00\x00\x00", 8);
    EXPECT_EQ(readBytes(peer, expected.size()), expected);

    // Deleting the server removes its socket file, so the next Search cannot reach the viewer and
    // the link forgets it.
    server.reset();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(link.Search());
    EXPECT_FALSE(link.IsFound());
}
