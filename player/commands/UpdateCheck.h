#pragma once
// The main window's update check, at start-up (OnInitDialog, before any control is set up) and after
// each card or folder choice. It identifies the card, reads the update server's version list, at
// start-up puts a newer update program in place and fetches "rp_cam.idb" onto the card for four
// models, and offers player and firmware updates. Starting the update program is left to the main
// window, as the result says: a firmware-only update is waited for; a player update starts from timer
// 300 with the field text formatted here, and the player closes.
//
// The check has three steps, so that nobody waits on the server: BeginUpdateCheck on the UI thread
// (the window's side and the card's identification, which the open that follows relies on),
// RunUpdateCheckDownloads on any thread (everything that talks to the server, ended within
// kUpdateCheckMaxMs of platform/DownloadLimits.h however slow the server is), FinishUpdateCheck on
// the UI thread (the offer). UpdateCheckRunner runs them with the downloads beside the window;
// UpdateProcess runs them in one go on the calling thread, serving its events while it waits, and
// does nothing (skipped) while another check runs.

#include "platform/ProcessRunner.h"
#include "platform/UrlDownload.h"
#include "platform/WinTypes.h"
#include "player/commands/UpdateProcess.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>

class UpdateProcessView;

enum class UpdaterStart {
    None,           // nothing offered, the offer declined, or the check skipped
    WaitForEnd,     // firmware only: run the update program now and wait for its end
    StartAndClose,  // a player update: start the update program from timer 300, then close
};

struct UpdateProcessResult {
    UpdaterStart start = UpdaterStart::None;
    // The update program beside the player and its one argument, the five fields as formatted when
    // the user said yes; the card root in field 4 is the one the check found.
    QString program;
    QString fieldText;
    // What the list offered (the last qualifying items); empty when nothing newer was listed.
    QString newViewerVersion;
    QString newFirmwareVersion;
    // Another check was running: nothing was done.
    bool skipped = false;
};

struct UpdateProcessSetup {
    // Where "updater.ini", "temp.tmp" and the update program are; empty: the player's own folder.
    QString programFolder;
    int timeoutMs = kDownloadTimeoutMs;
    // The whole check, every download together, ends within this; what is still coming then is
    // abandoned and asked for at the next check.
    int deadlineMs = kUpdateCheckMaxMs;
};

// What the downloads found: the versions the list offers that are newer than the card's and the
// player's own, and the update program's (put in place already at start-up when it could be).
struct UpdateCheckFindings {
    QString newFirmwareVersion;
    QString newViewerVersion;
    QString newUpdaterVersion;
};

// One check from its start to its offer. Made and finished on the UI thread; its downloads may run
// on another thread, from the texts taken at the start, while the UI thread goes on.
struct UpdateCheckJob {
    UpdateCheckJob();
    ~UpdateCheckJob();
    UpdateCheckJob(const UpdateCheckJob&) = delete;
    UpdateCheckJob& operator=(const UpdateCheckJob&) = delete;

    BOOL atStartup = FALSE;
    QString programFolder;
    CUpdateProcess update;
    UpdateCheckFindings found;
    // Set (from any thread) to end the downloads at once; nothing is offered then.
    std::atomic<bool> cancel{false};
    // A later check was asked for (another card or folder was chosen meanwhile): this one's card is
    // no longer the one shown, so its firmware is not offered.
    bool superseded = false;
};

// The check; bAtStartup TRUE only from OnInitDialog. Network failures show nothing.
UpdateProcessResult UpdateProcess(BOOL bAtStartup, UpdateProcessView& view,
                                  const UpdateProcessSetup& setup = {});

// The check's first step, on the UI thread: playback paused, the channel cleared, the card and the
// update texts read; what the downloads need is taken into the job.
std::unique_ptr<UpdateCheckJob> BeginUpdateCheck(BOOL bAtStartup, UpdateProcessView& view,
                                                 const UpdateProcessSetup& setup);
// Everything that talks to the server, on any thread: the list, and at start-up the update program
// and "rp_cam.idb". Reads and writes nothing of the program-wide state but the download's own values.
void RunUpdateCheckDownloads(UpdateCheckJob& job);
// The last step, on the UI thread: g_NewUpdaterVersion set, and what is newer offered; nothing when
// the job was cancelled.
UpdateProcessResult FinishUpdateCheck(UpdateCheckJob& job, UpdateProcessView& view);

// A check was begun and has not been finished or dropped.
bool IsUpdateCheckRunning();

// How the update program is started; RunProcess in the player, a recorder in tests.
using UpdaterRunner =
    std::function<BOOL(QString& output, const QString& program, const QStringList& arguments, BOOL wait)>;

// Starts the update program as the result says: with WaitForEnd it returns when the program has ended
// (the player's runner keeps the windows served meanwhile); with StartAndClose it returns at once
// (timer 300). FALSE when there
// is nothing to start or the program could not be started (a missing update program ends the
// firmware-only path without a message).
BOOL StartUpdater(const UpdateProcessResult& result, const UpdaterRunner& run = RunProcess);
