#pragma once
// Which dashcam wrote a card, told from the card's settings file alone: the model code, the QHD
// variant, the names shown and sent to the update server, the firmware version and the expected
// settings-file size. No window is involved; the main window's source opening and the update check
// call these and show the results themselves.
//
// The settings file is only ever opened for reading here, so a locked card (mounted read-only) is
// identified like any other.

#include "common/ModelTable.h"
#include "platform/WinTypes.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <optional>

enum SourceKind : int {
    SOURCE_NONE = 0,
    SOURCE_DVR_SETUP = 11,
    SOURCE_SETUP = 12,
    SOURCE_VIDEO_FOLDER = 13,
};

inline constexpr const char* kSetupFolderName = "Setup";
inline constexpr const char* kSetupFileName = "setup.bin";
inline constexpr const char* kDvrSetupFileName = "DVR_setup.bin";
inline constexpr const char* kUserImageFileName = "kcv_userimage.bin";
inline constexpr const char* kImageFlagFileName = "kcv_imageflag.bin";

// root + "Setup/" + name, a '/' inserted after a root that lacks one; an empty root leaves the path
// relative. An existing file or folder is given with the case it has on the card.
QString SettingsFilePath(const QString& root, const QString& name);
// Sets g_DvrSetupPath and g_SetupPath for a root.
void SetSettingsPaths(const QString& root);

// TRUE, kind = SOURCE_VIDEO_FOLDER and g_ModelCode = 304 when root + "VIDEO" exists; else FALSE and
// kind untouched.
BOOL ProbeVideoFolder(SourceKind& kind, const QString& root);
// The probe in its order: DVR_setup.bin, setup.bin, then ProbeVideoFolder; SOURCE_NONE when none.
SourceKind ProbeSourceKind(const QString& root);

// The first 32 bytes of a settings file, zero-filled past a shorter file, and its size.
struct SetupHeader {
    bool opened = false;
    qint64 fileSize = 0;
    std::array<BYTE, 32> bytes{};
};
SetupHeader ReadSetupHeader(const QString& path);

// How ReadSetupHeader opens the file; tests replace it to prove that no write access is asked for.
// nullptr restores the plain QFile::open.
using SetupFileOpener = bool (*)(QFile& file, QIODevice::OpenMode mode);
void setSetupFileOpener(SetupFileOpener opener);

// What a settings-file header says.
struct DeviceIdentity {
    int modelCode = MODEL_NONE;
    BOOL isQhd = FALSE;
    QString shownName;   // as the user sees it
    QString serverName;  // as the update server's version list knows it; empty for the VGA family
    int recordSize = 0;  // the size the settings file of this model has
    int firmwareMajor = 0;
    int firmwareMinor = 0;
    int firmwarePatch = -1;  // -1 when the version has two parts
    QString firmwareText;    // "%d.%d" or "%d.%d.%d"
    int firmwareNumber = -1;
    // Filled by IdentifySource: whether the settings file was read, and its actual size.
    bool fileRead = false;
    qint64 setupFileSize = 0;
};

// "setup.bin": byte 18 names the model, else byte 19, else 201.
DeviceIdentity IdentifySetupHeader(const std::array<BYTE, 32>& header);
// "DVR_setup.bin": 102 when a recording has a rear channel, else 101; version from bytes 10 and 11.
DeviceIdentity IdentifyDvrSetupHeader(const std::array<BYTE, 32>& header, bool hasRearChannel);

// Finds the source on the removable volumes, in the order GetRemovableDrives gives them: the first
// with a settings file, else (per volume) one with a VIDEO folder. Sets g_SourceRoot (empty when none)
// and the settings paths (those of the last volume tried when none). When nothing is found and
// recordingRows is given, the first volume for which it counts a row becomes the source, with kind
// SOURCE_NONE.
using RecordingRowCounter = std::function<int(const QString& root)>;
SourceKind AutoFindSource(const RecordingRowCounter& recordingRows = {});

// The source the user chose, or the VIDEO folder of a card root: FindSource(FALSE) probes it next.
void SetSourceRoot(const QString& root);

// Opening a source, up to the recording scan: forgets the last model, finds the root (auto-find, or
// g_SourceRoot as chosen) and probes it. Clears g_ChannelCode.
SourceKind FindSource(BOOL bAutoFind, const RecordingRowCounter& recordingRows = {});

// The update check starts from no channel: g_ChannelCode is -1 until the next IdentifySource.
void ForgetChannelCode();

// Opening a source, after the recording scan: identifies the model of the probed kind. Sets
// g_ModelCode, g_IsQhdModel and, for a source without settings file but with recordings, g_ChannelCode
// (301 when a row has a rear channel, else 201).
DeviceIdentity IdentifySource(SourceKind kind, int rows, bool anyRearChannelRow);

// Opening a source, after the recording scan, when the scan found the "Info" folder of a card whose
// settings gave no version (RecordingScanResult): g_FirmwareNumber becomes the scan's and
// g_InfoFolderFound is set.
void TakeInfoFolderFirmware(int firmwareNumber);

// Create-settings has written a settings file for modelCode into root: that model is the open one
// (g_ModelCode, and g_IsQhdModel set for the QHD variant) and the settings paths are root's.
void TakeCreatedSetup(const QString& root, int modelCode, bool isQhd);

// The update check's identification: the update texts, the card's model name and firmware version as
// the update server knows them, g_FirmwareNumber; finds the card itself when g_SourceRoot is empty.
// With an updaterIniPath the update program's version is that file's ("1.0.0" when it has none).
void ReadDeviceVersionInfo(const QString& updaterIniPath = QString());

// The text of the source's "act_time.txt", each line followed by "\n" (CR of CRLF lines dropped,
// decoded from the device's code page); nullopt when the file is missing or cannot be read.
std::optional<QString> ReadActTimeText(const QString& root);
