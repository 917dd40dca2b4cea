#pragma once
// Telemetry of the VGA models: a top-level "udta" box right after "moov" whose first child is a
// "SENS" box, or a "GPSI" box followed by a "SENS" box of the same size.

#include "platform/BinaryFile.h"
#include "telemetry/TelemetryRecords.h"

#include <vector>

inline constexpr std::uint32_t kMaxUdtaChildBytes = 50000;

struct Mp4UdtaTelemetry {
    std::vector<FloatSensorSample> sensors;
    std::vector<GpsSample> gps;
};

// The first four boxes must be ftyp, mdat, moov, udta with nothing between them. The child size S
// must give a whole header and stay within kMaxUdtaChildBytes. Records that a file cut short does not
// hold completely are dropped.
bool readMp4Udta(BinaryFile& file, Mp4UdtaTelemetry& out);
