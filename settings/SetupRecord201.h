/*
 * Code 201's 30-byte settings record: eighteen one-byte settings at 0-17, then a little-endian i32
 * parking entry level at 18 and a 64-bit motion mask at 22. The size and both offsets are checked
 * at compile time.
 */
#pragma once
// Settings record of code 201.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord201 {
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
    LeI32 parkingEntryLevel;
    LeU64 motionMask;
};
static_assert(sizeof(SetupRecord201) == 30);
static_assert(offsetof(SetupRecord201, parkingEntryLevel) == 18 &&
              offsetof(SetupRecord201, motionMask) == 22);
