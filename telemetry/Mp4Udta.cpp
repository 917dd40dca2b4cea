/*
 * Loads the VGA models' telemetry from the udta box that follows moov. Two children of the first
 * child's size are read back to back, and their tags decide which one holds the float sensor
 * records and which the GPS records. Both record counts derive from that one size field.
 */
#include "telemetry/Mp4Udta.h"

#include "telemetry/Mp4Boxes.h"

#include <algorithm>
#include <cstring>

namespace {

// Records of the block that were really read: a short read keeps only whole records.
std::int64_t wholeRecords(std::int64_t got, std::int64_t count)
{
    // Each child has an 8-byte header; a read ending partway through the third record yields 2.
    return got < 8 ? 0 : std::min(count, (got - 8) / kFloatSensorSampleBytes);
}

}  // namespace

bool readMp4Udta(BinaryFile& file, Mp4UdtaTelemetry& out)
{
    out = Mp4UdtaTelemetry();
    std::int64_t offset = 0;
    std::uint32_t size = 0;
    if (!walkMp4Boxes(file, {{"ftyp", false}, {"mdat", false}, {"moov", false}, {"udta", true}}, offset,
                      size))
        return false;
    uchar head[8];
    if (file.readAt(offset, head, 8) < 0)
        return false;
    const std::uint32_t s = readBeU32(head);
    // Below 8 there is no whole header; the cap bounds both buffers allocated next.
    if (s < 8 || s > kMaxUdtaChildBytes)
        return false;

    std::vector<uchar> a(s), b(s);
    const std::int64_t gotA = file.readAt(offset, a.data(), s);
    const std::int64_t gotB = file.readAt(offset + s, b.data(), s);
    if (gotA < 0 || gotB < 0)
        return false;
    const std::int64_t count = (s - 8) / kFloatSensorSampleBytes;

    const uchar* sensorBlock;
    std::int64_t sensorCount;
    std::int64_t gpsCount = 0;
    if (std::memcmp(a.data() + 4, "SENS", 4) == 0) {
        sensorBlock = a.data();
        sensorCount = wholeRecords(gotA, count);
    } else if (std::memcmp(a.data() + 4, "GPSI", 4) == 0 || std::memcmp(b.data() + 4, "SENS", 4) == 0) {
        // Here b holds the sensors and a's records are decoded as GPS.
        sensorBlock = b.data();
        sensorCount = wholeRecords(gotB, count);
        gpsCount = wholeRecords(gotA, count);
    } else {
        return false;
    }
    out.sensors.reserve(size_t(sensorCount));
    for (std::int64_t k = 0; k < sensorCount; ++k)
        out.sensors.push_back(decodeFloatSensorSample(sensorBlock + 8 + k * kFloatSensorSampleBytes));
    out.gps.reserve(size_t(gpsCount));
    for (std::int64_t k = 0; k < gpsCount; ++k)
        out.gps.push_back(decodeGpsSample(a.data() + 8 + k * kGpsSampleBytes));
    return true;
}
