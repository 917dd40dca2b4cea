#include "player/map/MapViewerCommand.h"

#include <charconv>

namespace {

QByteArray lfBytes(double value)
{
    // Wide enough for the largest double in fixed notation with six decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return QByteArray(buffer, int(result.ptr - buffer));
}

}  // namespace

QString formatLf(double value)
{
    return QString::fromLatin1(lfBytes(value));
}

QByteArray MapViewerPositionText(double latitude, double longitude)
{
    return '\'' + lfBytes(latitude) + "','" + lfBytes(longitude) + '\'';
}
