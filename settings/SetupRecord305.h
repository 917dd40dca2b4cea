/*
 * The 88-byte record of codes 305 and 306. The one-byte settings at 0-19 follow the other records,
 * except that byte 2 is reserved and the time zone is signed. After them come a u16 cutoffCommon
 * at 22, then from 29 the voice, LCD, battery, cutoff and channel bytes, twelve monthly cutoff
 * levels at 44, the motion rectangles at 69, and the LDWS, FCWS and FVSA bytes at 80-85.
 */
#pragma once
// Settings record of codes 305 and 306. Where 306 gives a byte a meaning of its own, both names reach it.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord305 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE reserved2;
    std::int8_t timeZone;  // hours from GMT
    BYTE recordingVolume;
    BYTE impactSensitivityDriving;
    BYTE parkingMode;
    // Each anonymous union holds one BYTE under two names, so it adds a single byte and leaves the
    // offsets unchanged.
    union {
        BYTE reserved7;
        BYTE bitrate;  // 306
    };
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
    BYTE reserved20[2];
    LeU16 cutoffCommon;
    BYTE reserved24[5];
    BYTE voiceGuidance;
    BYTE fwPatch;
    union {
        BYTE reserved31;
        BYTE nightVision;  // 306
    };
    BYTE reserved32;
    BYTE cutoffTime;
    BYTE batteryType;
    BYTE lcdStandby;
    BYTE lcdBrightness;
    BYTE lcdScreenSaver;
    BYTE protectedFiles;
    BYTE reserved39;
    BYTE channels;
    BYTE reserved41;
    BYTE cutoffMode;
    BYTE reserved43;
    // These are unsigned, unlike the signed i16 codes of SetupRecord302; 12.5 V is stored as 125.
    LeArray<std::uint16_t, 12> cutoffLevels;  // tenths of a volt, January first
    BYTE reserved68;
    BYTE motionRectFrontX0;
    BYTE motionRectRearX0;
    BYTE motionRectFrontY0;
    BYTE motionRectRearY0;
    BYTE motionRectFrontXSpan;
    BYTE motionRectRearXSpan;
    BYTE motionRectFrontYSpan;
    BYTE motionRectRearYSpan;
    BYTE reserved77[3];
    BYTE ldwsOn;
    BYTE ldwsSensitivity;
    BYTE ldwsSpeed;
    BYTE fcwsOn;
    BYTE fcwsSpeed;
    BYTE fvsaOn;
    BYTE reserved86[2];
};
static_assert(sizeof(SetupRecord305) == 88);
static_assert(offsetof(SetupRecord305, cutoffCommon) == 22 && offsetof(SetupRecord305, voiceGuidance) == 29 &&
              offsetof(SetupRecord305, cutoffLevels) == 44 &&
              offsetof(SetupRecord305, motionRectFrontX0) == 69 && offsetof(SetupRecord305, ldwsOn) == 80);
