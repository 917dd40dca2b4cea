/*
 * Turns the system's locale into g_CountryCode and the UI language. countryCodeForTerritory maps a
 * territory to 82, 1 or 0, and systemCountryLocale picks the country locale from LC_ALL, then
 * LANG, then C. The three applySystemCountry overloads all end in the two-locale one, which writes
 * both settings.
 */
#include "common/CountryStartup.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"

int countryCodeForTerritory(QLocale::Territory territory)
{
    switch (territory) {
        case QLocale::SouthKorea:
            return 82;
        // The territories of the +1 numbering plan.
        case QLocale::UnitedStates:
        case QLocale::Canada:
        case QLocale::UnitedStatesOutlyingIslands:
        case QLocale::PuertoRico:
        case QLocale::Guam:
        case QLocale::NorthernMarianaIslands:
        case QLocale::AmericanSamoa:
        case QLocale::UnitedStatesVirginIslands:
        case QLocale::BritishVirginIslands:
        case QLocale::Anguilla:
        case QLocale::AntiguaAndBarbuda:
        case QLocale::Bahamas:
        case QLocale::Barbados:
        case QLocale::Bermuda:
        case QLocale::CaymanIslands:
        case QLocale::Dominica:
        case QLocale::DominicanRepublic:
        case QLocale::Grenada:
        case QLocale::Jamaica:
        case QLocale::Montserrat:
        case QLocale::SaintKittsAndNevis:
        case QLocale::SaintLucia:
        case QLocale::SaintVincentAndGrenadines:
        case QLocale::SintMaarten:
        case QLocale::TrinidadAndTobago:
        case QLocale::TurksAndCaicosIslands:
            return 1;
        default:
            return 0;
    }
}

QLocale systemCountryLocale()
{
    // LC_ALL is tried first because it overrides every category; an unset or empty variable falls
    // through, and the C locale's territory is not in the table, so it ends in forced English.
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return QLocale(name);
    }
    return QLocale::c();
}

bool applySystemCountry()
{
    return applySystemCountry(systemCountryLocale(), QLocale::system());
}

bool applySystemCountry(const QLocale& systemLocale)
{
    return applySystemCountry(systemLocale, systemLocale);
}

bool applySystemCountry(const QLocale& countryLocale, const QLocale& languageLocale)
{
    const int code = countryCodeForTerritory(countryLocale.territory());
    // A known territory keeps its code and takes the UI language from the language locale, so
    // country locale en_US with language locale ja_JP gives code 1 and the Japanese texts; false
    // means nothing was forced.
    if (code == 82 || code == 1) {
        g_CountryCode = code;
        setUiLanguage(uiLanguageFromName(languageLocale.name()));
        return false;
    }
    // Code 0 is never stored: any other territory is treated as the +1 country with English.
    g_CountryCode = 1;
    setUiLanguage(UiLanguage::English);
    return true;
}
