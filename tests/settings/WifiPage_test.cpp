// The Wi-Fi page's model: the mode repair, the client SSID, and texts filled only while empty.

#include "settings/WifiPage.h"

#include "common/ProgramState.h"
#include "settings/StructSetup.h"

#include <gtest/gtest.h>

namespace {

TEST(WifiPage, LoadShowsTheDefaultsAndFillsOnlyEmptyTexts)
{
    g_CountryCode = 1;
    for (int code : {203, 206}) {
        SCOPED_TRACE(code);
        CStructSetup store;
        WifiTexts texts;
        WifiPageLoad load = LoadWifiPage(store, code, texts);
        EXPECT_EQ(load.checked, kWifiHotspotRadio);
        EXPECT_EQ(load.clientSsid, code == 203 ? "KCV-110_000000" : "KCV-260_000000");
        EXPECT_EQ(texts.clientPassword, "7391048265");
        EXPECT_EQ(texts.hotspotSsid, "KCV110SPW");
        EXPECT_EQ(texts.hotspotPassword, "5938412076");
        EXPECT_TRUE(load.filled[0] && load.filled[1] && load.filled[2]);

        // Typed texts survive a second load; an emptied one gets the record's text back.
        texts.hotspotSsid = "Typed1";
        texts.clientPassword.clear();
        load = LoadWifiPage(store, code, texts);
        EXPECT_EQ(texts.hotspotSsid, "Typed1");
        EXPECT_EQ(texts.clientPassword, "7391048265");
        EXPECT_TRUE(load.filled[0]);
        EXPECT_FALSE(load.filled[1] || load.filled[2]);
    }
}

TEST(WifiPage, ModeRepairAndClicks)
{
    CStructSetup store;
    store.m_Current203.wifiMode = 5;
    WifiTexts texts;
    EXPECT_EQ(LoadWifiPage(store, 203, texts).checked, kWifiClientRadio);
    EXPECT_EQ(store.m_Current203.wifiMode, 0);

    ClickWifiRadio(store, 206, kWifiClientRadio);
    EXPECT_EQ(store.m_Current206.wifiMode, 0);
    ClickWifiRadio(store, 206, kWifiHotspotRadio);
    EXPECT_EQ(store.m_Current206.wifiMode, 1);
    ClickWifiRadio(store, 206, 201);
    EXPECT_EQ(store.m_Current206.wifiMode, 1);
    EXPECT_EQ(store.m_Current203.wifiMode, 0);

    // A client SSID of 17 bytes without NUL ends at its 17th byte.
    std::memset(store.m_Current206.clientSsid, 'A', kSetupTextSize);
    EXPECT_EQ(LoadWifiPage(store, 206, texts).clientSsid, QString(17, 'A'));
}

}  // namespace
