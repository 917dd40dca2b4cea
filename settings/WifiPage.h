#pragma once
// The Wi-Fi page's rules without its window (codes 203 and 206): the mode goes into the record at
// once; the client SSID is shown as the device wrote it; the three texts the user edits stay in the
// page until the dialog's OK takes them over, and a load fills only those still empty, so switching
// tabs never undoes typing.

#include "platform/WinTypes.h"
#include "settings/OptionDialogCore.h"

#include <QtCore/QString>

class CStructSetup;

inline constexpr UINT kWifiClientRadio = 199;
inline constexpr UINT kWifiHotspotRadio = 200;

struct WifiPageLoad {
    UINT checked = kWifiClientRadio;
    QString clientSsid;
    // Which of the texts (client password, hotspot SSID, hotspot password) the record filled.
    bool filled[3] = {false, false, false};
};

// Checks the mode (an unknown one is written back as Client), reads the client SSID and fills the
// empty texts from the record, in the device code page. Other codes change nothing.
WifiPageLoad LoadWifiPage(CStructSetup& store, int code, WifiTexts& texts);

// A click on the Client or Hotspot radio writes the mode; other ids change nothing.
void ClickWifiRadio(CStructSetup& store, int code, UINT id);
