#pragma once
// The country and UI-language start-up shared by the player and the update program: the system's
// territory gives g_CountryCode (Korea 82, the +1 territories 1); every other territory becomes 1 and
// the UI language is forced to English. Otherwise the UI language follows the system language.

#include <QtCore/QLocale>

// The dialling code of a territory (82, 1) or 0 for any other.
int countryCodeForTerritory(QLocale::Territory territory);

// Sets g_CountryCode and the UI language from the given system locale. Returns true when English was
// forced.
bool applySystemCountry(const QLocale& systemLocale);
