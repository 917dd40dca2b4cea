#pragma once
// The GPS export of several recordings into one KML document: a probe pass that looks for one
// recording with a position, then the export pass that writes them all. The document is written
// beside its place and put there only when it is whole, so a failed export leaves an older document
// as it was.

#include "platform/WinTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

struct GpsExportSource {
    QString path;
    int extCode = 0;  // RecordingExt of the recording
};

// One call of the model's KML writer: (started flag, recording, document, index 1..total, total,
// probe only, extension code).
using KmlWriter = std::function<BOOL(int& started, const QString& source, const QString& document, int index,
                                     int total, BOOL probeOnly, int extCode)>;

enum class GpsExportOutcome {
    NoGpsData,  // no recording answered the probe; nothing was written
    Saved,
    WriteFailed,  // the document could not be written whole; an older one is kept
};

GpsExportOutcome exportGpsTrack(const QList<GpsExportSource>& usable, const QString& kmlPath,
                                const KmlWriter& writer);
