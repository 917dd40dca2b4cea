/*
 * Code 303's 48-byte record. Bytes 6, 9 and 10 are reserved, speedDisplay takes the place of
 * speedDisplayOff, and the u16 year follows modelId directly at 20 with no timeChanged byte. Bytes
 * 27-35 carry the volume, LCD, cutoff, fwPatch, rear-mirror and picture-in-picture settings, and a
 * four-character writerTag at 40 and a u32 at 44 close it.
 */
#pragma once
// Settings record of code 303.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord303 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;
    BYTE timeZone;  // row of the 25-row hour list, 12 = GMT
    BYTE reserved4;
    BYTE impactSensitivityDriving;
    BYTE reserved6;
    BYTE recordingMode;
    BYTE impactSensitivityParking;
    BYTE reserved9[2];
    BYTE motionSensitivityParking;
    BYTE impactAlarm;
    BYTE deleteMethod;
    BYTE storageNormal;
    BYTE storageEvent;
    BYTE storageParking;
    BYTE speedDisplay;
    BYTE preview;
    BYTE modelId;
    LeU16 year;
    BYTE month;
    BYTE day;
    BYTE hour;
    BYTE minute;
    BYTE reserved26;
    BYTE recordingVolume;
    BYTE lcdStandby;
    BYTE cutoffVoltage;
    BYTE cutoffTime;
    BYTE fwPatch;
    BYTE lcdBrightness;
    BYTE lcdScreenSaver;
    BYTE rearMirror;
    BYTE pipPosition;
    BYTE reserved36[4];
    char writerTag[4];
    LeU32 reserved44;
};
static_assert(sizeof(SetupRecord303) == 48);
static_assert(offsetof(SetupRecord303, year) == 20 && offsetof(SetupRecord303, fwPatch) == 31 &&
              offsetof(SetupRecord303, writerTag) == 40);
