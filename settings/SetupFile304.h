/*
 * The code-304 settings file as stored: 89 bytes with no padding. Bytes 0-32 match SetupRecord302
 * bytes 0-32, bytes 33-38 carry its bytes 34, 35 and 37-40, and bytes 39-88 keep the order of its
 * bytes 129-178. The i32 and float block of the memory form has no place here.
 */
#pragma once
// The 89-byte settings file of code 304. Field names are those of the SetupRecord302 bytes they carry.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupFile304 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;
    BYTE timeZoneByte;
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
    BYTE preview;
    BYTE modelId;
    BYTE reserved20;
    LeU16 year;
    BYTE month;
    BYTE day;
    BYTE hour;
    BYTE minute;
    BYTE reserved27;
    BYTE reserved28;
    BYTE voiceGuidance;
    BYTE fwPatch;
    BYTE accidentAreaGuide;
    BYTE reserved32;
    BYTE cutoffTime;
    BYTE batteryType;
    BYTE lcdStandby;
    BYTE lcdBrightness;
    BYTE lcdScreenSaver;
    BYTE reserved40;
    BYTE protectedFilesCode;
    BYTE reserved53Code;
    BYTE reserved131;
    BYTE cutoffModeCode;
    // Twelve little-endian i16 values filling bytes 43-66, the same codes SetupRecord302 keeps
    // from byte 133.
    LeArray<std::int16_t, 12> cutoffLevelCodes;
    BYTE reserved157[2];
    BYTE motionRectFrontX0;
    BYTE motionRectRearX0;
    BYTE motionRectFrontY0;
    BYTE motionRectRearY0;
    BYTE motionRectFrontXSpan;
    BYTE motionRectRearXSpan;
    BYTE motionRectFrontYSpan;
    BYTE motionRectRearYSpan;
    BYTE reserved167[2];
    BYTE compressionTime;
    BYTE reserved121Code;
    BYTE ldwsOn;
    BYTE ldwsSensitivity;
    BYTE ldwsSpeed;
    BYTE fcwsOn;
    BYTE fcwsSpeed;
    BYTE lcdParking;
    BYTE lcdDriving;
    BYTE lcdEventLive;
};
static_assert(sizeof(SetupFile304) == 89);
// Pins the offsets where the file form departs from SetupRecord302 (cutoffTime is 33 here and 34
// there), so adding or dropping a field above fails to compile.
static_assert(offsetof(SetupFile304, cutoffTime) == 33 && offsetof(SetupFile304, lcdStandby) == 35 &&
              offsetof(SetupFile304, protectedFilesCode) == 39 &&
              offsetof(SetupFile304, cutoffLevelCodes) == 43 && offsetof(SetupFile304, reserved157) == 67);
