/*
 * Finds and reads the SENS and GPS blocks of a card recording. openSensGpsSource looks first
 * behind the RIFF chunk, at its size plus 8, and then in the ".dat" companion, where the blocks
 * start at byte 0. readSensGpsBlocks reads each block's 8-byte header (tag, little-endian length)
 * and decodes only whole records, so a file cut short yields what it still holds.
 */
#include "telemetry/SensGpsBlocks.h"

#include "platform/PathResolver.h"

#include <algorithm>
#include <cstring>

namespace {

// The read size for headers; only their first 8 bytes are ever inspected.
constexpr std::int64_t kHeaderRead = 512;

bool beginsWith(const uchar* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// Reads count records of recordBytes each at pos; false when they are not all there.
bool readRecords(BinaryFile& file, std::int64_t pos, std::int64_t count, int recordBytes,
                 std::vector<uchar>& bytes)
{
    const std::int64_t size = count * recordBytes;
    bytes.resize(size_t(size));
    // A zero count needs no read, so an empty block succeeds even at the end of the file.
    return size == 0 || file.readAt(pos, bytes.data(), size) == size;
}

}  // namespace

bool openCardFile(const QString& path, BinaryFile& file)
{
    // Inside a card's open the folder is listed once for all its rows (a kept listing), not once
    // per file that is missing under its exact name.
    const QString found = resolveListedPath(path);
    return !found.isEmpty() && file.open(found);
}

bool openSensGpsSource(const QString& path, int extCode, BinaryFile& file, std::int64_t& start)
{
    uchar head[kHeaderRead];
    if (!openCardFile(path, file) || file.readAt(0, head, kHeaderRead) < 0)
        return false;
    // The RIFF size plus the 8-byte chunk header; for example, size 1000 puts the trailer at 1008.
    start = std::int64_t(readLeI32(head + 4)) + 8;
    if (file.readAt(start, head, kHeaderRead) >= 4 && beginsWith(head, "SENS"))
        return true;
    file.close();

    QString companion = path;
    // Every exact-case occurrence is replaced; other extCode values have no companion.
    if (extCode == 0)
        companion.replace(QLatin1String(".avi"), QLatin1String(".dat"), Qt::CaseSensitive);
    else if (extCode == 1)
        companion.replace(QLatin1String(".mp4"), QLatin1String(".dat"), Qt::CaseSensitive);
    else
        return false;
    if (!openCardFile(companion, file) || file.readAt(0, head, kHeaderRead) < 4 ||
        !beginsWith(head, "SENS")) {
        file.close();
        return false;
    }
    start = 0;
    return true;
}

bool readSensGpsBlocks(BinaryFile& file, std::int64_t start, int gpsRecordSize, SensGpsBlocks& out)
{
    out = SensGpsBlocks();
    uchar head[8];
    if (start < 0 || file.readAt(start, head, 8) != 8)
        return false;
    const std::int64_t l1 = readLeI32(head + 4);
    if (l1 < 0)
        return false;
    // A block cut by the end of the file gives the whole records it still holds, and nothing can
    // follow it.
    const std::int64_t sensorBytes = std::min(l1, std::max<std::int64_t>(file.size() - (start + 8), 0));
    // Whole records only: bytes past the last multiple of kSensorSampleBytes are dropped.
    const std::int64_t sensorCount = sensorBytes / kSensorSampleBytes;
    std::vector<uchar> bytes;
    if (!readRecords(file, start + 8, sensorCount, kSensorSampleBytes, bytes))
        return false;
    out.sensors.reserve(size_t(sensorCount));
    for (std::int64_t k = 0; k < sensorCount; ++k)
        out.sensors.push_back(decodeSensorSample(bytes.data() + k * kSensorSampleBytes));

    // The sensor block was cut by the end of the file, so no GPS header can follow it.
    if (sensorBytes < l1)
        return true;
    const std::int64_t gpsHead = start + 8 + l1;
    const std::int64_t got = file.readAt(gpsHead, head, 8);
    if (got < 0)
        return false;
    // Fewer than 8 bytes after the sensors: there is no GPS block, and the sensors are still
    // returned.
    if (got < 8)
        return true;
    out.gpsBlockPresent = true;
    out.gpsTagFound = beginsWith(head, "GPSI");
    const std::int64_t l2 = readLeI32(head + 4);
    if (l2 < 0)
        return false;
    // The GPS block is capped by its length and by the file's end, like the sensor block.
    const std::int64_t gpsCount = std::min(l2, file.size() - (gpsHead + 8)) / gpsRecordSize;
    if (!readRecords(file, gpsHead + 8, gpsCount, gpsRecordSize, bytes))
        return false;
    // Any size other than the extended one is decoded as 20-byte records.
    if (gpsRecordSize == kGpsSampleExtBytes) {
        out.gpsExt.reserve(size_t(gpsCount));
        for (std::int64_t k = 0; k < gpsCount; ++k)
            out.gpsExt.push_back(decodeGpsSampleExt(bytes.data() + k * gpsRecordSize));
    } else {
        out.gps.reserve(size_t(gpsCount));
        for (std::int64_t k = 0; k < gpsCount; ++k)
            out.gps.push_back(decodeGpsSample(bytes.data() + k * gpsRecordSize));
    }
    return true;
}
