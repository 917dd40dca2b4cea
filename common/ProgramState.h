#pragma once
// The player's program-wide values. Every module that owns more program-wide values registers a
// reset of its own with StateReset, so that ResetProgramState() brings the whole program back to
// its start values (tests call it before each case).

#include "common/StateReset.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

extern int g_CountryCode;
extern int g_ModelCode;
extern BOOL g_IsQhdModel;
extern int g_FirmwareNumber;
extern BOOL g_InfoFolderFound;
extern int g_ChannelCode;
extern QString g_SourceRoot;
extern QString g_CardRoot;
extern QString g_DvrSetupPath;
extern QString g_SetupPath;
extern QString g_LocalSetupPath;
extern BOOL g_IsPlaying;
extern int g_ViewMode;
extern int g_SpeedUnit;
extern BOOL g_TimeLapseMode;
extern BOOL g_MotionEditMode;
extern int g_ListMapToggle;
extern int g_SplitterOffset;
extern QString g_OsName;
extern QString g_ViewerItemName;
extern QString g_ViewerVersion;
extern QString g_FirmwareVersion;
extern QString g_DeviceModelName;
extern QString g_UpdaterItemName;
extern QString g_UpdaterVersion;
extern QString g_NewUpdaterVersion;
extern QString g_DownloadUrl;
extern QString g_DownloadPath;
extern HRESULT g_DownloadResult;
extern int g_GpsPresent;
extern int g_SensorSampleCount;
extern int g_DataTrackVideoWidth;
extern int g_DataTrackVideoHeight;
extern int g_LedModifyMode;
extern int g_Fat32Error;
extern BOOL g_TimeChangeConfirmed;
extern qint64 g_ConfirmedDeviceTime;
extern QString g_RecordStopPath;
extern BOOL g_RecordStopFound;
extern BOOL g_RateChangePending;
extern BOOL g_MotionBusy;
extern double g_MotionBusySince;
extern int g_ZoomPane;
extern int g_ZoomLevelFront;
extern int g_ZoomLevelRear;
extern BOOL g_ViewKeySwitch;
extern int g_LastTimeSecond;
extern RECT g_LayoutRects[6];
extern int g_LastSplitterOffset;

// Brings every program-wide value back to its start value.
void ResetProgramState();
