/*
 * Code 301's 44-byte two-camera record: front brightness at 9, rear brightness at 27, and videoOut
 * at 18 ahead of modelId, timeChanged and a u16 year at 21. Two 64-bit motion masks, front at 28
 * and rear at 36, stand where the one-camera records keep a single mask and an i32 level.
 */
#pragma once
// Settings record of code 301, a two-camera model. Byte 0 tells its two firmware variants apart.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord301 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;  // reserved on this model
    BYTE timeZone;
    BYTE reserved4;
    BYTE impactSensitivityDriving;
    BYTE parkingMode;
    BYTE recordingMode;
    BYTE impactSensitivityParking;
    BYTE frontBrightness;
    BYTE reserved10;
    BYTE motionSensitivityParking;
    BYTE impactAlarm;
    BYTE deleteMethod;
    BYTE storageNormal;
    BYTE storageEvent;
    BYTE storageParking;
    BYTE speedDisplayOff;
    BYTE videoOut;
    BYTE modelId;
    BYTE timeChanged;
    LeU16 year;
    BYTE month;
    BYTE day;
    BYTE hour;
    BYTE minute;
    BYTE rearBrightness;
    LeU64 motionMaskFront;
    LeU64 motionMaskRear;
};
static_assert(sizeof(SetupRecord301) == 44);
static_assert(offsetof(SetupRecord301, year) == 21 && offsetof(SetupRecord301, motionMaskFront) == 28 &&
              offsetof(SetupRecord301, motionMaskRear) == 36);
