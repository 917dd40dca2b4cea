#pragma once
// What the main window uses of the world outside its widgets: the media engine, the process runner,
// the outside map viewer, the AVI repair, the update check, the clock and sleeping. The program
// passes the real ones; window tests pass fakes.

#include "platform/WinTypes.h"
#include "player/commands/UpdateCheck.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class IMediaEngine;
class MapViewerLink;
class QWidget;
class CDivFixppCore;

struct PlayerServices {
    IMediaEngine* media = nullptr;
    // Creates the engine behind media (CVlcControl::Create); FALSE when it cannot be created.
    std::function<BOOL()> createMedia;
    // Why createMedia failed, as the user is told it (what is missing and how to install it); empty
    // when the engine was made or never asked for.
    std::function<QString()> mediaFault;
    // Same contract as RunProcess (platform/ProcessRunner.h).
    std::function<BOOL(QString& output, const QString& program, const QStringList& arguments, BOOL wait)>
        runProcess;
    MapViewerLink* mapViewer = nullptr;
    CDivFixppCore* repair = nullptr;
    // The update check (UpdateCheckRunner::Start of player/commands/UpdateCheckRunner.h); startup is
    // TRUE for the check before the controls are set up. It reads the card before it returns and
    // waits on the server beside the window: done gets the result on the UI thread once the offer
    // was answered (never after the window's end).
    std::function<void(BOOL startup, UpdateProcessView& view, const UpdateProcessSetup& setup,
                       std::function<void(const UpdateProcessResult& result)> done)>
        updateCheck;
    // The start-up warning about a slow machine; empty text when there is none.
    std::function<void(QString& text)> performanceWarning;
    // Milliseconds of a steady clock, and a sleep that keeps the windows painting.
    std::function<qint64()> clockMs;
    std::function<void(int ms)> sleepMs;

    // The outside map viewer: a search that keeps the window it finds, and the launcher's start.
    std::function<bool()> searchMapViewer;
    std::function<BOOL()> startMapViewer;

    // The tool commands' dialogs, each run modally over parent; each returns the dialog's end code.
    // The SD card dialog takes the source root and, with IDOK, hands back the chosen card's root; it
    // stops the players through media, the engine as the window reaches it, so that the window hears
    // of the stop.
    std::function<int(QString& root, int modelCode, IMediaEngine& media, QWidget* parent)> runDiskDialog;
    std::function<int(const QString& setupFolder, QWidget* parent)> runLedDialog;
    std::function<int(const QString& outputPath, QWidget* parent)> runImageConverter;
    std::function<int(QWidget* parent)> runUserImageEditor;
    std::function<int(const QString& root, QWidget* parent)> runCreateSetupDialog;
    std::function<int(QWidget* parent)> runOptionDialog;
    // The local date and time, which names the copy folders.
    std::function<QDateTime()> localTime = [] { return QDateTime::currentDateTime(); };

    // Keeps the real objects alive as long as the services.
    std::shared_ptr<void> owned;
};

// The program's own services: libvlc, the process runner, the map viewer link, the repair core.
PlayerServices RealPlayerServices();
// The player's process runner: RunProcess, except that a run it waits for (the update program of a
// firmware-only update, which may wait minutes on its user) keeps the windows painting and answering.
// The window is busy meanwhile: its commands wait (BusyGuard) and the cursor says so. No time limit.
BOOL RunProcessServingWindows(QString& output, const QString& program, const QStringList& arguments,
                              BOOL wait);
// What the SD card dialog runs before it touches a card: playing ends (the play state is cleared
// and the players paused), then the players stop. Play is left as it was drawn: the window repaints
// it when the dialog has ended.
void StopPlayersForCard(IMediaEngine& media);
// Services whose parts do nothing (a window test replaces the ones it watches).
PlayerServices QuietPlayerServices(IMediaEngine* media);
