/*
 * Loads model 303's sensor and GPS samples from an MP4. The record count N comes from the file's
 * last four bytes, the box walk leaves offset just behind the finf box, and the two blocks follow
 * there back to back. Each block has a 12-byte header before its records and is decoded only if
 * its tag matches.
 */
#include "telemetry/Mp4Finf.h"

#include "telemetry/Mp4Boxes.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes before a block's first record; the tag sits at bytes 4–7.
constexpr std::int64_t kBlockHeader = 12;

// Records of the block that were really read: a short read keeps only whole records.
std::int64_t wholeRecords(std::int64_t got, std::int64_t count, int recordBytes)
{
    // For example, got 92 with 40-byte records and count 5 gives (92 - 12) / 40 = 2 records.
    return got < kBlockHeader ? 0 : std::min(count, (got - kBlockHeader) / recordBytes);
}

}  // namespace

bool readMp4Finf(BinaryFile& file, Mp4FinfTelemetry& out)
{
    // Reset first, so that every false return leaves no earlier samples behind.
    out = Mp4FinfTelemetry();
    uchar tail[4];
    if (file.size() < 4 || file.readAt(file.size() - 4, tail, 4) != 4)
        return false;
    // 64-bit products: in 32 bits a large N wraps the block sizes back into range.
    const std::uint64_t n = readLeU32(tail);
    const std::uint64_t sensorBytes = n * kFinfSensorSampleBytes;
    const std::uint64_t gpsBytes = n * kFinfGpsSampleBytes;

    std::int64_t offset = 0;
    std::uint32_t size = 0;
    if (!walkMp4Boxes(file,
                      {{"ftyp", false},
                       {"mdat", false},
                       {"moov", true},
                       {"mvhd", false},
                       {"trak", false},
                       {"trak", false},
                       {"udta", true},
                       {"finf", false}},
                      offset, size))
        return false;
    // N = 0, or an N whose block exceeds the cap, refuses the file; for example, N = 12501 gives
    // 12501 × 40 = 500040 sensor bytes.
    if (sensorBytes == 0 || sensorBytes > kMaxFinfBlockBytes || gpsBytes == 0 ||
        gpsBytes > kMaxFinfBlockBytes)
        return false;

    std::vector<uchar> sensorBlock(kBlockHeader + sensorBytes), gpsBlock(kBlockHeader + gpsBytes);
    const std::int64_t gotSensors = file.readAt(offset, sensorBlock.data(), std::int64_t(sensorBlock.size()));
    // The GPS block is taken to start right after the full sensor block, whatever was actually
    // read of it.
    const std::int64_t gotGps = file.readAt(offset + std::int64_t(sensorBlock.size()), gpsBlock.data(),
                                            std::int64_t(gpsBlock.size()));
    if (gotSensors < 0 || gotGps < 0)
        return false;
    // A short read leaves the vectors' zero bytes in place, and these match neither tag.
    out.sensorTagFound = std::memcmp(sensorBlock.data() + 4, "SENS", 4) == 0;
    out.gpsTagFound = std::memcmp(gpsBlock.data() + 4, "GPSI", 4) == 0;
    if (!out.sensorTagFound && !out.gpsTagFound)
        return false;

    if (out.sensorTagFound) {
        const std::int64_t count = wholeRecords(gotSensors, std::int64_t(n), kFinfSensorSampleBytes);
        out.sensors.reserve(size_t(count));
        for (std::int64_t k = 0; k < count; ++k)
            out.sensors.push_back(
                decodeFinfSensorSample(sensorBlock.data() + kBlockHeader + k * kFinfSensorSampleBytes));
    }
    if (out.gpsTagFound) {
        const std::int64_t count = wholeRecords(gotGps, std::int64_t(n), kFinfGpsSampleBytes);
        out.gps.reserve(size_t(count));
        for (std::int64_t k = 0; k < count; ++k)
            out.gps.push_back(decodeFinfGpsSample(gpsBlock.data() + kBlockHeader + k * kFinfGpsSampleBytes));
    }
    return true;
}
