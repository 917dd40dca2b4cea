#include "common/ProgramState.h"

#include "platform/RemovableVolumes.h"
#include "platform/StringTable.h"

// The definitions carry no start value: setStartValues() below gives every one, once when the
// program starts and again at each reset.
int g_CountryCode;
QString g_OsName;

QString g_SourceRoot;
QString g_CardRoot;
QString g_DvrSetupPath;
QString g_SetupPath;
QString g_LocalSetupPath;
int g_ChannelCode;
BOOL g_TimeLapseMode;
BOOL g_InfoFolderFound;
QString g_RecordStopPath;
BOOL g_RecordStopFound;
BOOL g_RateChangePending;

int g_ModelCode;
BOOL g_IsQhdModel;

int g_FirmwareNumber;
QString g_ViewerItemName;
QString g_ViewerVersion;
QString g_FirmwareVersion;
QString g_DeviceModelName;
QString g_UpdaterItemName;
QString g_UpdaterVersion;
QString g_NewUpdaterVersion;
QString g_DownloadUrl;
QString g_DownloadPath;
HRESULT g_DownloadResult;

BOOL g_IsPlaying;
BOOL g_MotionEditMode;
int g_ListMapToggle;
int g_LedModifyMode;
int g_ViewMode;
int g_SplitterOffset;
int g_ZoomPane;
int g_ZoomLevelFront;
int g_ZoomLevelRear;
BOOL g_ViewKeySwitch;
RECT g_LayoutRects[6];
int g_LastSplitterOffset;

int g_GpsPresent;
int g_SensorSampleCount;
int g_DataTrackVideoWidth;
int g_DataTrackVideoHeight;

int g_Fat32Error;
BOOL g_TimeChangeConfirmed;

namespace {

void setStartValues()
{
    g_CountryCode = 82;
    g_OsName.clear();

    g_SourceRoot.clear();
    g_CardRoot.clear();
    g_DvrSetupPath.clear();
    g_SetupPath.clear();
    g_LocalSetupPath.clear();
    g_ChannelCode = -1;
    g_TimeLapseMode = FALSE;
    g_InfoFolderFound = FALSE;
    g_RecordStopPath.clear();
    g_RecordStopFound = FALSE;
    g_RateChangePending = FALSE;

    g_ModelCode = 0;
    g_IsQhdModel = FALSE;

    g_FirmwareNumber = -1;
    g_ViewerItemName = QStringLiteral("Viewer");
    g_ViewerVersion.clear();
    g_FirmwareVersion.clear();
    g_DeviceModelName.clear();
    g_UpdaterItemName = QStringLiteral("Updater");
    g_UpdaterVersion.clear();
    g_NewUpdaterVersion.clear();
    g_DownloadUrl.clear();
    g_DownloadPath.clear();
    g_DownloadResult = 0;

    g_IsPlaying = FALSE;
    g_MotionEditMode = FALSE;
    g_ListMapToggle = 1;
    g_LedModifyMode = 0;
    g_ViewMode = 0;
    g_SplitterOffset = 0;
    g_ZoomPane = 0;
    g_ZoomLevelFront = -14;
    g_ZoomLevelRear = -14;
    g_ViewKeySwitch = FALSE;
    for (RECT& r : g_LayoutRects)
        r = RECT{};
    g_LastSplitterOffset = 9999;

    g_GpsPresent = 0;
    g_SensorSampleCount = 0;
    g_DataTrackVideoWidth = 0;
    g_DataTrackVideoHeight = 0;

    g_Fat32Error = 0;
    g_TimeChangeConfirmed = FALSE;
}

// Runs after the definitions above are constructed (same file, later in it). A value read by another
// file's static initialisation before this one runs would still be zero or empty.
[[maybe_unused]] const bool startValuesSet = (setStartValues(), true);

}  // namespace

void ResetProgramState()
{
    setStartValues();
    setUiLanguage(UiLanguage::English);
    setVolumeRoots(VolumeRoots{});
    RunStateResets();
}
