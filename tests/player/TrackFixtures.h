#pragma once
// A one-camera AVI with its telemetry trailer: one sensor record and a GPS record per NMEA position
// (latitude and longitude times 10000), as the GPS export reads it.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QtEndian>

#include <utility>

namespace kcvtest {

inline QByteArray trailerLe32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray aviWithTrack(const QList<std::pair<qint32, qint32>>& nmea)
{
    QByteArray gps;
    for (const auto& [lat, lon] : nmea)
        gps += trailerLe32(0) + trailerLe32(1) + trailerLe32(lat) + trailerLe32(lon) + trailerLe32(0);
    return "RIFF" + trailerLe32(4) + "AVI " + "SENS" + trailerLe32(20) + QByteArray(20, '\1') + "GPSI" +
           trailerLe32(int(gps.size())) + gps;
}

}  // namespace kcvtest
