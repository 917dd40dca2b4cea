/*
 * Code 205's 40-byte record. Byte 9 is reserved where the others keep brightness, so every later
 * setting sits one byte lower, such as storageNormal at 13. The year is a four-byte i32 at 20, so
 * frontLed lands at 28 and the motion mask at 32.
 */
#pragma once
// Settings record of code 205, whose layout differs from the other one-camera models from byte 9 on.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord205 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;
    std::int8_t timeZone;  // hours from GMT
    BYTE reserved4;
    BYTE impactSensitivityDriving;
    BYTE parkingMode;
    BYTE recordingMode;
    BYTE impactSensitivityParking;
    BYTE reserved9;
    BYTE motionSensitivityParking;
    BYTE impactAlarm;
    BYTE deleteMethod;
    BYTE storageNormal;
    BYTE storageEvent;
    BYTE storageParking;
    BYTE cutoffVoltage;
    BYTE reserved17;
    BYTE modelId;
    BYTE timeChanged;
    LeI32 year;
    BYTE month;
    BYTE day;
    BYTE hour;
    BYTE minute;
    LeI32 frontLed;
    LeU64 motionMask;
};
static_assert(sizeof(SetupRecord205) == 40);
static_assert(offsetof(SetupRecord205, storageNormal) == 13 && offsetof(SetupRecord205, year) == 20 &&
              offsetof(SetupRecord205, frontLed) == 28 && offsetof(SetupRecord205, motionMask) == 32);
