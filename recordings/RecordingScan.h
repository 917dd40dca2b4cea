#pragma once
// Reads the recordings of a card or folder into the recording table: classifies every file by its name,
// pairs front and rear files of one moment, drops doubled moments, adds the device's record-stop
// intervals and orders the rows by moment. Widget-free; the main window's ScanRecordings calls it and
// keeps the result.

#include "platform/WinTypes.h"
#include "recordings/RecordStops.h"
#include "recordings/RecordingTable.h"

#include <QtCore/QString>

#include <functional>

// The card's record-stop list as the last scan found it.
extern QString g_RecordStopPath;
extern BOOL g_RecordStopFound;

struct RecordingScanInput {
    // The folder the recordings are read from (a trailing '/' is added when missing).
    QString folder;
    // The open device. The name rules read g_ModelCode, so this must be that value; fromProgramState()
    // takes it from there.
    int modelCode = 0;
    // The card root of models 304-306 (ending in '/'), where "Setup", "Info" and "record_stop.info" lie.
    QString cardRoot;
    // The firmware number known so far; -1 when unknown.
    int firmwareNumber = -1;
    // The label of the volume holding a path (time-lapse cards carry a label of their own).
    std::function<QString(const QString& path)> volumeLabel;
    // Serves the window while the scan runs; called every pumpIntervalMs at most, not per file.
    std::function<void()> pump;
    int pumpIntervalMs = 5;

    // The folder with the device values of the program-wide state, the volume label of the file
    // functions and the message pump.
    static RecordingScanInput fromProgramState(const QString& folder);
};

struct RecordingScanResult {
    RecordingTable table;
    RecordStops stops;
    // Models 304-306 with an "Info" folder and an unknown firmware number: the card is taken for
    // firmware 200. The caller stores the two facts (common/DeviceIdentification).
    bool infoFolderFound = false;
    int firmwareNumber = -1;  // input.firmwareNumber, or 200 when infoFolderFound
};

// Rebuilds the table from input.folder. Sets g_RecordStopPath and g_RecordStopFound, and at the end
// g_TimeLapseMode. The caller resets its play rates to 1.0 and has them applied again.
RecordingScanResult scanRecordingFolder(const RecordingScanInput& input);
