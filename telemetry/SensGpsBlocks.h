#pragma once
// The two length-prefixed telemetry blocks ("SENS" sensor records, then the GPS records) that follow
// the RIFF chunk of an AVI recording or fill its ".dat" companion.

#include "platform/BinaryFile.h"
#include "telemetry/TelemetryRecords.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

struct SensGpsBlocks {
    std::vector<SensorSample> sensors;
    std::vector<GpsSample> gps;        // 20-byte GPS records
    std::vector<GpsSampleExt> gpsExt;  // 24-byte GPS records
    bool gpsBlockPresent = false;      // a GPS block header follows the sensor records
    bool gpsTagFound = false;          // and it carries "GPSI"
};

// Opens the card file at path, its names matched ignoring case as on the card.
bool openCardFile(const QString& path, BinaryFile& file);

// Opens the file that holds a recording's blocks: the recording itself when a "SENS" block follows
// its RIFF chunk, else the companion named by replacing ".avi" (extCode 0) or ".mp4" (extCode 1) with
// ".dat", case-sensitively. A RIFF size that points before the file or past its end finds no trailer
// and leads to the companion. start gets the offset of the "SENS" tag.
bool openSensGpsSource(const QString& path, int extCode, BinaryFile& file, std::int64_t& start);

// Reads both blocks from start. A negative length refuses the blocks; a block reaches no further
// than its length and the end of the file, and gives the whole records that lie inside both (bytes of
// an incomplete last record are ignored), so a trailer cut by the end of the file keeps what it holds.
// A file that ends right after the sensor records gives the sensors and no GPS block. gpsRecordSize is 20 or
// 24; the records go to gps or gpsExt accordingly. The GPS tag is reported, not required.
bool readSensGpsBlocks(BinaryFile& file, std::int64_t start, int gpsRecordSize, SensGpsBlocks& out);
