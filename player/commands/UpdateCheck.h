#pragma once
// The main window's update check, at start-up (OnInitDialog, before any control is set up) and after
// each card or folder choice. It identifies the card, reads the update server's version list, at
// start-up puts a newer update program in place and fetches "rp_cam.idb" onto the card for four
// models, and offers player and firmware updates. Starting the update program is left to the main
// window, as the result says: a firmware-only update is waited for; a player update starts from timer
// 300 with the field text formatted here, and the player closes.
//
// The check waits for its downloads in the event loop, so the window stays alive meanwhile, and ends
// within kUpdateCheckMaxMs (platform/DownloadLimits.h) however slow the server is; a second
// check asked for while one runs does nothing (skipped), and the card and folder commands should do
// nothing either while IsUpdateCheckRunning().

#include "platform/ProcessRunner.h"
#include "platform/UrlDownload.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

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

// The check; bAtStartup TRUE only from OnInitDialog. Network failures show nothing.
UpdateProcessResult UpdateProcess(BOOL bAtStartup, UpdateProcessView& view,
                                  const UpdateProcessSetup& setup = {});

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
