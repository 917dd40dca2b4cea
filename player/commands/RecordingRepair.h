#pragma once
// Repairing a damaged AVI recording on the user's request, before it plays: the repaired copy takes
// the recording's place and the damaged file is kept in an "Original" folder beside it, or on the
// desktop when the card has no room for the copy. A repair that fails, or a move that cannot be made,
// leaves the recording where and as it was, and removes what it made.

#include "platform/WinTypes.h"

#include <QtCore/QString>

class CDivFixppCore;

// What the repair asks of the window it runs in.
class RecordingRepairHost {
public:
    virtual ~RecordingRepairHost() = default;
    // The players let go of the file; the time label and graph show nothing.
    virtual void releaseRecording() = 0;
    // The modeless "please wait" note while the repair runs.
    virtual void showBusyNote() = 0;
    virtual void hideBusyNote() = 0;
    // Serves the window (the note keeps painting) during the repair.
    virtual void pump() = 0;
    // Free bytes of the volume that holds folder.
    virtual ULONGLONG freeBytes(const QString& folder) = 0;
    // The user's desktop folder, without a trailing '/'.
    virtual QString desktopFolder() = 0;
    // The boxes: an OK/Cancel question of the string table's id (true when the user agrees), a note of
    // a string id, and a note of a text; fontHeight other than 0 sets a smaller text for long paths.
    virtual bool ask(UINT stringId) = 0;
    virtual void tell(UINT stringId) = 0;
    virtual void tellText(const QString& text, int fontHeight = 0) = 0;
};

enum class RepairOutcome {
    Declined,    // the user said no; the damaged file plays as it is
    Empty,       // the file holds no byte: nothing is asked or repaired, and it plays as it is
    Repaired,    // the repaired file now lies at the recording's path
    Failed,      // nothing moved; the failure was reported and the damaged file plays as it is
    Unreadable,  // the file could not be opened and read (the box said so, unless it is gone); nothing
                 // is to play
    Displaced,   // neither the repaired nor the damaged file could take the recording's place; the box
                 // said where both are; nothing is to play
};

// channel 1 asks about the front camera's file, 2 about the rear's.
RepairOutcome repairRecording(const QString& path, int channel, CDivFixppCore& core,
                              RecordingRepairHost& host);

// The paths a repair of path uses: the repaired copy and the kept damaged file, beside the recording
// or in the desktop's "VU-VOVEREVO" folder; a name already taken gets a number ("_2", "_3"...).
struct RepairTargets {
    QString repaired;
    QString original;
};
RepairTargets repairTargets(const QString& path, bool beside, const QString& desktopFolder);
