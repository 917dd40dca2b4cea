#include "common/ProgramState.h"

#include "platform/RemovableVolumes.h"
#include "platform/StringTable.h"

// The definitions carry no start value: setStartValues() below gives every one, once when the
// program starts and again at each reset.
int g_CountryCode;

QString g_SourceRoot;
QString g_DvrSetupPath;
QString g_SetupPath;
int g_ChannelCode;
BOOL g_InfoFolderFound;
int g_ModelCode;
BOOL g_IsQhdModel;

int g_FirmwareNumber;
QString g_ViewerItemName;
QString g_ViewerVersion;
QString g_FirmwareVersion;
QString g_DeviceModelName;
QString g_UpdaterItemName;
QString g_UpdaterVersion;

BOOL g_TimeLapseMode;

QString g_CardRoot;
QString g_LocalSetupPath;
BOOL g_IsPlaying;

namespace {

void setStartValues()
{
    g_CountryCode = 82;

    g_SourceRoot.clear();
    g_DvrSetupPath.clear();
    g_SetupPath.clear();
    g_ChannelCode = -1;
    g_InfoFolderFound = FALSE;
    g_ModelCode = 0;
    g_IsQhdModel = FALSE;

    g_FirmwareNumber = -1;
    g_ViewerItemName = QStringLiteral("Viewer");
    g_ViewerVersion.clear();
    g_FirmwareVersion.clear();
    g_DeviceModelName.clear();
    g_UpdaterItemName = QStringLiteral("Updater");
    g_UpdaterVersion.clear();

    g_TimeLapseMode = FALSE;

    g_CardRoot.clear();
    g_LocalSetupPath.clear();
    g_IsPlaying = FALSE;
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
