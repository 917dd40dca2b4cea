/*
 * Code 203's 155-byte record holds the one-byte settings, the voice, LED and speed-unit bytes, i32
 * parking entry level and front LED, and a 64-bit motion mask at 40. Six 17-byte text fields
 * follow, with changed flags before the client pair and the hotspot pair, and wifiMode ahead of
 * the hotspot SSID.
 */
#pragma once
// Settings record of code 203, a Wi-Fi model.

#include "settings/LittleEndian.h"
#include "settings/SetupText.h"

#include <cstddef>

struct SetupRecord203 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;
    BYTE timeZone;
    BYTE reserved4;
    BYTE impactSensitivityDriving;
    BYTE parkingMode;
    BYTE recordingMode;
    BYTE impactSensitivityParking;
    BYTE brightness;
    BYTE reserved10;
    BYTE motionSensitivityParking;
    BYTE impactAlarm;
    BYTE deleteMethod;
    BYTE storageNormal;
    BYTE storageEvent;
    BYTE storageParking;
    BYTE speedDisplayOff;
    BYTE modelId;
    BYTE reserved19[8];
    BYTE voiceOff;
    BYTE voiceVolume;
    BYTE voiceLanguage;
    BYTE frontLedOn;
    BYTE speedUnit;
    LeI32 parkingEntryLevel;
    LeI32 frontLed;
    LeU64 motionMask;
    BYTE reserved48[2];
    char reservedText50[kSetupTextSize];
    char reservedText67[kSetupTextSize];
    BYTE clientChanged;
    char clientSsid[kSetupTextSize];
    char clientPassword[kSetupTextSize];
    BYTE hotspotChanged;
    BYTE wifiMode;
    char hotspotSsid[kSetupTextSize];
    char hotspotPassword[kSetupTextSize];
};
static_assert(sizeof(SetupRecord203) == 155);
// Each text field is 17 bytes, so clientChanged at 84 puts clientSsid at 85, clientPassword at
// 102, wifiMode at 120 and hotspotPassword at 138, ending at 155.
static_assert(offsetof(SetupRecord203, motionMask) == 40 && offsetof(SetupRecord203, clientChanged) == 84 &&
              offsetof(SetupRecord203, clientPassword) == 102 && offsetof(SetupRecord203, wifiMode) == 120 &&
              offsetof(SetupRecord203, hotspotPassword) == 138);
