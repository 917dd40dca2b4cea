#pragma once
// Telemetry of the two-camera models 304-306: an MP4 track of its own whose samples each hold one
// sensor reading and one GPS record, as a line of text or as packed binary records.
//
// The walker reads moov whole and finds the first track whose minf begins with "gmhd". Every size
// and count is checked against its parent box and the file: a malformed tree ends the walk with no
// table instead of rewinding or looping.

#include "platform/BinaryFile.h"
#include "telemetry/TelemetryRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

struct Mp4SampleRef {
    std::uint32_t duration = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;  // 0: the sample was not located
};

struct DataTrackWalk {
    std::optional<std::vector<Mp4SampleRef>> table;  // none: no data track
    int width = 0;                                   // from the last tkhd with a non-zero size
    int height = 0;
};

// Moov larger than this is refused: no recording's index comes near it.
inline constexpr std::uint32_t kMaxMoovBytes = 256u << 20;

// modelCode 304 takes a track holding an "edts" box for a video track; 305 and 306 skip it.
DataTrackWalk WalkDataTrack(BinaryFile& file, int modelCode);

// Scans "E:%1d X:%5d Y:%5d Z:%5d V:%3d GPS:%1d %lf %lf %lf %3d" from text + 2 with scanf's rules;
// fields the text does not reach keep their values. text must end with a 0 byte. A latitude or
// longitude that does not fit the record makes the fix invalid.
bool ParseTextSample(const char* text, SensorSample* sensor, GpsSampleExt* gps);
// Records at 5 (layout B) or 24 (layout A); the sensor needs size >= 25, the GPS record size >= 49.
// sample must hold at least 68 readable bytes.
bool ParseBinarySampleB(const uchar* sample, SensorSample* sensor, GpsSampleExt* gps, std::uint32_t size);
bool ParseBinarySampleA(const uchar* sample, SensorSample* sensor, GpsSampleExt* gps, std::uint32_t size);

// Reads one sample into buffer: size + extra bytes at offset, zero-filled past the end of the file,
// with a 0 byte behind them. Returns false when offset lies outside the file.
bool readDataTrackSample(BinaryFile& file, const Mp4SampleRef& ref, std::uint32_t extra,
                         std::vector<uchar>& buffer);

// The time-lapse speed step: the last byte of the file modulo 3 when baseName follows a "lap" type
// prefix in path, else -1.
int dataTrackTimeLapseStep(BinaryFile& file, const QString& path, const QString& baseName);
