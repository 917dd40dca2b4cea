#pragma once
// Byte builders of file fixtures: little- and big-endian fields, MP4 boxes and RIFF chunks. Header
// only and free of the test framework, so that the benchmarks build their files with the same ones.

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <cstring>

namespace kcvtest {

inline QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

inline QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray be32(quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

inline QByteArray leFloat(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    return le32(bits);
}

inline QByteArray leDouble(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    return le32(quint32(bits)) + le32(quint32(bits >> 32));
}

// size (big-endian, header included) + type + payload.
inline QByteArray box(const QByteArray& type, const QByteArray& payload)
{
    return be32(quint32(8 + payload.size())) + type + payload;
}

// id + size (little-endian) + payload, padded to an even length.
inline QByteArray riffChunk(const QByteArray& id, const QByteArray& payload)
{
    QByteArray out = id + le32(quint32(payload.size())) + payload;
    if (payload.size() % 2)
        out += '\0';
    return out;
}

}  // namespace kcvtest
