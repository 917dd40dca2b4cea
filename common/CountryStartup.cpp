#include "common/CountryStartup.h"

#include "common/ProgramState.h"

int countryCodeForTerritory(QLocale::Territory territory) { return territory == QLocale::SouthKorea ? 82 : 0; }
bool applySystemCountry(const QLocale&) { return false; }
