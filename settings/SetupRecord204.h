/*
 * Code 204's 38-byte record: byte 4 holds recordingVolume. After modelId come a timeChanged byte
 * at 19, a u16 year at 20 and month to minute at 22-25, then the i32 parking entry level at 26 and
 * the 64-bit motion mask at 30.
 */
#pragma once
// Settings record of code 204.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord204 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;
    BYTE timeZone;
    BYTE recordingVolume;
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
    LeI32 parkingEntryLevel;
    LeU64 motionMask;
};
static_assert(sizeof(SetupRecord204) == 38);
static_assert(offsetof(SetupRecord204, parkingEntryLevel) == 26 &&
              offsetof(SetupRecord204, motionMask) == 30);
