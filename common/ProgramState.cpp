#include "common/ProgramState.h"

#include "platform/RemovableVolumes.h"
#include "platform/StringTable.h"

#include <vector>

int g_CountryCode = 82;
int g_ModelCode = 0;
BOOL g_IsQhdModel = FALSE;
int g_FirmwareNumber = -1;
BOOL g_InfoFolderFound = FALSE;
int g_ChannelCode = -1;
QString g_SourceRoot;
QString g_CardRoot;
QString g_DvrSetupPath;
QString g_SetupPath;
QString g_LocalSetupPath;
BOOL g_IsPlaying = FALSE;
int g_ViewMode = 0;
int g_SpeedUnit = 21;
BOOL g_TimeLapseMode = FALSE;
BOOL g_MotionEditMode = FALSE;
int g_ListMapToggle = 1;
int g_SplitterOffset = 0;
QString g_OsName;
QString g_ViewerItemName = QStringLiteral("Viewer");
QString g_ViewerVersion;
QString g_FirmwareVersion;
QString g_DeviceModelName;
QString g_UpdaterItemName = QStringLiteral("Updater");
QString g_UpdaterVersion;
QString g_NewUpdaterVersion;
QString g_DownloadUrl;
QString g_DownloadPath;
HRESULT g_DownloadResult = 0;
int g_GpsPresent = 0;
int g_SensorSampleCount = 0;
int g_DataTrackVideoWidth = 0;
int g_DataTrackVideoHeight = 0;
int g_LedModifyMode = 0;
int g_Fat32Error = 0;
BOOL g_TimeChangeConfirmed = FALSE;
qint64 g_ConfirmedDeviceTime = 0;
QString g_RecordStopPath;
BOOL g_RecordStopFound = FALSE;
BOOL g_RateChangePending = FALSE;
BOOL g_MotionBusy = FALSE;
double g_MotionBusySince = 0;
int g_ZoomPane = 0;
int g_ZoomLevelFront = -14;
int g_ZoomLevelRear = -14;
BOOL g_ViewKeySwitch = FALSE;
int g_LastTimeSecond = -1;
RECT g_LayoutRects[6] = {};
int g_LastSplitterOffset = 9999;

namespace {

std::vector<void (*)()>& resets()
{
    static std::vector<void (*)()> list;
    return list;
}

void resetCoreValues()
{
    g_CountryCode = 82;
    g_ModelCode = 0;
    g_IsQhdModel = FALSE;
    g_FirmwareNumber = -1;
    g_InfoFolderFound = FALSE;
    g_ChannelCode = -1;
    g_SourceRoot.clear();
    g_CardRoot.clear();
    g_DvrSetupPath.clear();
    g_SetupPath.clear();
    g_LocalSetupPath.clear();
    g_IsPlaying = FALSE;
    g_ViewMode = 0;
    g_SpeedUnit = 21;
    g_TimeLapseMode = FALSE;
    g_MotionEditMode = FALSE;
    g_ListMapToggle = 1;
    g_SplitterOffset = 0;
    g_OsName.clear();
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
    g_GpsPresent = 0;
    g_SensorSampleCount = 0;
    g_DataTrackVideoWidth = 0;
    g_DataTrackVideoHeight = 0;
    g_LedModifyMode = 0;
    g_Fat32Error = 0;
    g_TimeChangeConfirmed = FALSE;
    g_ConfirmedDeviceTime = 0;
    g_RecordStopPath.clear();
    g_RecordStopFound = FALSE;
    g_RateChangePending = FALSE;
    g_MotionBusy = FALSE;
    g_MotionBusySince = 0;
    g_ZoomPane = 0;
    g_ZoomLevelFront = -14;
    g_ZoomLevelRear = -14;
    g_ViewKeySwitch = FALSE;
    g_LastTimeSecond = -1;
    for (RECT& r : g_LayoutRects)
        r = RECT{};
    g_LastSplitterOffset = 9999;
    setUiLanguage(UiLanguage::English);
    setVolumeRoots(VolumeRoots{});
}

}  // namespace

StateReset::StateReset(void (*reset)())
{
    resets().push_back(reset);
}

void ResetProgramState()
{
    resetCoreValues();
    for (auto reset : resets())
        reset();
}
