#pragma once
// Telemetry of model 303: behind the "finf" box that opens moov's udta, a "SENS" block of N records of
// 40 bytes and a "GPSI" block of N records of 88 bytes; N is the little-endian uint32 that ends the file.

#include "platform/BinaryFile.h"
#include "telemetry/TelemetryRecords.h"

#include <vector>

inline constexpr std::uint64_t kMaxFinfBlockBytes = 500000;

struct Mp4FinfTelemetry {
    std::vector<FinfSensorSample> sensors;
    std::vector<FinfGpsSample> gps;
    bool sensorTagFound = false;
    bool gpsTagFound = false;
};

// The boxes must run ftyp, mdat, moov{mvhd, trak, trak, udta{finf}} in that order. Both block sizes
// must lie between 1 and kMaxFinfBlockBytes. A block with a wrong tag stays empty while the other
// loads; false when neither tag matches. Records that a file cut short does not hold completely are
// dropped.
bool readMp4Finf(BinaryFile& file, Mp4FinfTelemetry& out);
