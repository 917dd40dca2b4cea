/*
 * Decodes the card's little-endian sample records from fixed byte offsets into the telemetry
 * structs, and adds the rounded X/Y norm to integer G-sensor samples; each decoder reads from a
 * caller-supplied pointer with no length check.
 */
#include "telemetry/TelemetryRecords.h"

#include <cmath>
#include <limits>

SensorSample decodeSensorSample(const uchar* p)
{
    return {readLeU32(p), readLeI32(p + 4), readLeI32(p + 8), readLeI32(p + 12), readLeI32(p + 16)};
}

FloatSensorSample decodeFloatSensorSample(const uchar* p)
{
    return {readLeFloat(p), readLeFloat(p + 4), readLeFloat(p + 8), readLeFloat(p + 12)};
}

FinfSensorSample decodeFinfSensorSample(const uchar* p)
{
    return {readLeDouble(p), readLeDouble(p + 8), readLeDouble(p + 16), readLeDouble(p + 24),
            readLeDouble(p + 32)};
}

GpsSample decodeGpsSample(const uchar* p)
{
    return {readLeI32(p), readLeI32(p + 4), readLeI32(p + 8), readLeI32(p + 12), readLeU32(p + 16)};
}

GpsSampleExt decodeGpsSampleExt(const uchar* p)
{
    return {readLeI32(p),      readLeI32(p + 4),  readLeI32(p + 8),
            readLeI32(p + 12), readLeU32(p + 16), readLeI32(p + 20)};
}

FinfGpsSample decodeFinfGpsSample(const uchar* p)
{
    // Only offsets 0, 8 and 24 and the single byte at 46 of the 88-byte record are read; all other
    // bytes are skipped.
    return {readLeDouble(p), readLeDouble(p + 8), readLeDouble(p + 24), char(p[46])};
}

std::int32_t sensorNorm(std::int32_t x, std::int32_t y)
{
    // Squares of int32 values overflow 32 bits, and the norm of two extreme values does not fit
    // an int32: converting it would be undefined.
    const double norm = std::floor(std::sqrt(double(x) * x + double(y) * y) + 0.5);
    // Example: x = y = INT32_MAX gives about 3.04e9, which is held at INT32_MAX; x = 3, y = 4
    // gives 5.
    if (norm >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(norm);
}

SensorSampleNorm withNorm(const SensorSample& s)
{
    return {s.time, s.x, s.y, s.z, s.event, sensorNorm(s.x, s.y)};
}
