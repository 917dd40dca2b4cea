/*
 * Code 207's 42-byte record: voiceOff and voiceVolume at 19-20, timeChanged at 21, a u16 year at
 * 22 and month to minute at 24-27. recordingVolume sits at 29, ahead of the i32 parking entry
 * level at 30 and the 64-bit motion mask at 34.
 */
#pragma once
// Settings record of code 207.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord207 {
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
    BYTE timeChanged;
    LeU16 year;
    BYTE month;
    BYTE day;
    BYTE hour;
    BYTE minute;
    BYTE reserved28;
    BYTE recordingVolume;
    LeI32 parkingEntryLevel;
    LeU64 motionMask;
};
static_assert(sizeof(SetupRecord207) == 42);
static_assert(offsetof(SetupRecord207, year) == 22 && offsetof(SetupRecord207, motionMask) == 34);
