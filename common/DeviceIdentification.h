#pragma once
// Which dashcam wrote a card, told from the card's settings file alone: the model code, the QHD
// variant, the names shown and sent to the update server, the firmware version and the expected
// settings-file size. No window is involved; the main window's source opening and the update check
// call these and show the results themselves.
//
// The settings file is only ever opened for reading here, so a locked card (mounted read-only) is
// identified like any other.

#include "platform/WinTypes.h"

#include <QtCore/QFile>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <optional>

enum ModelCode : int {
    MODEL_NONE = 0,
    MODEL_VGA = 101,
    MODEL_18G = 102,
    MODEL_110HD = 201,
    MODEL_110SP = 202,
    MODEL_110SPW = 203,
    MODEL_210HD = 204,
    MODEL_210L = 205,
    MODEL_260HD = 206,
    MODEL_1300HD = 207,
    MODEL_510HD = 301,
    MODEL_2300HD = 302,
    MODEL_3300HD = 303,
    MODEL_7100FHD = 304,
    MODEL_5100FHD = 305,
    MODEL_6100FHD = 306,
};

enum SourceKind : int {
    SOURCE_NONE = 0,
    SOURCE_DVR_SETUP = 11,
    SOURCE_SETUP = 12,
    SOURCE_VIDEO_FOLDER = 13,
};

inline constexpr const char* kSetupFolderName = "Setup";
inline constexpr const char* kSetupFileName = "setup.bin";
inline constexpr const char* kDvrSetupFileName = "DVR_setup.bin";

// root + "Setup/" + name, a '/' inserted after the root when it lacks one; an existing file or folder
// is given with the case it has on the card.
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

// The model table.
int SetupRecordSizeOfModel(int modelCode);
QString ModelShownName(int modelCode, BOOL isQhd);
QString ModelServerName(int modelCode, BOOL isQhd);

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

// Opening a source, up to the recording scan: forgets the last model, finds the root (auto-find, or
// g_SourceRoot as chosen) and probes it. Clears g_ChannelCode.
SourceKind FindSource(BOOL bAutoFind, const RecordingRowCounter& recordingRows = {});

// Opening a source, after the recording scan: identifies the model of the probed kind. Sets
// g_ModelCode, g_IsQhdModel and, for a source without settings file but with recordings, g_ChannelCode
// (301 when a row has a rear channel, else 201).
DeviceIdentity IdentifySource(SourceKind kind, int rows, bool anyRearChannelRow);

// The update check's identification: the update texts, the card's model name and firmware version as
// the update server knows them, g_FirmwareNumber; finds the card itself when g_SourceRoot is empty.
void ReadDeviceVersionInfo();

// The text of the source's "act_time.txt", each line followed by "\n" (CR of CRLF lines dropped,
// decoded from the device's code page); nullopt when the file is missing or cannot be read.
std::optional<QString> ReadActTimeText(const QString& root);
