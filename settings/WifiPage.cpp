/*
 * Reads and writes the Wi-Fi part of the two records that have one. The load fixes the mode,
 * decodes the client SSID and fills only the empty page texts. ClickWifiRadio writes the mode
 * straight into the record. Every other model code changes nothing.
 */
#include "settings/WifiPage.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/AnsiCodec.h"
#include "settings/SetupText.h"
#include "settings/StructSetup.h"

namespace {

QString textOf(const char (&field)[kSetupTextSize])
{
    return fromAnsi(ReadSetupText(field), g_CountryCode);
}

template <typename Record>
WifiPageLoad load(Record& record, WifiTexts& texts)
{
    WifiPageLoad result;
    // Mode 1 is Hotspot; any value other than 0 or 1 is rewritten as 0, Client.
    if (record.wifiMode == 1) {
        result.checked = kWifiHotspotRadio;
    } else if (record.wifiMode != 0) {
        record.wifiMode = 0;
    }
    result.clientSsid = textOf(record.clientSsid);
    QString* members[3] = {&texts.clientPassword, &texts.hotspotSsid, &texts.hotspotPassword};
    const char(*fields[3])[kSetupTextSize] = {&record.clientPassword, &record.hotspotSsid,
                                              &record.hotspotPassword};
    for (int i = 0; i < 3; ++i) {
        // A text the user already holds is kept, so filled marks only the texts read from the
        // record.
        if (!members[i]->isEmpty())
            continue;
        *members[i] = textOf(*fields[i]);
        result.filled[i] = true;
    }
    return result;
}

}  // namespace

WifiPageLoad LoadWifiPage(CStructSetup& store, int code, WifiTexts& texts)
{
    if (code == MODEL_110SPW)
        return load(store.m_Current203, texts);
    if (code == MODEL_260HD)
        return load(store.m_Current206, texts);
    return {};
}

void ClickWifiRadio(CStructSetup& store, int code, UINT id)
{
    if (id != kWifiClientRadio && id != kWifiHotspotRadio)
        return;
    const BYTE mode = id == kWifiHotspotRadio ? 1 : 0;
    if (code == MODEL_110SPW)
        store.m_Current203.wifiMode = mode;
    else if (code == MODEL_260HD)
        store.m_Current206.wifiMode = mode;
}
