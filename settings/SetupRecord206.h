/*
 * Code 206's 146-byte record: the one-byte settings, timeChanged at 19, a u16 year at 20 and month
 * to minute at 22-25. Then come a reserved byte, the i32 parking entry level at 27 and the 64-bit
 * motion mask at 31, and from 41 six 17-byte text fields with the changed flags and wifiMode
 * between them.
 */
#pragma once
// Settings record of code 206, a Wi-Fi model.

#include "settings/LittleEndian.h"
#include "settings/SetupText.h"

#include <cstddef>

struct SetupRecord206 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;
    BYTE timeZone;  // reserved on this model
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
    BYTE timeChanged;
    LeU16 year;
    BYTE month;
    BYTE day;
    BYTE hour;
    BYTE minute;
    BYTE reserved26;
    LeI32 parkingEntryLevel;
    LeU64 motionMask;
    BYTE reserved39[2];
    char reservedText41[kSetupTextSize];
    char reservedText58[kSetupTextSize];
    BYTE clientChanged;
    char clientSsid[kSetupTextSize];
    char clientPassword[kSetupTextSize];
    BYTE hotspotChanged;
    BYTE wifiMode;
    char hotspotSsid[kSetupTextSize];
    char hotspotPassword[kSetupTextSize];
};
static_assert(sizeof(SetupRecord206) == 146);
// 41 plus two 17-byte fields puts clientChanged at 75; clientPassword at 93, wifiMode at 111 and
// hotspotPassword at 129 follow, ending at 146.
static_assert(offsetof(SetupRecord206, motionMask) == 31 && offsetof(SetupRecord206, clientChanged) == 75 &&
              offsetof(SetupRecord206, clientPassword) == 93 && offsetof(SetupRecord206, wifiMode) == 111 &&
              offsetof(SetupRecord206, hotspotPassword) == 129);
