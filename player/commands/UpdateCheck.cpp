#include "player/commands/UpdateCheck.h"

#include "common/DeviceIdentification.h"
#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/CardPaths.h"
#include "platform/ProfileFile.h"
#include "platform/StandardFolders.h"
#include "player/commands/UpdateProcess.h"
#include "player/commands/UpdateProcessView.h"
#include "updater/CommandLine.h"
#include "updater/ExecutableSwap.h"
#include "updater/FileSha1.h"
#include "updater/VersionList.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdateCheck, "kcv.player.update", QtInfoMsg)

namespace {

bool checkRunning = false;

class RunningCheck {
public:
    RunningCheck() { checkRunning = true; }
    ~RunningCheck() { checkRunning = false; }
    RunningCheck(const RunningCheck&) = delete;
    RunningCheck& operator=(const RunningCheck&) = delete;
};

const char* const kUpdaterIniName = "updater.ini";
const char* const kRpCamFileName = "rp_cam.idb";

void traceLine(int line)
{
    qCDebug(lcUpdateCheck, "FUNC = %s\tLine = %d", "CKestrovaCarvaultPCPlayerDlg::UpdateProcess", line);
}

// The new update program is taken only once its SHA-1 matches the list, and it replaces the old one in
// one rename from a side file: a failed, cut or tampered download leaves the old program and
// "updater.ini" as they were, and the version is written only after the swap.
void replaceUpdaterProgram(CUpdateProcess& update, const QString& folder)
{
    const CVozirOrivavaVersionInfo* item = update.NewUpdaterItem();
    const QString expectedSha1 = item ? item->m_strSha1 : QString();
    if (expectedSha1.isEmpty()) {
        qCDebug(lcUpdateCheck, "Updater %s has no SHA-1 in the list: not installed",
                qUtf8Printable(g_NewUpdaterVersion));
        return;
    }
    const QString program = folder + QLatin1Char('/') + QLatin1String(kUpdaterProgramName);
    const QString sidePath = program + QStringLiteral(".download");
    if (!update.DownloadFile(QLatin1String(kUpdaterProgramName) + QLatin1Char('_'), sidePath))
        return;
    QString digest;
    if (!FileMatchesSha1(sidePath, expectedSha1, &digest)) {
        qCDebug(lcUpdateCheck, "Updater SHA-1 %s, list %s: not installed", qUtf8Printable(digest),
                qUtf8Printable(expectedSha1));
        QFile::remove(sidePath);
        return;
    }
    if (!ReplaceExecutable(sidePath, program, program + QStringLiteral("_bak"))) {
        qCDebug(lcUpdateCheck, "Updater could not be put in place");
        QFile::remove(sidePath);
        return;
    }
    if (!WritePrivateProfileString(QStringLiteral("Info"), QStringLiteral("version"), g_NewUpdaterVersion,
                                   folder + QLatin1Char('/') + QLatin1String(kUpdaterIniName), g_CountryCode))
        qCDebug(lcUpdateCheck, "updater.ini could not be written");
}

// The cards of the full-HD models need the data file; the device is known by its version-list name.
bool needsRpCam(const QString& modelName)
{
    const ModelRow* row = FindModelRowByServerName(modelName);
    return row && IsFullHdModel(row->code);
}

void fetchRpCam(CUpdateProcess& update)
{
    if (!needsRpCam(g_DeviceModelName) || g_SourceRoot.isEmpty())
        return;
    const QString name = QLatin1String(kRpCamFileName);
    const QString inSetup = SettingsFilePath(g_SourceRoot, name);
    if (FileExists(joinCardPath(g_SourceRoot, name)) || FileExists(inSetup))
        return;
    // Bound to the card: a "Setup" that is a link leading away gets nothing.
    update.DownloadFile(name, inSetup, DownloadKind::File, cardOfSetupFile(inSetup));
}

}  // namespace

bool IsUpdateCheckRunning()
{
    return checkRunning;
}

UpdateProcessResult UpdateProcess(BOOL bAtStartup, UpdateProcessView& view, const UpdateProcessSetup& setup)
{
    UpdateProcessResult result;
    if (checkRunning) {
        qCDebug(lcUpdateCheck, "An update check is running: this one is skipped");
        result.skipped = true;
        return result;
    }
    RunningCheck running;

    if (g_IsPlaying) {
        view.PausePlayback();
        view.RedrawPlayButton();
        traceLine(508);
    }
    traceLine(513);
    view.ClearChannelCode();
    view.RedrawVideoPanes();

    const QString folder = setup.programFolder.isEmpty() ? programFolder() : setup.programFolder;
    ReadDeviceVersionInfo(folder + QLatin1Char('/') + QLatin1String(kUpdaterIniName));

    CUpdateProcess update;
    update.m_strProgramFolder = folder;
    update.m_nTimeoutMs = setup.timeoutMs;
    update.m_deadline = QDeadlineTimer(setup.deadlineMs);
    update.CheckForUpdates(result.newFirmwareVersion, result.newViewerVersion);

    bool playerWanted = false;
    if (bAtStartup) {
        if (IsNewerVersion(g_NewUpdaterVersion, g_UpdaterVersion))
            replaceUpdaterProgram(update, folder);
        fetchRpCam(update);
        playerWanted = IsNewerVersion(result.newViewerVersion, g_ViewerVersion);
    }
    const bool firmwareWanted = !g_DeviceModelName.isEmpty() && !g_FirmwareVersion.isEmpty() &&
                                IsNewerVersion(result.newFirmwareVersion, g_FirmwareVersion);

    if (!playerWanted && !firmwareWanted)
        return result;
    const UINT question = playerWanted ? (firmwareWanted ? 691 : 690) : 688;
    if (view.AskToUpdate(question) != IDYES)
        return result;

    // The update program's fields: what is not offered goes empty.
    const QString none;
    result.fieldText = UpdaterCommandLine(
        playerWanted ? g_ViewerItemName : none, playerWanted ? g_ViewerVersion : none,
        firmwareWanted ? g_DeviceModelName : none, firmwareWanted ? g_FirmwareVersion : none, g_SourceRoot);
    result.program = folder + QLatin1Char('/') + QLatin1String(kUpdaterProgramName);
    result.start = playerWanted ? UpdaterStart::StartAndClose : UpdaterStart::WaitForEnd;
    return result;
}

BOOL StartUpdater(const UpdateProcessResult& result, const UpdaterRunner& run)
{
    if (result.start == UpdaterStart::None || result.program.isEmpty())
        return FALSE;
    QString output;
    const BOOL wait = result.start == UpdaterStart::WaitForEnd ? TRUE : FALSE;
    const BOOL started = run(output, result.program, {result.fieldText}, wait);
    qCDebug(lcUpdateCheck, "%s %s: %s", qUtf8Printable(result.program), qUtf8Printable(result.fieldText),
            started ? "started" : "not started");
    return started;
}
