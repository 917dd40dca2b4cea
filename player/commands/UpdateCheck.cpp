/*
 * Carries out an update check in three steps that share one UpdateCheckJob. BeginUpdateCheck
 * pauses playback, clears the channel, reads "updater.ini" and builds the job.
 * RunUpdateCheckDownloads asks the CUpdateProcess for the listed versions and, at start-up, swaps
 * in a newer update program and fetches "rp_cam.idb". FinishUpdateCheck turns the findings into an
 * offer and a result. A file-wide counter, kept by the job's constructor and destructor, marks a
 * check in flight, and UpdateProcess skips while it is set. StartUpdater hands the result to a
 * runner.
 */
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

// With QtInfoMsg as the threshold, the qCDebug lines of this file print only when a logging rule
// enables debug output for this category.
Q_LOGGING_CATEGORY(lcUpdateCheck, "kcv.player.update", QtInfoMsg)

namespace {

// Checks begun and not yet finished or dropped (a job lives that long).
int checksRunning = 0;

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
    // A missing list item gives an empty checksum, and then nothing is downloaded: no program is
    // taken without a value to check it against.
    const CVozirOrivavaVersionInfo* item = update.NewUpdaterItem();
    const QString expectedSha1 = item ? item->m_strSha1 : QString();
    if (expectedSha1.isEmpty()) {
        qCDebug(lcUpdateCheck, "Updater %s has no SHA-1 in the list: not installed",
                qUtf8Printable(update.m_strNewUpdaterVersion));
        return;
    }
    const QString program = folder + QLatin1Char('/') + QLatin1String(kUpdaterProgramName);
    // The download goes to "<program>.download", never over the running program.
    const QString sidePath = program + QStringLiteral(".download");
    // The name asked of the server is the program name with '_' appended; a failed download
    // returns before anything is touched.
    if (!update.DownloadFile(QLatin1String(kUpdaterProgramName) + QLatin1Char('_'), sidePath))
        return;
    QString digest;
    // digest receives the computed value only so that the log can show both values.
    if (!FileMatchesSha1(sidePath, expectedSha1, &digest)) {
        qCDebug(lcUpdateCheck, "Updater SHA-1 %s, list %s: not installed", qUtf8Printable(digest),
                qUtf8Printable(expectedSha1));
        QFile::remove(sidePath);
        return;
    }
    // On a failed swap the side file is removed, so no half-installed copy is left beside the
    // program.
    if (!ReplaceExecutable(sidePath, program, program + QStringLiteral("_bak"))) {
        qCDebug(lcUpdateCheck, "Updater could not be put in place");
        QFile::remove(sidePath);
        return;
    }
    // A failed write is only logged; the new program stays in place.
    if (!WritePrivateProfileString(
            QStringLiteral("Info"), QStringLiteral("version"), update.m_strNewUpdaterVersion,
            folder + QLatin1Char('/') + QLatin1String(kUpdaterIniName), update.m_texts.countryCode))
        qCDebug(lcUpdateCheck, "updater.ini could not be written");
}

// The cards of the full-HD models need the data file; the device is known by its version-list name.
bool needsRpCam(const QString& modelName)
{
    // A name missing from the model table gives a null row and so false.
    const ModelRow* row = FindModelRowByServerName(modelName);
    return row && IsFullHdModel(row->code);
}

void fetchRpCam(CUpdateProcess& update)
{
    const QString& root = update.m_texts.sourceRoot;
    // Without a card root there is nowhere to put the file.
    if (!needsRpCam(update.m_texts.deviceModelName) || root.isEmpty())
        return;
    const QString name = QLatin1String(kRpCamFileName);
    const QString inSetup = SettingsFilePath(root, name);
    // For example, a file already at "<root>/rp_cam.idb" or in the Setup folder means no download.
    if (FileExists(joinCardPath(root, name)) || FileExists(inSetup))
        return;
    // Bound to the card: a "Setup" that is a link leading away gets nothing.
    update.DownloadFile(name, inSetup, DownloadKind::File, cardOfSetupFile(inSetup));
}

}  // namespace

bool IsUpdateCheckRunning()
{
    return checksRunning > 0;
}

// The counter follows the job's lifetime, so a job dropped without FinishUpdateCheck still ends
// the running state.
UpdateCheckJob::UpdateCheckJob()
{
    ++checksRunning;
}

UpdateCheckJob::~UpdateCheckJob()
{
    --checksRunning;
}

std::unique_ptr<UpdateCheckJob> BeginUpdateCheck(BOOL bAtStartup, UpdateProcessView& view,
                                                 const UpdateProcessSetup& setup)
{
    if (g_IsPlaying) {
        view.PausePlayback();
        view.RedrawPlayButton();
        traceLine(508);
    }
    traceLine(513);
    view.ClearChannelCode();
    view.RedrawVideoPanes();

    // For example, an empty setup.programFolder falls back to programFolder().
    const QString folder = setup.programFolder.isEmpty() ? programFolder() : setup.programFolder;
    ReadDeviceVersionInfo(folder + QLatin1Char('/') + QLatin1String(kUpdaterIniName));

    // Made after the card was read: the job's texts are the ones just found.
    auto job = std::make_unique<UpdateCheckJob>();
    job->atStartup = bAtStartup;
    job->programFolder = folder;
    CUpdateProcess& update = job->update;
    update.m_strProgramFolder = folder;
    update.m_nTimeoutMs = setup.timeoutMs;
    update.m_deadline = QDeadlineTimer(setup.deadlineMs);
    // The download sees the job's own cancel flag, so the job must outlive the downloads.
    update.m_pCancel = &job->cancel;
    return job;
}

void RunUpdateCheckDownloads(UpdateCheckJob& job)
{
    CUpdateProcess& update = job.update;
    UpdateCheckFindings& found = job.found;
    update.CheckForUpdates(found.newFirmwareVersion, found.newViewerVersion);
    found.newUpdaterVersion = update.m_strNewUpdaterVersion;
    // A cancelled check starts no swap and no fetch.
    if (job.atStartup && !job.cancel.load()) {
        // The program is replaced only when the listed version is newer than the one the texts
        // hold.
        if (IsNewerVersion(found.newUpdaterVersion, update.m_texts.updaterVersion))
            replaceUpdaterProgram(update, job.programFolder);
        // The fetch runs whether or not the program was replaced.
        fetchRpCam(update);
    }
}

UpdateProcessResult FinishUpdateCheck(UpdateCheckJob& job, UpdateProcessView& view)
{
    UpdateProcessResult result;
    // A cancelled job returns the default result: start None, and g_NewUpdaterVersion is left as
    // it was.
    if (job.cancel.load())
        return result;
    const UpdateCheckTexts& texts = job.update.m_texts;
    result.newFirmwareVersion = job.found.newFirmwareVersion;
    result.newViewerVersion = job.found.newViewerVersion;
    // Set before the offer, even when nothing turns out to be newer.
    g_NewUpdaterVersion = job.found.newUpdaterVersion;

    // A player update is offered only at start-up; firmware only when the card's model and version
    // are known and no later check superseded this one.
    const bool playerWanted = job.atStartup && IsNewerVersion(result.newViewerVersion, texts.viewerVersion);
    const bool firmwareWanted = !job.superseded && !texts.deviceModelName.isEmpty() &&
                                !texts.firmwareVersion.isEmpty() &&
                                IsNewerVersion(result.newFirmwareVersion, texts.firmwareVersion);

    if (!playerWanted && !firmwareWanted)
        return result;
    // Both wanted gives 691, player only 690, firmware only 688.
    const UINT question = playerWanted ? (firmwareWanted ? 691 : 690) : 688;
    // Any answer but IDYES keeps the versions, but start stays None and program empty, so
    // StartUpdater returns FALSE.
    if (view.AskToUpdate(question) != IDYES)
        return result;

    // The update program's fields: what is not offered goes empty.
    const QString none;
    // For example, a firmware-only offer leaves the first two fields empty.
    result.fieldText = UpdaterCommandLine(playerWanted ? texts.viewerItemName : none,
                                          playerWanted ? texts.viewerVersion : none,
                                          firmwareWanted ? texts.deviceModelName : none,
                                          firmwareWanted ? texts.firmwareVersion : none, texts.sourceRoot);
    result.program = job.programFolder + QLatin1Char('/') + QLatin1String(kUpdaterProgramName);
    result.start = playerWanted ? UpdaterStart::StartAndClose : UpdaterStart::WaitForEnd;
    return result;
}

UpdateProcessResult UpdateProcess(BOOL bAtStartup, UpdateProcessView& view, const UpdateProcessSetup& setup)
{
    if (IsUpdateCheckRunning()) {
        qCDebug(lcUpdateCheck, "An update check is running: this one is skipped");
        UpdateProcessResult result;
        result.skipped = true;
        return result;
    }
    // The job is destroyed on return, which ends the running state.
    const std::unique_ptr<UpdateCheckJob> job = BeginUpdateCheck(bAtStartup, view, setup);
    RunUpdateCheckDownloads(*job);
    return FinishUpdateCheck(*job, view);
}

BOOL StartUpdater(const UpdateProcessResult& result, const UpdaterRunner& run)
{
    if (result.start == UpdaterStart::None || result.program.isEmpty())
        return FALSE;
    QString output;
    // Only WaitForEnd makes the runner wait.
    const BOOL wait = result.start == UpdaterStart::WaitForEnd ? TRUE : FALSE;
    // The field text goes as a single argument.
    const BOOL started = run(output, result.program, {result.fieldText}, wait);
    qCDebug(lcUpdateCheck, "%s %s: %s", qUtf8Printable(result.program), qUtf8Printable(result.fieldText),
            started ? "started" : "not started");
    return started;
}
