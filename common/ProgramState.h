#pragma once
// The player's program-wide values, grouped by the one folder that writes them; everyone else only
// reads them. Every module that owns more program-wide values registers a reset of its own with
// StateReset, so that ResetProgramState() brings the whole program back to its start values (tests
// call it before each case).

#include "platform/StateReset.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

// The country and what follows from it. Written at start-up (common/CountryStartup, the programs'
// start-up).
extern int g_CountryCode;  // 82 (Korean behaviour) or 1 (everything else)
extern QString g_OsName;   // the system's name as the performance warning gives it

// The card and source. Written by opening a source (common/DeviceIdentification, the recording scan);
// create-settings (settings/CreateSetup) sets the settings paths of the card it writes to.
extern QString g_SourceRoot;  // the folder the recordings are read from
extern QString g_CardRoot;    // the card or folder root the source lies in
extern QString g_DvrSetupPath;
extern QString g_SetupPath;
extern QString g_LocalSetupPath;  // the local copy of the last saved 304 settings, set once at start
extern int g_ChannelCode;         // 201 or 301 for a source without a usable settings file, else -1
extern BOOL g_TimeLapseMode;      // the source holds time-lapse recordings
extern BOOL g_InfoFolderFound;    // the card has an "Info" folder but its settings gave no version
extern QString g_RecordStopPath;  // the card's record-stop list, when the scan found one
extern BOOL g_RecordStopFound;
extern BOOL g_RateChangePending;  // the play rate must be applied again at the next play

// The model code. Written by identification (common/DeviceIdentification: opening a source and the
// update check) and by create-settings (settings/CreateSetup). The telemetry loaders store the code
// of the recording they load, since every reader of the series switches on it.
extern int g_ModelCode;
extern BOOL g_IsQhdModel;

// The update check: the card's and the programs' versions, written by the update check's
// identification (common/DeviceIdentification), and the running download, written by the update
// core (updater/).
extern int g_FirmwareNumber;
extern QString g_ViewerItemName;
extern QString g_ViewerVersion;
extern QString g_FirmwareVersion;
extern QString g_DeviceModelName;
extern QString g_UpdaterItemName;
extern QString g_UpdaterVersion;
extern QString g_NewUpdaterVersion;  // the update program's version the server lists (player/commands)
extern QString g_DownloadUrl;
extern QString g_DownloadPath;
extern HRESULT g_DownloadResult;

// The play state. Written by the main window (player/); the LED editor (content/ui) alone writes
// g_LedModifyMode.
extern BOOL g_IsPlaying;
extern BOOL g_MotionEditMode;
extern int g_ListMapToggle;
extern int g_LedModifyMode;
extern int g_ViewMode;        // 0 both panes, 1 front, 2 rear
extern int g_SplitterOffset;  // the splitter's drag between video and graph
extern int g_ZoomPane;        // the pane the magnifier acts on
extern int g_ZoomLevelFront;
extern int g_ZoomLevelRear;
extern BOOL g_ViewKeySwitch;  // the view came from the keys 1-3
extern RECT g_LayoutRects[6];
extern int g_LastSplitterOffset;

// The telemetry of the recording that plays. Written by the telemetry loaders (telemetry/); the main
// window clears g_GpsPresent before a load.
extern int g_GpsPresent;
extern int g_SensorSampleCount;
extern int g_DataTrackVideoWidth;
extern int g_DataTrackVideoHeight;

// Hand-overs between windows and tools. g_Fat32Error: the formatter's last failing step (sdcard/);
// g_TimeChangeConfirmed: the user confirmed the device-time change in the settings dialog (settings/).
extern int g_Fat32Error;
extern BOOL g_TimeChangeConfirmed;

// Brings every program-wide value back to its start value.
void ResetProgramState();
