#pragma once
// What the recording list asks of the files behind its rows; the card answers (CardFileAccess), or a
// test does.

#include "common/CardLayout.h"
#include "common/RecordingNames.h"

#include <QtCore/QString>

#include <optional>

class RecordingFileAccess {
public:
    virtual ~RecordingFileAccess() = default;

    // As FileExists: the name in any case, folders too.
    virtual bool exists(const QString& path) = 0;
    // As GetParkingTrigger.
    virtual ParkingTrigger parkingTrigger(const QString& path, RecordingExt ext, int modelCode) = 0;
    // The first line of a text file without its line end; nothing when the file cannot be opened.
    virtual std::optional<QString> firstLine(const QString& path) = 0;
};
