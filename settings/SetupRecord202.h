/*
 * Code 202's 37-byte record: the first eighteen bytes as in code 201, then modelId, voiceOff and
 * voiceVolume at 18-20. These push the i32 parking entry level to 21, frontLed to 25 and the
 * 64-bit motion mask to 29.
 */
#pragma once
// Settings record of code 202.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord202 {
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
    BYTE voiceOff;
    BYTE voiceVolume;
    LeI32 parkingEntryLevel;
    LeI32 frontLed;
    LeU64 motionMask;
};
static_assert(sizeof(SetupRecord202) == 37);
static_assert(offsetof(SetupRecord202, frontLed) == 25 && offsetof(SetupRecord202, motionMask) == 29);
