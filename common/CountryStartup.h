#pragma once
// The country and UI-language start-up shared by the player and the update program: the territory of
// the system's locale gives g_CountryCode (Korea 82, the +1 territories 1); every other territory
// becomes 1 and the UI language is forced to English. Otherwise the UI language follows the language
// the user reads messages in, which may differ from the system's: LANG=en_US.UTF-8 with
// LC_MESSAGES=ja_JP.UTF-8 (or LANGUAGE=ja) gives country 1 and the Japanese texts, while a plain
// ja_JP locale gives the English program.

#include <QtCore/QLocale>

// The dialling code of a territory (82, 1) or 0 for any other.
int countryCodeForTerritory(QLocale::Territory territory);

// The locale that gives the country: the one LC_ALL names, else LANG's (the system's locale), else C.
QLocale systemCountryLocale();

// Sets g_CountryCode from the country locale and the UI language from the language locale. Returns
// true when English was forced.
bool applySystemCountry(const QLocale& countryLocale, const QLocale& languageLocale);
// The same with one locale for both.
bool applySystemCountry(const QLocale& systemLocale);
// The same from the environment: systemCountryLocale() and the message language (QLocale::system()).
bool applySystemCountry();
