#pragma once
// Settings record of the VGA models, codes 101 and 102 (Setup/DVR_setup.bin).

#include "settings/LittleEndian.h"

#include <cstddef>

struct SetupRecord101 {
    BYTE reserved0[8];
    BYTE illumination;
    BYTE reserved9;
    BYTE fwMajorPlus10;  // a value below 10 is the major itself
    BYTE fwMinor;
    BYTE timeZone;  // row of the 92-zone list + 3
    BYTE reserved13[3];
    LeF32 reserved16;
    LeF32 reserved20;
    BYTE reserved24[5];
    BYTE reserved29;
    LeU16 year;
    BYTE month;
    BYTE day;
    BYTE hour;
    BYTE minute;
    BYTE reserved36;
    BYTE recordingMode;
    BYTE reserved38[2];
    BYTE recordingVolume;
    BYTE reserved41;
    BYTE parkingMode;
    BYTE impactSensitivityParking;
    BYTE impactSensitivityDriving;
    BYTE parkingEntryLevel;
    BYTE deleteByDate;
    BYTE audioOn;  // code 102 outside country 82 only
};
static_assert(sizeof(SetupRecord101) == 48);
static_assert(offsetof(SetupRecord101, year) == 30 && offsetof(SetupRecord101, audioOn) == 47);
