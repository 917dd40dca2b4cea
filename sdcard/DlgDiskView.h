#pragma once
// What the SD card dialog's core asks of its window: questions and messages, the job window, the
// main window's players and a wait that keeps the window alive.

#include "platform/VolumeRef.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

class RawVolume;

class IDlgDiskView {
public:
    virtual ~IDlgDiskView() = default;

    // A question box of type (MBT_FORMAT, MBT_SDCHECK) with the text of stringId, its text in a font of
    // fontHeight pixels when not 0; the answer.
    virtual int Ask(UINT type, UINT stringId, int fontHeight = 0) = 0;
    // An information box with its OK button.
    virtual void Tell(const QString& text) = 0;
    // Runs the job of mode modally on the volume (openVolume when the caller holds it open, else
    // volume); the job's end code.
    virtual int RunJob(int mode, RawVolume* openVolume, const VolumeRef& volume) = 0;
    // Pauses playback when it plays, then stops the main window's players.
    virtual void PauseAndStop() = 0;
    // Lets ms milliseconds pass with the window served.
    virtual void Wait(int ms) = 0;
};
