#include "common/CountryStartup.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

TEST(CountryStartup, TerritoryGivesCountryCodeAndUiLanguage)
{
    struct Case {
        const char* locale;
        int country;
        UiLanguage language;
        bool forced;
    };
    const Case cases[] = {
        {"ko_KR", 82, UiLanguage::Korean, false}, {"en_US", 1, UiLanguage::English, false},
        {"fr_CA", 1, UiLanguage::English, false}, {"en_PR", 1, UiLanguage::English, false},
        {"es_US", 1, UiLanguage::English, false}, {"ja_JP", 1, UiLanguage::English, true},
        {"de_DE", 1, UiLanguage::English, true},  {"en_GB", 1, UiLanguage::English, true},
        {"C", 1, UiLanguage::English, true},
    };
    for (const Case& c : cases) {
        g_CountryCode = 0;
        setUiLanguage(UiLanguage::Korean);
        EXPECT_EQ(applySystemCountry(QLocale(QString::fromLatin1(c.locale))), c.forced) << c.locale;
        EXPECT_EQ(g_CountryCode, c.country) << c.locale;
        EXPECT_EQ(uiLanguage(), c.language) << c.locale;
    }
}

TEST(CountryStartup, ForcedEnglishReadsTheEnglishTable)
{
    applySystemCountry(QLocale("ja_JP"));
    EXPECT_EQ(loadString(110), "1.0.0");
    applySystemCountry(QLocale("ko_KR"));
    EXPECT_EQ(loadString(110), "1.4.2");
}

TEST(CountryStartup, TerritoryTable)
{
    EXPECT_EQ(countryCodeForTerritory(QLocale::SouthKorea), 82);
    EXPECT_EQ(countryCodeForTerritory(QLocale::NorthKorea), 0);
    EXPECT_EQ(countryCodeForTerritory(QLocale::UnitedStates), 1);
    EXPECT_EQ(countryCodeForTerritory(QLocale::Jamaica), 1);
    EXPECT_EQ(countryCodeForTerritory(QLocale::Japan), 0);
    EXPECT_EQ(countryCodeForTerritory(QLocale::AnyTerritory), 0);
}

TEST(CountryStartup, ResetBringsBackTheStartValues)
{
    applySystemCountry(QLocale("ko_KR"));
    g_CountryCode = 1;
    ResetProgramState();
    EXPECT_EQ(g_CountryCode, 82);
    EXPECT_EQ(uiLanguage(), UiLanguage::English);
}
