#pragma once
// A GPS answer at a play position, and the constants that GPS answers and documents are built from.

#include "platform/WinTypes.h"

#include <cstdint>

// The position of every invalid answer and the start value of the main window's last known
// position: Seoul City Hall.
inline constexpr double kDefaultLatitude = 37.566535;
inline constexpr double kDefaultLongitude = 126.977969;

// The "gps0" block of a recording stores every byte after its first two combined by exclusive-or
// with one byte. The reader takes it from the block's first record tag; this one stands in when the
// block shows none. It is part of the file format the devices write, not a secret.
inline constexpr std::uint8_t kGps0XorKey = 0x5a;

// KML 2.2 namespace and the start and end marker images.
inline constexpr char kKmlNamespaceUri[] = "http://www.opengis.net/kml/2.2";
inline constexpr char kKmlStartIconHref[] = "http://maps.google.com/mapfiles/kml/paddle/grn-circle.png";
inline constexpr char kKmlEndIconHref[] = "http://maps.google.com/mapfiles/kml/paddle/red-circle.png";

struct GpsFix {
    double latitude = kDefaultLatitude;  // degrees
    double longitude = kDefaultLongitude;
    int speed = 0;  // km/h
    BOOL valid = FALSE;

    bool operator==(const GpsFix&) const = default;
};

// NMEA ddmm.mmmm or dddmm.mmmm to degrees.
double NmeaToDegrees(double v);
