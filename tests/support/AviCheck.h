#pragma once
// A structural reader of AVI files kept apart from the repair code: it walks the RIFF tree the
// plain way and reports every place where sizes, the index and the header counts disagree.
// Also lists the stream chunks of a well-formed file, for damaging it at known places.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace kcvtest {

struct AviIndexEntry {
    char id[4] = {};
    QByteArray idBytes() const { return QByteArray(id, 4); }
    quint32 flags = 0;
    quint32 offset = 0;
    quint32 size = 0;
};

struct AviChunkAt {
    QByteArray id;
    qint64 pos = 0;   // file offset of the chunk header
    qint64 size = 0;  // the size field
};

struct AviReport {
    QStringList errors;
    QList<AviIndexEntry> index;
    quint32 avihFrames = 0;
    bool hasDmlh = false;
    quint32 dmlhFrames = 0;
    QList<QByteArray> strhType;
    QList<quint32> strhLength;
    QList<quint32> strhSampleSize;

    qint64 count(const QByteArray& id) const;
    qint64 dataBytes(const QByteArray& id) const;
    // Flags of the entries with that id, in file order.
    QList<quint32> flags(const QByteArray& id) const;
};

// kept: the bytes the file holds after its RIFF chunk, which then end it; without them the file is
// padded by one JUNK chunk to a multiple of 2048.
AviReport checkAvi(const QByteArray& file, qint64 kept = 0);

// The chunks of the movi lists of an undamaged file (RIFF AVI and any AVIX parts), in file order;
// ix## and LIST headers are listed too, with their tags.
QList<AviChunkAt> listMoviElements(const QByteArray& file);

quint32 readLe32(const QByteArray& bytes, qint64 pos);
void writeLe32(QByteArray& bytes, qint64 pos, quint32 value);

}  // namespace kcvtest
