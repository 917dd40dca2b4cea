/*
 * Holds the record-stop globals a scan sets and fills the scan input from the program state; the
 * scan itself runs in RecordingScanner.
 */
#include "recordings/RecordingScan.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "recordings/RecordingScanner.h"

QString g_RecordStopPath;
BOOL g_RecordStopFound = FALSE;

namespace {

// The StateReset object holds the lambda that clears both record-stop globals.
const StateReset reset([] {
    g_RecordStopPath.clear();
    g_RecordStopFound = FALSE;
});

}  // namespace

RecordingScanInput RecordingScanInput::fromProgramState(const QString& folder)
{
    RecordingScanInput input;
    input.folder = folder;
    input.modelCode = g_ModelCode;
    input.cardRoot = g_CardRoot;
    input.firmwareNumber = g_FirmwareNumber;
    input.volumeLabel = [](const QString& path) { return GetVolumeLabel(path); };
    input.pump = [] { PumpMessages(); };
    return input;
}

RecordingScanResult scanRecordingFolder(const RecordingScanInput& input)
{
    return RecordingScanner(input).run();
}
