#pragma once
// Settings record of codes 302 and 304 in memory. Code 302 stores bytes 0-128 as they are; code 304
// stores the 89-byte SetupFile304 form, whose one-byte and i16 codes live in bytes 129-178 here.
// Where the two models give a byte different meanings, both names reach it.

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord302 {
    BYTE fwMajor;
    BYTE fwMinor;
    BYTE frameRate;
    BYTE timeZoneByte;  // 304: file form of timeZone; 302: reserved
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
    union {
        BYTE reserved28;
        BYTE voiceOff;  // 302
    };
    union {
        BYTE voiceGuidance;
        BYTE voiceVolume;  // 302
    };
    BYTE fwPatch;
    BYTE accidentAreaGuide;
    BYTE reserved32;
    BYTE reserved33;
    BYTE cutoffTime;
    BYTE batteryType;
    BYTE reserved36;
    BYTE lcdStandby;
    BYTE lcdBrightness;
    BYTE lcdScreenSaver;
    BYTE reserved40;
    LeI32 timeZone;
    LeI32 reserved45;
    LeI32 protectedFiles;
    LeI32 reserved53;
    LeArray<float, 12> cutoffLevels;  // volts, January first; 0.0 = Off
    LeU64 motionMaskFront;
    LeU64 motionMaskRear;
    union {
        LeI32 reserved121;
        LeI32 releaseVoiceGuide;  // 302
    };
    LeI32 cutoffMode;
    BYTE protectedFilesCode;
    BYTE reserved53Code;
    BYTE reserved131;
    BYTE cutoffModeCode;
    LeArray<std::int16_t, 12> cutoffLevelCodes;  // tenths of a volt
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
static_assert(sizeof(SetupRecord302) == 179);
static_assert(offsetof(SetupRecord302, timeZone) == 41 && offsetof(SetupRecord302, cutoffLevels) == 57 &&
              offsetof(SetupRecord302, motionMaskFront) == 105 &&
              offsetof(SetupRecord302, reserved121) == 121 &&
              offsetof(SetupRecord302, protectedFilesCode) == 129 &&
              offsetof(SetupRecord302, cutoffLevelCodes) == 133 &&
              offsetof(SetupRecord302, motionRectFrontX0) == 159 &&
              offsetof(SetupRecord302, reserved121Code) == 170 &&
              offsetof(SetupRecord302, lcdEventLive) == 178);
