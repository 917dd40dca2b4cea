#pragma once
// The update program's work without its window: the version-list check, the downloads with progress
// and the installation. The window (UpdaterView) shows what the core reports.
//
// Downloads run on a worker thread; the core waits in an event loop, so the window keeps painting,
// and every notification reaches the core on the UI thread, which alone touches the core's state.
// The user may cancel at any time (Cancel): the running download ends, nothing more is fetched,
// installed or reported, and a player stopped for the update is started again.

#include "platform/ProcessControl.h"
#include "platform/UrlDownload.h"
#include "platform/WinTypes.h"
#include "updater/FileSha1.h"
#include "updater/VozirOrivavaVersionInfo.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

class QTemporaryDir;
class UpdaterView;

// The size of the file being downloaded, from the Content-Length probe; 0 while none is known.
extern DWORD g_ContentLength;

class UpdaterCore {
public:
    // The server folder comes from the "UpdateServer" setting and g_CountryCode.
    explicit UpdaterCore(UpdaterView* view);
    ~UpdaterCore();
    UpdaterCore(const UpdaterCore&) = delete;
    UpdaterCore& operator=(const UpdaterCore&) = delete;

    // Downloads the version list into the download folder, reads it, selects the items newer than the
    // command line's fields into m_versions and describes each; the description texts share one
    // time-out (m_nTimeoutMs), after which the rest go without their text. TRUE when something was
    // selected and the user did not cancel.
    BOOL CheckForUpdates();
    // The description text infoName on the server, in the ANSI code page; empty when it cannot be had
    // by the deadline.
    void DownloadInfoText(QString& text, const QString& infoName,
                          const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // m_strBaseUrl + name into localPath, which is deleted first, within the bounds of its kind and by
    // the deadline. FALSE, and no file, on any failure or a cancel; FALSE without any effect when the
    // server folder, name or path is empty, the deadline has passed or the user has cancelled.
    BOOL DownloadFile(const QString& name, const QString& localPath, DownloadKind kind = DownloadKind::File,
                      const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // The user's cancel, from the UI thread: the running download, SHA-1 check or copy ends within
    // one step, and the check or the installation under way ends as soon as it returns.
    void Cancel();
    bool IsCancelled() const { return m_cancel.load(); }
    // The private folder (mode 0700, made on first use below m_strTempRoot) that receives every
    // download; empty when it cannot be made. It goes, with all it holds, when the installation ends,
    // and is held while it is in use. Before it is made, what a killed run left is removed: its
    // download folders below m_strTempRoot and its hidden temporary files in m_strExeFolder.
    QString DownloadFolder();
    // A download notification: moves the bar and sets the status line while m_bShowStatus is set.
    HRESULT OnDownloadProgress(DWORD progress, DWORD progressMax, DWORD statusCode,
                               const QString& statusText);
    // Asks the window to repaint its status while m_bShowStatus is set; the text is not kept.
    void SetStatusText(const QString& text);

    // Installs the selected items in order: stops the player and replaces its executable, verifies
    // the firmware files and copies them to the card (or the fallback folder), reports the outcome,
    // starts the player again where that is due, and always closes the window at the end.
    void InstallUpdates();
    // TRUE when the SHA-1 of the file equals m_strSha1 of m_versions[index] exactly; a mismatch has
    // shown its message, a file that cannot be read gives FALSE without one, and so does a cancel.
    BOOL VerifySha1(const QString& path, int index);
    // Copies a downloaded file to target in steps (see updater/SteppedCopy.h), the progress shown; a
    // cancel stops it with nothing written (a copy that was whole when the cancel came gives true: the
    // caller asks IsCancelled). A name of a recording's file never replaces an existing file.
    bool CopyDownloadedFile(const QString& source, const QString& target, bool protectRecordings = false);

    // Why the last download failed (its HRESULT); S_OK when none failed or none ran.
    HRESULT m_hrLastDownload = S_OK;
    // The version list's download in the last check; a failure there is named to the user.
    HRESULT m_hrListDownload = S_OK;
    // The last check read the version list: selecting nothing then means nothing is newer.
    bool m_bListRead = false;

    // The status line's text for a notification code; "..." outside 1-25.
    static QString StatusCodeText(DWORD statusCode);

    QString m_strBaseUrl;
    QString m_strListName;
    QList<CVozirOrivavaVersionInfo> m_versions;
    BOOL m_bShowStatus = FALSE;
    QString m_strStatus;
    // The program's own folder, beside the player: only a verified player executable is put there.
    QString m_strExeFolder;
    // Where the download folder is made.
    QString m_strTempRoot;
    int m_nTimeoutMs = kDownloadTimeoutMs;
    // The "(i / n)" counter and the description of the item being installed.
    QString m_strCounter;
    QString m_strDescription;
    // How long the running player gets to end before it is killed.
    int m_nStopWaitMs = kProcessStopWaitMs;

private:
    struct PendingCopy {
        QString downloadedPath;
        QString cardPath;
        QString fileName;
    };
    void showMessage(const QString& text);
    // Runs work on a worker thread while this thread serves its events, so the window paints and takes
    // the user's cancel; the step work is given moves the bar and stops the work once the user has
    // cancelled. statusKey names the status line's text. The work's own result; false without running
    // it once the user has cancelled.
    bool runFileWork(const char* statusKey, const std::function<bool(const FileStepCallback& step)>& work);
    // What the items installed so far leave to the end of the run.
    struct InstallState {
        QString playerPath;  // the player stopped for a new one, to start again
        bool playerInstalled = false;
        bool restartNeeded = false;
        bool firmwareVerified = false;
        QList<PendingCopy> pendingCopies;  // verified firmware files, copied to the card at the end
    };
    // Whether the run goes on with the next item, or ends (a cancel, a firmware of several files with
    // a file rejected).
    enum class ItemOutcome { Next, Stop };
    // The phases of InstallUpdates: the item's counter and description shown; the player's download,
    // check and replacement; a firmware file's download and check; the outcome said and the player
    // started again.
    void showItem(int index, int count);
    ItemOutcome installPlayerItem(int index, const QString& downloads, InstallState& state);
    ItemOutcome fetchFirmwareItem(int index, const QString& downloads, InstallState& state);
    void finishInstall(const InstallState& state);
    void copyFirmware(const QList<PendingCopy>& copies, bool playerInstalled);
    void restartPlayer(const QString& playerPath);

    class Callback : public IDownloadCallback {
    public:
        explicit Callback(UpdaterCore* owner) : m_owner(owner) {}
        HRESULT OnProgress(DWORD progress, DWORD progressMax, DWORD statusCode,
                           const QString& statusText) override;
        void OnContentLength(DWORD contentLength) override;

    private:
        UpdaterCore* m_owner;
    };

    UpdaterView* m_pView;
    Callback m_callback{this};
    std::unique_ptr<QTemporaryDir> m_downloadDir;
    // Open on the download folder and locked, so that another run never takes it for a dead one.
    int m_downloadDirLock = -1;
    // Read by the download's worker thread.
    std::atomic<bool> m_cancel = false;
};
