#pragma once
// What the main window uses of the world outside its widgets: the media engine, the process runner,
// the outside map viewer, the AVI repair, the update check, the clock and sleeping. The program
// passes the real ones; window tests pass fakes.

#include "platform/WinTypes.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class IMediaEngine;
class MapViewerLink;
class CDivFixppCore;

struct PlayerServices {
    IMediaEngine* media = nullptr;
    // Creates the engine behind media (CVlcControl::Create); FALSE when it cannot be created.
    std::function<BOOL()> createMedia;
    // Same contract as RunProcess (platform/ProcessRunner.h).
    std::function<BOOL(QString& output, const QString& program, const QStringList& arguments, BOOL wait)>
        runProcess;
    MapViewerLink* mapViewer = nullptr;
    CDivFixppCore* repair = nullptr;
    // The update check; startup is TRUE for the check before the controls are set up.
    std::function<void(BOOL startup)> updateCheck;
    // The start-up warning about a slow machine; empty text when there is none.
    std::function<void(QString& text)> performanceWarning;
    // Milliseconds of a steady clock, and a sleep that keeps the windows painting.
    std::function<qint64()> clockMs;
    std::function<void(int ms)> sleepMs;
    // The local date and time, which names the copy folders.
    std::function<QDateTime()> localTime = [] { return QDateTime::currentDateTime(); };

    // Keeps the real objects alive as long as the services.
    std::shared_ptr<void> owned;
};

// The program's own services: libvlc, the process runner, the map viewer link, the repair core.
PlayerServices RealPlayerServices();
// Services whose parts do nothing (a window test replaces the ones it watches).
PlayerServices QuietPlayerServices(IMediaEngine* media);
