/*
 * Exercises the map view's page loading against a local HTTP server. SetUp points the player's
 * update-server setting at that server, so string ids resolve to its pages, and swaps the URL
 * opener for a recorder. Each test then starts a fetch through Navigate or NavigateStringUrl and
 * waits on the page's loadFinished signal before it reads the page's inputs, document or link. It
 * also checks that the position goes only into exactly named text inputs, that failed, oversized
 * or redirected fetches leave no document, that "app:" addresses become commands and never
 * fetches, and that a left click opens only web links.
 */
#include "player/map/HtmlMap.h"

#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/ui/UrlOpener.h"
#include "support/HttpTestServer.h"
#include "support/MessageRecorder.h"
#include "updater/UpdateServer.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <optional>

namespace {

const QByteArray kMapPath = "/_mapapi/dorurozo/map_google_australia.html";
const QByteArray kMapPage =
    "<html><body><form>"
    "<input type=text name=X value=0><input name=Y value=0>"
    "<input type=hidden name=X value=hidden><input type=text name=x value=lower>"
    "<input name=link_url value=\"http://first.example.test/\">"
    "<input name=link_url value=\"https://maps.example.test/p?a=1&amp;b=2\">"
    "</form></body></html>";

// Keeps every "app:" command the map hands to OnAppCmd, so tests can check them without a real
// handler.
class RecordingMap : public CHtmlMap {
public:
    QStringList appCommands;

protected:
    void OnAppCmd(const QString& command) override { appCommands.append(command); }
};

// Waits for the page's next fetch to end; its result, or nothing when it did not end.
std::optional<bool> loadOutcome(CHtmlMap& map, int timeoutMs = 60000)
{
    // Stays empty unless loadFinished fires before the wait ends, which tells a time-out apart
    // from a failed load.
    std::optional<bool> outcome;
    QObject::connect(&map.page(), &HtmlPage::loadFinished, &map, [&](bool result) { outcome = result; });
    kcvtest::waitUntil([&] { return outcome.has_value(); }, timeoutMs);
    // Cuts this helper's connection again, so a later call's handler is not joined by this one,
    // whose captured local is already gone.
    map.page().disconnect(&map);
    return outcome;
}

bool waitForLoad(CHtmlMap& map, int timeoutMs = 60000)
{
    // A time-out counts as a failed load.
    return loadOutcome(map, timeoutMs).value_or(false);
}

class HtmlMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        server.setBody(kMapPath, kMapPage);
        // Every page address built from a string id takes its host from this setting, so it has to
        // point at the test server before any test runs.
        RegSetString(kPlayerRegistryKey, kUpdateServerValueName, QString::fromLatin1(server.baseUrl()));
        // Records each address instead of launching a browser; a test reads `opened` to see what a
        // click would have opened.
        setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // Puts back the default opener and language, because both are process-wide and outlive the
        // fixture.
        setUrlOpener({});
        setUiLanguage(UiLanguage::English);
    }

    QString valueOf(const QString& name) const
    {
        for (const HtmlInput& input : map.page().inputs()) {
            if (input.name == name)
                return input.value;
        }
        // Gives a value no page input is expected to hold, so a missing input is told apart from
        // an empty one.
        return QStringLiteral("<none>");
    }

    kcvtest::HttpTestServer server;
    RecordingMap map;
    QList<QUrl> opened;
};

}  // namespace

TEST_F(HtmlMapTest, StringPagesLiveOnTheUpdateServerHost)
{
    const struct {
        const char* address;
        UINT id;
        UiLanguage language;
        const char* url;
    } cases[] = {
        {"http://host:8080", 601, UiLanguage::English,
         "http://host:8080/_mapapi/dorurozo/map_google_australia.html"},
        {"host/", 601, UiLanguage::Japanese, "http://host/_mapapi/dorurozo/map_google_japan.html"},
        {"https://user@host", 600, UiLanguage::Korean, "https://user@host/_mapapi/map_daum.html"},
        {"http://host", 149, UiLanguage::English, "http://host/VozirOrivava/adver.html"},
        {"http://host", 600, UiLanguage::English, ""},
        {"http://host", 602, UiLanguage::Japanese, ""},
        {"", 601, UiLanguage::English, ""},
        {"   ", 601, UiLanguage::English, ""},
    };
    for (const auto& c : cases) {
        RegSetString(kPlayerRegistryKey, kUpdateServerValueName, QString::fromLatin1(c.address));
        setUiLanguage(c.language);
        EXPECT_EQ(StringResourcePageUrl(c.id), QString::fromLatin1(c.url)) << c.address << " " << c.id;
    }
}

TEST_F(HtmlMapTest, BlankStringsLoadNoPage)
{
    // An empty URL gives FALSE and starts no fetch.
    EXPECT_EQ(NavigateStringUrl(&map, 600), FALSE);
    EXPECT_EQ(NavigateStringUrl(&map, 602), FALSE);
    EXPECT_FALSE(map.page().isLoading());
    // Leaves time for any stray request to reach the server before the check that it got none.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HtmlMapTest, LoadedPageTakesThePositionInExactlyNamedTextInputs)
{
    // With no document yet, this call has nothing to fill.
    map.SetPosition("1", "2");
    EXPECT_FALSE(map.page().hasDocument());

    ASSERT_EQ(NavigateStringUrl(&map, 601), TRUE);
    ASSERT_TRUE(waitForLoad(map));
    EXPECT_EQ(server.requestCount(kMapPath), 1);
    map.SetPosition("20.250000", "-10.500000");
    // The hidden "X" is not listed and lowercase "x" keeps its value, so only text inputs named
    // exactly "X" and "Y" change. The "&amp;" in the second link comes back as "&".
    EXPECT_EQ(map.page().inputs(), (QList<HtmlInput>{{"X", "20.250000"},
                                                     {"Y", "-10.500000"},
                                                     {"x", "lower"},
                                                     {"link_url", "http://first.example.test/"},
                                                     {"link_url", "https://maps.example.test/p?a=1&b=2"}}));
}

TEST_F(HtmlMapTest, PageWithoutPositionInputsIsLeftAlone)
{
    server.setBody("/plain.html", "<p>no inputs</p><input name=other value=v>");
    map.Navigate(QString::fromLatin1(server.baseUrl() + "/plain.html"));
    ASSERT_TRUE(waitForLoad(map));
    map.SetPosition("1", "2");
    EXPECT_EQ(map.page().inputs(), (QList<HtmlInput>{{"other", "v"}}));
}

// Before each bad fetch the good page is loaded, so the missing document afterwards shows that a
// failed fetch clears the previous one.
TEST_F(HtmlMapTest, FailedFetchesLeaveNoDocument)
{
    kcvtest::HttpTestResponse stall;
    stall.stallBeforeHeaders = true;
    server.setResponse("/stall.html", stall);
    kcvtest::HttpTestResponse error;
    error.status = 500;
    error.body = kMapPage;
    server.setResponse("/error.html", error);
    // Hostile answers: without end, declared too large, one byte at a time, redirected elsewhere.
    kcvtest::HttpTestResponse endless = kcvtest::HttpTestResponse::ok(kMapPage);
    // A gigabyte with no Content-Length, which has to be cut off by the size cap or the time-out.
    endless.repeatTo = qint64(1) << 30;
    endless.sendContentLength = false;
    server.setResponse("/endless.html", endless);
    kcvtest::HttpTestResponse large = kcvtest::HttpTestResponse::ok(kMapPage);
    // One byte over the cap.
    large.repeatTo = kTextAnswerMaxBytes + 1;
    server.setResponse("/large.html", large);
    kcvtest::HttpTestResponse trickle = kcvtest::HttpTestResponse::ok(kMapPage);
    trickle.trickleMs = 20;
    server.setResponse("/trickle.html", trickle);
    kcvtest::HttpTestResponse moved;
    // Points at the good page on another host name. Following the redirect would add one more
    // request for kMapPath.
    moved.redirectTo = "http://localhost:" + QByteArray::number(server.port()) + kMapPath;
    server.setResponse("/moved.html", moved);

    for (const char* path : {"/missing.html", "/error.html", "/stall.html", "/endless.html", "/large.html",
                             "/trickle.html", "/moved.html"}) {
        // The good page loads under the fetch's own time-out, which no busy machine reaches.
        map.setFetchTimeoutMs(kPageFetchTimeoutMs);
        map.Navigate(QString::fromLatin1(server.baseUrl() + kMapPath));
        ASSERT_TRUE(waitForLoad(map));
        // The fetch ends, and fails: a stall ends at the fetch's own time-out, shortened here; every
        // other answer fails whichever bound ends it first.
        map.setFetchTimeoutMs(300);
        map.Navigate(QString::fromLatin1(server.baseUrl() + path));
        EXPECT_EQ(loadOutcome(map), std::optional<bool>(false)) << path;
        EXPECT_FALSE(map.page().hasDocument()) << path;
        EXPECT_TRUE(map.page().inputs().isEmpty()) << path;
    }
    // A file URL and an unparsable address fail without reaching the server.
    for (const QString& address : {QStringLiteral("file:///etc/hostname"), QStringLiteral("not a url")}) {
        map.Navigate(address);
        EXPECT_FALSE(waitForLoad(map)) << address.toStdString();
    }
    // Seven good loads, one for each bad path, and nothing more. An eighth request would mean the
    // redirect was followed.
    EXPECT_EQ(server.requestCount(kMapPath), 7) << "the redirect was not followed";

    // A page of the largest size taken loads.
    QByteArray full = kMapPage;
    // Pads the page to exactly kTextAnswerMaxBytes, so the cap takes a page of its own size.
    full.append(kTextAnswerMaxBytes - full.size(), ' ');
    server.setBody("/full.html", full);
    map.setFetchTimeoutMs(kPageFetchTimeoutMs);
    map.Navigate(QString::fromLatin1(server.baseUrl() + "/full.html"));
    EXPECT_TRUE(waitForLoad(map));
}

TEST_F(HtmlMapTest, AppAddressesNeverNavigate)
{
    map.Navigate(QString::fromLatin1(server.baseUrl() + kMapPath));
    ASSERT_TRUE(waitForLoad(map));
    server.clearRequests();
    // The "app:" scheme matches in any case, and the command is whatever follows the colon, even
    // when that is empty or looks like a web address.
    for (const char* address : {"app:close", "APP:Zoom?level=3", "App:", "aPp:http://127.0.0.1/"})
        map.Navigate(QString::fromLatin1(address));
    EXPECT_EQ(map.appCommands, (QStringList{"close", "Zoom?level=3", "", "http://127.0.0.1/"}));
    EXPECT_FALSE(map.page().isLoading());
    // The page loaded before these calls is still there, so an app address does not unload it.
    EXPECT_TRUE(map.page().hasDocument());
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    // "apps:" sits inside a path, not at the start, so this is an ordinary fetch and no command is
    // added.
    map.Navigate(QString::fromLatin1(server.baseUrl() + "/apps:x"));
    EXPECT_TRUE(map.page().isLoading());
    EXPECT_EQ(map.appCommands.size(), 4);
}

TEST_F(HtmlMapTest, LeftButtonReleaseOpensTheLastLinkWhenItIsAWebAddress)
{
    // Route mouse events through the filter that handles the click on the map.
    installPreTranslateFilter();
    QTest::mouseClick(&map, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty()) << "no page, empty link";

    map.Navigate(QString::fromLatin1(server.baseUrl() + kMapPath));
    ASSERT_TRUE(waitForLoad(map));
    QTest::mouseClick(&map, Qt::RightButton);
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(&map, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // There are two link_url inputs, and the click opens the last one, with its entity decoded.
    EXPECT_EQ(opened[0], QUrl("https://maps.example.test/p?a=1&b=2"));
    EXPECT_EQ(map.linkUrl(), QStringLiteral("https://maps.example.test/p?a=1&b=2"));

    // Each of these links is stored as the map's link but is not opened, because it is not a web
    // address.
    for (const QByteArray& link :
         {QByteArray("file:///usr/bin/xterm"), QByteArray("/bin/sh"), QByteArray("")}) {
        opened.clear();
        server.setBody("/link.html", "<input name=link_url value=\"" + link + "\">");
        map.Navigate(QString::fromLatin1(server.baseUrl() + "/link.html"));
        ASSERT_TRUE(waitForLoad(map));
        QTest::mouseClick(&map, Qt::LeftButton);
        EXPECT_TRUE(opened.isEmpty()) << link.constData();
        EXPECT_EQ(map.linkUrl(), QString::fromLatin1(link));
    }
}
