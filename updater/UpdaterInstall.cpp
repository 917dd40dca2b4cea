#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "platform/AtomicFile.h"
#include "platform/ProcessRunner.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "updater/CommandLine.h"
#include "updater/ExecutableSwap.h"
#include "updater/FileSha1.h"
#include "updater/ServerDownload.h"
#include "updater/SteppedCopy.h"
#include "updater/UpdaterCore.h"
#include "updater/UpdaterView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdater)

namespace {

enum class Message {
    DownloadFailed,
    PlayerHashWrong,
    FirmwareHashWrong,
    PlayerInstalled,
    PlayerInstalledFirmwareOnCard,
    FirmwareOnCard,
    FirmwareFailed,
    FirmwareFailedFallbackMade,
    RestartOnly,
    NothingInstalled,
};

// Keys of the messages in the update program's table, indexed by Message; %1 is the card folder.
const char* const kMessageKeys[] = {
    "UpdateDownloadFailed",
    "UpdatePlayerHashWrong",
    "UpdateFirmwareHashWrong",
    "UpdatePlayerInstalled",
    "UpdatePlayerInstalledFirmwareOnCard",
    "UpdateFirmwareOnCard",
    "UpdateFirmwareFailed",
    "UpdateFirmwareFailedFallbackMade",
    "UpdateRestartOnly",
    "UpdateNothingInstalled",
};

QString messageText(Message message)
{
    return loadUpdaterString(QString::fromLatin1(kMessageKeys[int(message)]), uiLanguage());
}

// The firmware alone leaves the running player as it is, so its message stops before the last line,
// which says that the player restarts.
QString withoutLastLine(const QString& text)
{
    const qsizetype cut = text.lastIndexOf(QLatin1Char('\n'));
    return cut < 0 ? text : text.left(cut).trimmed();
}

// An item's failed download: the model, the failure, and what the download met when it ran.
QString downloadFailedText(const QString& model, HRESULT result)
{
    const QString cause = DownloadFailureCause(result);
    return model + messageText(Message::DownloadFailed) +
           (cause.isEmpty() ? QString() : QLatin1Char(' ') + cause);
}

// The model whose firmware comes in several files, all of which go to the card.
bool isMultiFileModel(const QString& serverName)
{
    const ModelRow* row = FindModelRowByServerName(serverName);
    return row && row->firmwareOfSeveralFiles;
}

const char* const kFallbackValueName = "SaveFilePathHD";
const char* const kFallbackFolderName = "VU-VOVEREVO";

// Names from the server list become local paths, card paths and the program that is stopped and
// started: each must be one plain file name.
bool isSingleFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool isPlayerFileName(const QString& file)
{
    if (!isSingleFileName(file))
        return false;
    const QString local = file.chopped(1);
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return !local.isEmpty() && isSingleFileName(local) && local != QLatin1String(kUpdaterProgramName) &&
           local != self;
}

// A file of a recording, by the names the scan reads: its video (a recording's extension) or any file
// named for a recording's moment, such as the G-sensor and GPS ".dat" beside it or its event text.
bool isRecordingFileName(const QString& name)
{
    QString prefix;
    QString ext;
    return GetRecordPrefixType(prefix, name) != REC_TYPE_NONE || GetExtensionType(ext, name) != REC_EXT_NONE;
}

// The player's save folder for HD models, or the desktop default, which is then stored.
QString fallbackFolder()
{
    QString folder;
    if (!RegGetString(QString::fromLatin1(kPlayerRegistryKey), QString::fromLatin1(kFallbackValueName),
                      folder) ||
        folder.size() < 4) {
        GetDesktopFolder(folder);
        folder += QLatin1Char('/') + QLatin1String(kFallbackFolderName) + QLatin1Char('/');
        RegSetString(QString::fromLatin1(kPlayerRegistryKey), QString::fromLatin1(kFallbackValueName),
                     folder);
    }
    AppendBackslash(folder);
    return folder;
}

}  // namespace

void UpdaterCore::InstallUpdates()
{
    m_bShowStatus = TRUE;
    InstallState state;
    // Every download lands in the private download folder; the programs' folder receives only a
    // verified player executable.
    const QString downloads = DownloadFolder();
    const int count = int(m_versions.size());
    for (int i = 0; i < count && !IsCancelled(); ++i) {
        m_hrLastDownload = S_OK;
        showItem(i, count);
        const bool isPlayer = m_versions[i].m_strModel == g_CmdViewerItem;
        const ItemOutcome outcome =
            isPlayer ? installPlayerItem(i, downloads, state) : fetchFirmwareItem(i, downloads, state);
        if (outcome == ItemOutcome::Stop)
            break;
    }
    finishInstall(state);
}

void UpdaterCore::showItem(int index, int count)
{
    m_strCounter = QStringLiteral("(%1 / %2)").arg(index + 1).arg(count);
    m_strDescription = m_versions[index].m_strDescription;
    if (m_pView) {
        m_pView->SetCounterText(m_strCounter);
        m_pView->SetDescription(m_strDescription);
    }
    SetStatusText(QString());
}

UpdaterCore::ItemOutcome UpdaterCore::installPlayerItem(int index, const QString& downloads,
                                                        InstallState& state)
{
    const CVozirOrivavaVersionInfo item = m_versions[index];
    const bool nameOk = !downloads.isEmpty() && isPlayerFileName(item.m_strFile);
    const QString downloadPath = downloads + QLatin1Char('/') + item.m_strFile;
    // The player's executable: the item's name without its last character.
    const QString localPath =
        nameOk ? m_strExeFolder + QLatin1Char('/') + item.m_strFile.chopped(1) : QString();
    // The new executable is checked where it was downloaded, then copied beside the old one, which
    // stays in place until the copy is whole and renamed over it.
    const QString newPath = localPath + QStringLiteral(".download");
    const QString backupPath = m_strExeFolder + QLatin1Char('/') + item.m_strFile + QStringLiteral("_bak");
    const bool downloaded = nameOk && DownloadFile(item.m_strFile, downloadPath);
    if (IsCancelled()) {
        QFile::remove(downloadPath);
        return ItemOutcome::Stop;
    }
    if (!downloaded) {
        state.playerInstalled = false;
        // Nothing was stopped for this download, so only an earlier stop calls for a restart.
        state.restartNeeded = state.restartNeeded || !state.playerPath.isEmpty();
        showMessage(downloadFailedText(item.m_strModel, m_hrLastDownload));
        return ItemOutcome::Next;
    }
    const bool verified = VerifySha1(downloadPath, index);
    // Only a verified new player stops the running one: a download or a check that failed leaves it
    // running, with nothing to start again.
    if (verified && !IsCancelled()) {
        KillProcessByName(localPath, m_nStopWaitMs);
        state.playerPath = localPath;
    }
    const bool copied = verified && CopyDownloadedFile(downloadPath, newPath);
    QFile::remove(downloadPath);
    if (IsCancelled()) {
        // Nothing is put in place after a cancel, even a copy that came out whole.
        if (copied)
            QFile::remove(newPath);
        return ItemOutcome::Stop;
    }
    if (!verified) {
        state.playerInstalled = false;
        return ItemOutcome::Next;
    }
    if (!copied || !ReplaceExecutable(newPath, localPath, backupPath)) {
        if (copied)
            QFile::remove(newPath);
        state.playerInstalled = false;
        state.restartNeeded = true;
        showMessage(downloadFailedText(item.m_strModel, m_hrLastDownload));
        return ItemOutcome::Next;
    }
    state.playerInstalled = true;
    return ItemOutcome::Next;
}

UpdaterCore::ItemOutcome UpdaterCore::fetchFirmwareItem(int index, const QString& downloads,
                                                        InstallState& state)
{
    const CVozirOrivavaVersionInfo item = m_versions[index];
    const bool nameOk = !downloads.isEmpty() && isSingleFileName(item.m_strFile);
    const QString downloadPath = downloads + QLatin1Char('/') + item.m_strFile;
    const bool downloaded = nameOk && DownloadFile(item.m_strFile, downloadPath);
    if (IsCancelled())
        return ItemOutcome::Stop;
    if (!downloaded) {
        state.firmwareVerified = false;
        showMessage(downloadFailedText(item.m_strModel, m_hrLastDownload));
        return ItemOutcome::Next;
    }
    const bool multiFile = isMultiFileModel(item.m_strModel);
    const BOOL verified = VerifySha1(downloadPath, index);
    if (IsCancelled())
        return ItemOutcome::Stop;
    if (verified) {
        state.firmwareVerified = true;
        const PendingCopy copy{downloadPath, g_CmdCardRoot + item.m_strFile, item.m_strFile};
        if (!multiFile)
            state.pendingCopies.clear();
        state.pendingCopies.append(copy);
        return ItemOutcome::Next;
    }
    // A rejected file must not stay where it could be taken for the firmware.
    QFile::remove(downloadPath);
    if (multiFile) {
        // A firmware of several files is whole or not at all.
        state.firmwareVerified = false;
        return ItemOutcome::Stop;
    }
    return ItemOutcome::Next;
}

void UpdaterCore::finishInstall(const InstallState& state)
{
    const bool firmwareReady = state.firmwareVerified && !g_CmdDeviceModel.isEmpty();
    if (IsCancelled()) {
        // The user left: no firmware reaches the card and nothing more is said; the player, old or new
        // but whole, runs again if it was stopped.
        restartPlayer(state.playerPath);
    } else if (state.playerInstalled) {
        if (firmwareReady)
            copyFirmware(state.pendingCopies, true);
        else
            showMessage(messageText(Message::PlayerInstalled));
        restartPlayer(state.playerPath);
    } else if (firmwareReady) {
        copyFirmware(state.pendingCopies, false);
    } else if (state.restartNeeded) {
        // The player stopped for a new one that could not be put in place runs again as it was.
        showMessage(messageText(Message::NothingInstalled) + QLatin1Char('\n') +
                    messageText(Message::RestartOnly));
        restartPlayer(state.playerPath);
    } else {
        showMessage(messageText(Message::NothingInstalled));
    }
    // Whatever was downloaded and not copied goes with the folder.
    m_downloadDir.reset();
    if (m_pView)
        m_pView->CloseWindow();
}

BOOL UpdaterCore::VerifySha1(const QString& path, int index)
{
    if (index < 0 || index >= m_versions.size())
        return FALSE;
    const CVozirOrivavaVersionInfo item = m_versions[index];
    qCDebug(lcUpdater, "SHA-1 Test Start");
    QString digest;
    bool matches = false;
    runFileWork("UpdateStatusVerifying", [&](const FileStepCallback& step) {
        matches = FileMatchesSha1(path, item.m_strSha1, &digest, step);
        return true;
    });
    qCDebug(lcUpdater, "SHA-1 of file %s is: %s", qUtf8Printable(path), qUtf8Printable(digest));
    qCDebug(lcUpdater, "SHA-1 Test End");
    if (digest.isEmpty() || IsCancelled())
        return FALSE;
    if (matches)
        return TRUE;
    showMessage(messageText(item.m_strModel == g_CmdViewerItem ? Message::PlayerHashWrong
                                                               : Message::FirmwareHashWrong));
    return FALSE;
}

bool UpdaterCore::CopyDownloadedFile(const QString& source, const QString& target, bool protectRecordings)
{
    // A recording's file is never replaced; refused at the rename too, should one appear meanwhile.
    const bool recording = protectRecordings && isRecordingFileName(QFileInfo(target).fileName());
    if (recording && (QFileInfo::exists(target) || QFileInfo(target).isSymLink())) {
        qCDebug(lcUpdater, "%s is a file of a recording: the firmware does not replace it",
                qUtf8Printable(target));
        return false;
    }
    const AtomicFile::Replace replace = recording ? AtomicFile::Replace::Never : AtomicFile::Replace::Allowed;
    return runFileWork("UpdateStatusCopying", [&](const FileStepCallback& step) {
        const AtomicFileResult copied = CopyFileInSteps(source, target, step, replace);
        if (!copied)
            qCDebug(lcUpdater, "Copy failed: %s", qUtf8Printable(copied.reason));
        return copied.ok;
    });
}

bool UpdaterCore::runFileWork(const char* statusKey, const std::function<bool(const FileStepCallback&)>& work)
{
    if (IsCancelled())
        return false;
    // Once the work is over, the line says again what it said before: a finished step is not shown as
    // going on, and the window never ends with an empty status line.
    const QString before = m_strStatus;
    m_strStatus = loadUpdaterString(QString::fromLatin1(statusKey), uiLanguage());
    SetStatusText(m_strStatus);
    if (m_pView && m_bShowStatus)
        m_pView->SetProgressPos(0);
    // Lives on this thread: the worker's reports are run here.
    QObject here;
    int shown = 0;
    const FileStepCallback step = [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(qBound(qint64(0), done * 100 / total, qint64(100))) : 100;
        if (percent != shown && m_pView && m_bShowStatus) {
            shown = percent;
            // The report waits until the window has it: a cancel given meanwhile stops the next step.
            QMetaObject::invokeMethod(
                &here, [this, percent] { m_pView->SetProgressPos(percent); }, Qt::BlockingQueuedConnection);
        }
        return !IsCancelled();
    };
    bool result = false;
    const std::unique_ptr<QThread> thread(QThread::create([&] { result = work(step); }));
    thread->start();
    WaitForThreadWithMessagePump(thread.get());
    m_strStatus = before;
    SetStatusText(m_strStatus);
    return result;
}

void UpdaterCore::showMessage(const QString& text)
{
    if (m_pView && !IsCancelled())
        m_pView->ShowMessage(text);
}

void UpdaterCore::copyFirmware(const QList<PendingCopy>& copies, bool playerInstalled)
{
    for (int k = 0; k < copies.size(); ++k) {
        const PendingCopy& copy = copies[k];
        const bool onCard = CopyDownloadedFile(copy.downloadedPath, copy.cardPath, true);
        // After a cancel no copy starts and the fallback folder receives nothing; the copy stopped
        // left nothing behind.
        if (IsCancelled())
            return;
        if (onCard) {
            if (!playerInstalled)
                QFile::remove(copy.downloadedPath);
            if (k == copies.size() - 1)
                showMessage(playerInstalled
                                ? messageText(Message::PlayerInstalledFirmwareOnCard).arg(g_CmdCardRoot)
                                : withoutLastLine(messageText(Message::FirmwareOnCard).arg(g_CmdCardRoot)));
            continue;
        }
        const QString folder = fallbackFolder();
        CreateFolderTree(folder);
        const bool saved = CopyDownloadedFile(copy.downloadedPath, folder + copy.fileName, true);
        if (IsCancelled())
            return;
        showMessage(messageText(saved ? Message::FirmwareFailedFallbackMade : Message::FirmwareFailed));
        QFile::remove(copy.downloadedPath);
        if (playerInstalled)
            showMessage(messageText(Message::PlayerInstalled));
        return;
    }
}

void UpdaterCore::restartPlayer(const QString& playerPath)
{
    if (playerPath.isEmpty())
        return;
    // The player keeps files in its current folder, so it inherits ours.
    qint64 pid = 0;
    const bool started = startQuietly(playerPath, {}, &pid);
    qCDebug(lcUpdater, "Restart %s: %s (pid %lld)", qUtf8Printable(playerPath),
            started ? "started" : "failed", pid);
}
