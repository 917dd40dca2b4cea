#pragma once
// The player's program-wide values that folders below the writer read, grouped by the one folder that
// writes them; everyone else only reads them. A value that only its writer's folder and the folders
// above it use is declared in a header of that folder instead. Every module that owns program-wide
// values registers a reset of its own with StateReset, so that ResetProgramState() brings the whole
// program back to its start values (tests call it before each case). The build refuses an assignment
// to one of these outside its folder (kcv_check_single_writer, cmake/Kcv.cmake).

#include "platform/StateReset.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

// The country and what follows from it. Written at start-up (common/CountryStartup, the programs'
// start-up).
extern int g_CountryCode;  // 82 (Korean behaviour) or 1 (everything else)

// The card and source, written by identification (common/DeviceIdentification): opening a source, the
// update check's identification, and the facts others hand to it (the user's choice of source, the
// settings file create-settings wrote, the "Info" folder the recording scan found).
extern QString g_SourceRoot;  // the folder the recordings are read from
extern QString g_DvrSetupPath;
extern QString g_SetupPath;
extern int g_ChannelCode;       // 201 or 301 for a source without a usable settings file, else -1
extern BOOL g_InfoFolderFound;  // the card has an "Info" folder but its settings gave no version
extern int g_ModelCode;
extern BOOL g_IsQhdModel;

// The update check's identification (common/DeviceIdentification): the card's and the programs'
// versions.
extern int g_FirmwareNumber;
extern QString g_ViewerItemName;
extern QString g_ViewerVersion;
extern QString g_FirmwareVersion;
extern QString g_DeviceModelName;
extern QString g_UpdaterItemName;
extern QString g_UpdaterVersion;

// The recording scan (recordings/): the source holds time-lapse recordings.
extern BOOL g_TimeLapseMode;

// The main window (player/).
extern QString g_CardRoot;        // the card or folder root the source lies in
extern QString g_LocalSetupPath;  // the local copy of the last saved 304 settings, set once at start
extern BOOL g_IsPlaying;

// Brings every program-wide value back to its start value.
void ResetProgramState();
