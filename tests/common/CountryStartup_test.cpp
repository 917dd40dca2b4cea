/*
 * Checks how a system locale sets the global country code `g_CountryCode` and the UI language. It
 * covers the single-locale form of `applySystemCountry`, which reports whether English was forced,
 * and the two-locale form, where the text language comes from its own locale. It also checks that
 * `systemCountryLocale` reads `LC_ALL` before `LANG`, that `loadString` follows the forced table,
 * and that `ResetProgramState` restores the start values. The cases share global state, so each
 * one overwrites it before checking.
 */
#include "common/CountryStartup.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

TEST(CountryStartup, TerritoryGivesCountryCodeAndUiLanguage)
{
    // `forced` is the expected return of `applySystemCountry`. In these cases it is true exactly
    // when the territory is neither Korea nor a +1 territory, and the code then falls back to 1
    // with English, as for `ja_JP` or `C`.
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
        // Starting from 0 and Korean shows that each expected value is written by the call, not
        // left over from an earlier case.
        g_CountryCode = 0;
        setUiLanguage(UiLanguage::Korean);
        EXPECT_EQ(applySystemCountry(QLocale(QString::fromLatin1(c.locale))), c.forced) << c.locale;
        EXPECT_EQ(g_CountryCode, c.country) << c.locale;
        EXPECT_EQ(uiLanguage(), c.language) << c.locale;
    }
}

// The country is the system's, the text language the one messages are read in: Japanese is chosen only
// on a Korean or +1 system, as on the device's own platform.
TEST(CountryStartup, CountryAndTextLanguageComeFromTheirOwnLocales)
{
    struct Case {
        const char* country;
        const char* language;
        int code;
        UiLanguage ui;
    };
    const Case cases[] = {
        {"en_US", "ja_JP", 1, UiLanguage::Japanese}, {"ko_KR", "ja_JP", 82, UiLanguage::Japanese},
        {"en_US", "ko_KR", 1, UiLanguage::Korean},   {"ja_JP", "ja_JP", 1, UiLanguage::English},
        {"de_DE", "ko_KR", 1, UiLanguage::English},  {"ko_KR", "en_GB", 82, UiLanguage::English},
    };
    for (const Case& c : cases) {
        // The first locale's territory gives the code and the second locale picks the text
        // language. `de_DE` with `ko_KR` still ends in English because Germany is not a 82 or +1
        // territory.
        applySystemCountry(QLocale(QString::fromLatin1(c.country)), QLocale(QString::fromLatin1(c.language)));
        EXPECT_EQ(g_CountryCode, c.code) << c.country << " " << c.language;
        EXPECT_EQ(uiLanguage(), c.ui) << c.country << " " << c.language;
    }
}

TEST(CountryStartup, TheCountryLocaleIsLcAllElseLang)
{
    // Captures whether the variable existed and its value, and returns a closure that puts it back
    // or unsets it, so later tests see the real environment.
    const auto restore = [](const char* name) {
        const bool set = qEnvironmentVariableIsSet(name);
        const QByteArray value = qgetenv(name);
        return [=] { set ? qputenv(name, value) : qunsetenv(name); };
    };
    const auto restoreAll = restore("LC_ALL"), restoreLang = restore("LANG");
    // An empty `LC_ALL` lets `LANG` decide, and with both empty no territory is found.
    const std::pair<const char*, const char*> cases[][2] = {
        {{"LC_ALL", "ko_KR.UTF-8"}, {"LANG", "en_US.UTF-8"}},
        {{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}},
        {{"LC_ALL", ""}, {"LANG", ""}},
    };
    const QLocale::Territory expected[] = {QLocale::SouthKorea, QLocale::Japan, QLocale::AnyTerritory};
    for (int i = 0; i < 3; ++i) {
        for (const auto& [name, value] : cases[i])
            qputenv(name, value);
        EXPECT_EQ(systemCountryLocale().territory(), expected[i]) << i;
    }
    restoreAll();
    restoreLang();
}

TEST(CountryStartup, ForcedEnglishReadsTheEnglishTable)
{
    // `ja_JP` forces English, so string 150 comes from the English table until a Korean locale
    // switches it back.
    applySystemCountry(QLocale("ja_JP"));
    EXPECT_EQ(loadString(150), "View Map");
    applySystemCountry(QLocale("ko_KR"));
    EXPECT_EQ(loadString(150), QString::fromUtf8("지도보기"));
}

TEST(CountryStartup, TerritoryTable)
{
    // Only Korea maps to 82 and +1 territories such as the US and Jamaica map to 1. Japan, North
    // Korea and no territory all give 0.
    EXPECT_EQ(countryCodeForTerritory(QLocale::SouthKorea), 82);
    EXPECT_EQ(countryCodeForTerritory(QLocale::NorthKorea), 0);
    EXPECT_EQ(countryCodeForTerritory(QLocale::UnitedStates), 1);
    EXPECT_EQ(countryCodeForTerritory(QLocale::Jamaica), 1);
    EXPECT_EQ(countryCodeForTerritory(QLocale::Japan), 0);
    EXPECT_EQ(countryCodeForTerritory(QLocale::AnyTerritory), 0);
}

TEST(CountryStartup, ResetBringsBackTheStartValues)
{
    // The reset brings back the 82 that this call set, not the 1 written afterwards, while the
    // language returns to English.
    applySystemCountry(QLocale("ko_KR"));
    g_CountryCode = 1;
    ResetProgramState();
    EXPECT_EQ(g_CountryCode, 82);
    EXPECT_EQ(uiLanguage(), UiLanguage::English);
}
