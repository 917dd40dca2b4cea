/*
 * Finds the volume a dashcam card sits on and tells the device from its settings file. Opening a
 * source takes two calls: FindSource (through AutoFindSource or the chosen g_SourceRoot) clears
 * the last model, sets the root and settings paths and returns the probed kind; after the
 * recording scan, IdentifySource reads that kind's header and writes g_ModelCode and g_IsQhdModel.
 * Existence checks use the listings kept for the card being opened, and settings files are opened
 * only through openSetupFile. ReadDeviceVersionInfo repeats the probe for the update check.
 */
#include "common/DeviceIdentification.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/AnsiCodec.h"
#include "platform/CardPaths.h"
#include "platform/PathResolver.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramVersion.h"
#include "platform/RegularFile.h"

#include <QtCore/QStringList>

namespace {

// Test hook used by openSetupFile; null means the plain regular-file open. The lambda given to
// resetOpener sets it back to null.
SetupFileOpener g_setupFileOpener = nullptr;
StateReset resetOpener([] { g_setupFileOpener = nullptr; });

// Read-only look-ups: the listings kept for the card being opened answer them.
bool cardEntryExists(const QString& path)
{
    return !resolveListedPath(path).isEmpty();
}

bool openSetupFile(QFile& file)
{
    // The hook is asked for read-only access, so a card mounted read-only opens like any other.
    if (g_setupFileOpener)
        return g_setupFileOpener(file, QIODevice::ReadOnly);
    return openRegularFile(file, file.fileName());
}

// One volume after the other: the first with a settings file, else one with a VIDEO folder.
SourceKind findOnRemovableVolumes()
{
    QStringList roots;
    GetRemovableDrives(roots);
    for (const QString& root : roots) {
        // Set for each volume tried, so when none matches the settings paths are those of the last
        // volume.
        SetSettingsPaths(root);
        if (cardEntryExists(g_DvrSetupPath) || cardEntryExists(g_SetupPath)) {
            g_SourceRoot = root;
            // DVR_setup.bin wins when a volume holds both settings files.
            return cardEntryExists(g_DvrSetupPath) ? SOURCE_DVR_SETUP : SOURCE_SETUP;
        }
        // Cleared before the VIDEO probe so a volume that fails both checks leaves no root behind.
        g_SourceRoot.clear();
        SourceKind kind = SOURCE_NONE;
        if (ProbeVideoFolder(kind, root)) {
            g_SourceRoot = root;
            return kind;
        }
    }
    return SOURCE_NONE;
}

}  // namespace

namespace {

QString settingsFilePath(const QString& root, const QString& name, bool listed)
{
    const QString folder = QLatin1String(kSetupFolderName);
    // An empty root leaves "Setup/name" relative; root "/media/card/" with setup.bin gives
    // "/media/card/Setup/setup.bin".
    const QString path = joinCardPath(root.isEmpty() ? folder : joinCardPath(root, folder), name);
    // listed looks the name up in the listings kept for the card being opened, as the probes do;
    // the other branch is what SettingsFilePath and SetSettingsPaths use.
    return listed ? resolveListedCardPath(path) : resolveCardPath(path);
}

// The settings paths of a source being identified, from the listings kept for its open.
void setListedSettingsPaths(const QString& root)
{
    g_DvrSetupPath = settingsFilePath(root, QLatin1String(kDvrSetupFileName), true);
    g_SetupPath = settingsFilePath(root, QLatin1String(kSetupFileName), true);
}

}  // namespace

QString SettingsFilePath(const QString& root, const QString& name)
{
    return settingsFilePath(root, name, false);
}

void SetSettingsPaths(const QString& root)
{
    g_DvrSetupPath = SettingsFilePath(root, QLatin1String(kDvrSetupFileName));
    g_SetupPath = SettingsFilePath(root, QLatin1String(kSetupFileName));
}

BOOL ProbeVideoFolder(SourceKind& kind, const QString& root)
{
    if (!cardEntryExists(joinCardPath(root, QStringLiteral("VIDEO"))))
        return FALSE;
    kind = SOURCE_VIDEO_FOLDER;
    // Sets the model as a side effect of the probe, before IdentifySource restates it.
    g_ModelCode = MODEL_7100FHD;
    return TRUE;
}

SourceKind ProbeSourceKind(const QString& root)
{
    // Same order as findOnRemovableVolumes: DVR_setup.bin, then setup.bin, then the VIDEO folder.
    if (cardEntryExists(settingsFilePath(root, QLatin1String(kDvrSetupFileName), true)))
        return SOURCE_DVR_SETUP;
    if (cardEntryExists(settingsFilePath(root, QLatin1String(kSetupFileName), true)))
        return SOURCE_SETUP;
    SourceKind kind = SOURCE_NONE;
    ProbeVideoFolder(kind, root);
    return kind;
}

void setSetupFileOpener(SetupFileOpener opener)
{
    g_setupFileOpener = opener;
}

SetupHeader ReadSetupHeader(const QString& path)
{
    SetupHeader header;
    // A missing file leaves opened false and all 32 bytes zero.
    const QString existing = resolveListedPath(path);
    if (existing.isEmpty())
        return header;
    QFile file(existing);
    if (!openSetupFile(file))
        return header;
    header.opened = true;
    header.fileSize = file.size();
    // A file shorter than 32 bytes fills only its own bytes; the rest stay zero, and fileSize
    // tells the caller how much was there.
    file.read(reinterpret_cast<char*>(header.bytes.data()), qint64(header.bytes.size()));
    return header;
}

DeviceIdentity IdentifySetupHeader(const std::array<BYTE, 32>& header)
{
    DeviceIdentity id;
    // Bytes 18 and 19 choose the table row; the QHD flag comes from that row, not from the header.
    const ModelRow& row = FindModelRowBySetupHeader(header[18], header[19]);
    id.modelCode = row.code;
    id.isQhd = row.qhd;

    id.shownName = ModelShownName(id.modelCode, id.isQhd);
    id.serverName = ModelServerName(id.modelCode, id.isQhd);
    id.recordSize = SetupRecordSizeOfModel(id.modelCode);
    id.firmwareMajor = header[0];
    id.firmwareMinor = header[1];
    // A model with a patch byte gives its non-zero index; 0 leaves firmwarePatch at -1 and a
    // two-part version text.
    if (const int patch = ModelFirmwarePatchByte(id.modelCode))
        id.firmwarePatch = header[patch];
    id.firmwareText =
        id.firmwarePatch < 0
            ? QStringLiteral("%1.%2").arg(id.firmwareMajor).arg(id.firmwareMinor)
            : QStringLiteral("%1.%2.%3").arg(id.firmwareMajor).arg(id.firmwareMinor).arg(id.firmwarePatch);
    // Byte 30 for every model, 303 too, whose shown patch is byte 31.
    id.firmwareNumber = header[0] * 100 + header[1] * 10 + header[30];
    return id;
}

DeviceIdentity IdentifyDvrSetupHeader(const std::array<BYTE, 32>& header, bool hasRearChannel)
{
    DeviceIdentity id;
    // The model comes from the recordings, not the header; serverName stays empty.
    id.modelCode = hasRearChannel ? MODEL_18G : MODEL_VGA;
    id.shownName = ModelShownName(id.modelCode, FALSE);
    id.recordSize = SetupRecordSizeOfModel(id.modelCode);
    // A major byte of 10 or more is reduced by 10: bytes 10 and 11 holding 12 and 5 give "2.5".
    id.firmwareMajor = header[10] >= 10 ? header[10] - 10 : header[10];
    id.firmwareMinor = header[11];
    id.firmwareText = QStringLiteral("%1.%2").arg(id.firmwareMajor).arg(id.firmwareMinor);
    return id;
}

SourceKind AutoFindSource(const RecordingRowCounter& recordingRows)
{
    const SourceKind kind = findOnRemovableVolumes();
    // A volume match keeps its kind; the recordings fallback runs only when no volume matched and
    // a counter was given.
    if (!g_SourceRoot.isEmpty() || !recordingRows)
        return kind;
    QStringList roots;
    GetRemovableDrives(roots);
    for (const QString& root : roots) {
        if (recordingRows(root) > 0) {
            g_SourceRoot = root;
            break;
        }
    }
    // A root chosen for its recordings still reports SOURCE_NONE, which IdentifySource turns into
    // a channel code from the scan's rows.
    return SOURCE_NONE;
}

void SetSourceRoot(const QString& root)
{
    g_SourceRoot = root;
}

SourceKind FindSource(BOOL bAutoFind, const RecordingRowCounter& recordingRows)
{
    // Cleared first so a source without settings does not keep the previous card's model or paths.
    g_ModelCode = MODEL_NONE;
    g_IsQhdModel = FALSE;
    g_DvrSetupPath.clear();
    g_SetupPath.clear();

    SourceKind kind = SOURCE_NONE;
    if (bAutoFind) {
        kind = AutoFindSource(recordingRows);
    } else {
        // A chosen root gets its paths from the listings, which the probe that follows also reads.
        setListedSettingsPaths(g_SourceRoot);
        kind = ProbeSourceKind(g_SourceRoot);
    }
    g_ChannelCode = -1;
    return kind;
}

DeviceIdentity IdentifySource(SourceKind kind, int rows, bool anyRearChannelRow)
{
    DeviceIdentity id;
    g_IsQhdModel = FALSE;
    switch (kind) {
        case SOURCE_VIDEO_FOLDER:
            id.modelCode = MODEL_7100FHD;
            break;
        case SOURCE_NONE:
            id.modelCode = MODEL_NONE;
            // With no rows g_ChannelCode keeps the -1 FindSource left.
            if (rows > 0)
                g_ChannelCode = anyRearChannelRow ? CHANNEL_FRONT_AND_REAR : CHANNEL_FRONT_ONLY;
            break;
        case SOURCE_DVR_SETUP: {
            const SetupHeader header = ReadSetupHeader(g_DvrSetupPath);
            if (header.opened) {
                id = IdentifyDvrSetupHeader(header.bytes, rows > 0 && anyRearChannelRow);
                id.fileRead = true;
                id.setupFileSize = header.fileSize;
            } else {
                // An unreadable DVR_setup.bin still gives a model from the recordings, but no
                // version and fileRead false.
                id.modelCode = rows > 0 && anyRearChannelRow ? MODEL_18G : MODEL_VGA;
            }
            break;
        }
        case SOURCE_SETUP: {
            const SetupHeader header = ReadSetupHeader(g_SetupPath);
            // An unreadable setup.bin leaves modelCode at MODEL_NONE.
            if (header.opened) {
                id = IdentifySetupHeader(header.bytes);
                id.fileRead = true;
                id.setupFileSize = header.fileSize;
            }
            break;
        }
    }
    // Written for every kind, so the model ProbeVideoFolder set is restated from id here.
    g_ModelCode = id.modelCode;
    g_IsQhdModel = id.isQhd;
    return id;
}

void ForgetChannelCode()
{
    g_ChannelCode = -1;
}

void TakeInfoFolderFirmware(int firmwareNumber)
{
    g_FirmwareNumber = firmwareNumber;
    g_InfoFolderFound = TRUE;
}

void TakeCreatedSetup(const QString& root, int modelCode, bool isQhd)
{
    g_ModelCode = modelCode;
    // A false isQhd leaves an earlier TRUE in place.
    if (isQhd)
        g_IsQhdModel = TRUE;
    SetSettingsPaths(root);
}

void ReadDeviceVersionInfo(const QString& updaterIniPath)
{
    g_ViewerItemName = QStringLiteral("Viewer");
    g_ViewerVersion = programVersion();
    g_FirmwareVersion.clear();
    g_DeviceModelName.clear();
    g_UpdaterVersion = programVersion();
    // The update program's version stays this program's unless an ini path is given; 1024 bounds
    // the value read.
    if (!updaterIniPath.isEmpty())
        GetPrivateProfileString(QStringLiteral("Info"), QStringLiteral("version"), QStringLiteral("1.0.0"),
                                g_UpdaterVersion, 1024, updaterIniPath, g_CountryCode);
    g_UpdaterItemName = QStringLiteral("Updater");
    // Reset before the probe, so a card without a readable setup.bin leaves g_FirmwareNumber -1
    // and empty names.
    g_ModelCode = MODEL_NONE;
    g_FirmwareNumber = -1;
    g_InfoFolderFound = FALSE;

    SourceKind kind = SOURCE_NONE;
    if (!g_SourceRoot.isEmpty()) {
        setListedSettingsPaths(g_SourceRoot);
        kind = ProbeSourceKind(g_SourceRoot);
    } else {
        kind = findOnRemovableVolumes();
    }

    // Only setup.bin supplies a server name and firmware number; DVR_setup.bin and VIDEO-folder
    // sources stop here.
    if (g_SourceRoot.isEmpty() || kind != SOURCE_SETUP)
        return;
    const SetupHeader header = ReadSetupHeader(g_SetupPath);
    if (!header.opened)
        return;
    const DeviceIdentity id = IdentifySetupHeader(header.bytes);
    g_FirmwareNumber = id.firmwareNumber;
    g_DeviceModelName = id.serverName;
    g_FirmwareVersion = id.firmwareText;
}

std::optional<QString> ReadActTimeText(const QString& root)
{
    // Missing or unopenable gives nullopt; an empty file gives an empty string.
    const QString existing = resolveListedPath(joinCardPath(root, QStringLiteral("act_time.txt")));
    if (existing.isEmpty())
        return std::nullopt;
    QFile file;
    if (!openRegularFile(file, existing))
        return std::nullopt;
    QString text;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // LF then CR are stripped, so "a\r\n" becomes "a"; each line is decoded in g_CountryCode's
        // code page and gets one "\n", a last line without a newline too.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        text += fromAnsi(line, g_CountryCode);
        text += QLatin1Char('\n');
    }
    return text;
}
