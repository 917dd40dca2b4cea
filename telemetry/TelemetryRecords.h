#pragma once
// The sample records of a recording's telemetry and their decoding from the little-endian bytes of
// the card files. Records are decoded field by field, so the in-memory layout never depends on the
// compiler's packing.

#include <QtCore/QtEndian>
#include <QtCore/QtGlobal>

#include <cstdint>

// One G-sensor sample of the AVI trailer, ".dat" and data-track layouts (20 bytes on the card).
struct SensorSample {
    std::uint32_t time = 0;  // seconds since 1970 on the device clock
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t event = 0;  // 1 marks an event

    bool operator==(const SensorSample&) const = default;
};

// SensorSample with the vector norm of X and Y, computed at load.
struct SensorSampleNorm {
    std::uint32_t time = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t event = 0;
    std::int32_t norm = 0;

    bool operator==(const SensorSampleNorm&) const = default;
};

// Sensor sample of the MP4 udta layout, in g (20 bytes on the card, the last 4 dropped).
struct FloatSensorSample {
    float x = 0;
    float y = 0;
    float z = 0;
    float fourth = 0;

    bool operator==(const FloatSensorSample&) const = default;
};

// Sensor sample of the finf layout, in g (40 bytes on the card).
struct FinfSensorSample {
    double x = 0;
    double y = 0;
    double z = 0;
    double fourth = 0;
    double fifth = 0;

    bool operator==(const FinfSensorSample&) const = default;
};

// GPS record of the AVI, ".dat" and udta layouts (20 bytes on the card). Latitude and longitude are
// NMEA ddmm.mmmm / dddmm.mmmm times 10000; the speed is in knots.
struct GpsSample {
    std::int32_t reserved = 0;
    std::int32_t fix = 0;  // 0: no fix
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    std::uint32_t speed = 0;

    bool operator==(const GpsSample&) const = default;
};

// GpsSample with one more value (24 bytes on the card).
struct GpsSampleExt {
    std::int32_t reserved = 0;
    std::int32_t fix = 0;
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    std::uint32_t speed = 0;
    std::int32_t extra = 0;

    bool operator==(const GpsSampleExt&) const = default;
};

// GPS record of the finf layout (88 bytes on the card, only the fields below are used).
struct FinfGpsSample {
    double latitude = 0;   // NMEA ddmm.mmmm times 100
    double longitude = 0;  // NMEA dddmm.mmmm times 100
    double speed = 0;      // km/h
    char status = 0;       // 'A': valid

    bool operator==(const FinfGpsSample&) const = default;
};

inline constexpr int kSensorSampleBytes = 20;
inline constexpr int kGpsSampleBytes = 20;
inline constexpr int kGpsSampleExtBytes = 24;
inline constexpr int kFloatSensorSampleBytes = 20;
inline constexpr int kFinfSensorSampleBytes = 40;
inline constexpr int kFinfGpsSampleBytes = 88;

inline std::uint32_t readLeU32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

inline std::int32_t readLeI32(const uchar* p)
{
    return qFromLittleEndian<qint32>(p);
}

inline std::uint32_t readBeU32(const uchar* p)
{
    return qFromBigEndian<quint32>(p);
}

inline float readLeFloat(const uchar* p)
{
    return qFromLittleEndian<float>(p);
}

inline double readLeDouble(const uchar* p)
{
    return qFromLittleEndian<double>(p);
}

SensorSample decodeSensorSample(const uchar* p);
FloatSensorSample decodeFloatSensorSample(const uchar* p);
FinfSensorSample decodeFinfSensorSample(const uchar* p);
GpsSample decodeGpsSample(const uchar* p);
GpsSampleExt decodeGpsSampleExt(const uchar* p);
FinfGpsSample decodeFinfGpsSample(const uchar* p);

// floor(sqrt(X² + Y²) + 0.5); Z takes no part. Values beyond the int32 range stay at its top.
std::int32_t sensorNorm(std::int32_t x, std::int32_t y);
SensorSampleNorm withNorm(const SensorSample& s);
