#pragma once
// Where the update server is: the setting "UpdateServer" under the player's key in the settings file
// both programs share. It holds the server's address with its user-name part
// ("http://name@host:port"); an address without a scheme is taken as http. It is empty unless the
// user sets it, and an empty address means no update check: nothing is requested and nothing found.

#include <QtCore/QString>

inline constexpr const char* kUpdateServerValueName = "UpdateServer";

// The address as stored; empty when not set.
QString UpdateServerAddress();

// The address with a scheme ("http://" when it has none) and no trailing '/'; empty for an empty
// address.
QString UpdateServerRoot(const QString& address);

// The server folder every update file is fetched from, ending in '/': address + "/VozirOrivava/"
// for country 82, else address + "/VozirOrivava_en/". Empty for an empty address.
QString UpdateServerBaseUrl(const QString& address, int countryCode);
QString UpdateServerBaseUrl(int countryCode);
