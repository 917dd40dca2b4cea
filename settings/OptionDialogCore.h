#pragma once
// The settings dialog's rules without its window: where the tab control and the buttons go, which
// model gets Init and the time setting, reading the open model's record, taking over the Wi-Fi
// texts, and the saves of OK and Init. A save that fails leaves the card's file and the record in
// the store as they were, so the dialog can stay open with every edit.

#include "platform/WinTypes.h"
#include "settings/SetupFile.h"

#include <QtCore/QString>

class CStructSetup;

// The tab control's rectangle: its top-left corner at the placeholder's, its right and bottom edges
// as far in from the client's as the page leaves free on each side (never left of or above the
// client's centre band).
RECT LayoutTabControlRect(const RECT& placeholder, const RECT& client, const RECT& page);

// OK and Cancel re-centred when Init is hidden: symmetric about half the window width, as far apart
// as Init and OK were, both as wide as OK, each keeping its own top and height.
struct OkCancelPlaces {
    RECT ok;
    RECT cancel;
};
OkCancelPlaces CenterOkCancel(const RECT& init, const RECT& ok, const RECT& cancel, int windowWidth);

// Codes 101 and 102 offer no Init.
bool OptionHasInit(int code);
// The question Init asks: 687 for the Wi-Fi models, else 686.
UINT OptionInitQuestionId(int code);
// The models whose OK first lets the general page write a confirmed device time.
bool OptionAppliesTimeSetting(int code);

// Reads the open model's settings file (SetupPathOf) into the store's current record and clears
// g_TimeChangeConfirmed. Fails without touching the flag for code 0 and for a file that cannot be
// opened for reading and writing.
SetupFileResult OpenOptionRecord(CStructSetup& store, int code);

// The Wi-Fi page's three texts as OK takes them over.
struct WifiTexts {
    QString clientPassword;
    QString hotspotSsid;
    QString hotspotPassword;
};
// 0 when the texts may be stored, else the message of the first refusal in check order: 765 for a
// client password that is not ten digits, 764 for a hotspot SSID that is not 1 to 10 letters or
// digits, 765 for a hotspot password that is not ten digits.
UINT CheckWifiTexts(const WifiTexts& texts);
// Exact, case-sensitive comparison of a field's text as read with the text stored now.
bool FieldDiffers(const QString& kept, const QString& now);
// For 203 and 206: checks the texts and, when they pass, stores them zero-padded in their fields
// and sets a group's changed flag when one of its texts differs from the one read; flags are never
// cleared. Returns 0 or the refusal's message (nothing stored). Other codes: 0, nothing changes.
UINT TakeOverWifiTexts(CStructSetup& store, int code, const WifiTexts& texts);

struct OptionSaveResult {
    UINT refusedId = 0;    // a Wi-Fi refusal: nothing was written
    SetupFileResult file;  // the save, when it was tried
    bool saved() const { return refusedId == 0 && file.ok; }
};
// OK: the Wi-Fi take-over when texts are given (no Wi-Fi page keeps the fields as read), then the
// save of the current record.
OptionSaveResult SaveOptionRecord(CStructSetup& store, int code, const WifiTexts* wifi);
// Init: the model's factory record over the current one, then the save. Codes without Init fail
// with nothing changed.
SetupFileResult InitOptionRecord(CStructSetup& store, int code);

// The text shown for a failed read or write: the file and the reason, at most 500 characters like
// the system's file error texts.
QString SetupFailureText(const SetupFileResult& result);
