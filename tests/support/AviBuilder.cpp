/*
 * Builds AVI files in memory for tests. Chainable calls queue streams and movi pieces, and build()
 * then assembles the RIFF: a header list, the movi list with the pieces in order, and an optional
 * idx1. The header's frame counts come from the queued chunks, so header(), moviOffset() and
 * chunkOffsets() each reflect the pieces added so far. chunkOffsets() gives the absolute file
 * position of each chunk's id, for tests that seek or corrupt specific chunks.
 */
#include "support/AviBuilder.h"

#include <QtCore/QtEndian>

namespace kcvtest {

QByteArray AviBuilder::intactHeader(const QByteArray& tag)
{
    // The RIFF size counts the 4-byte form type plus the tag, so a 4-byte tag gives 8.
    return "RIFF" + le32(quint32(4 + tag.size())) + "AVI " + tag;
}

QByteArray AviBuilder::le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray AviBuilder::le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray AviBuilder::chunkBytes(const QByteArray& id, const QByteArray& data)
{
    // The size field counts only the data; odd-length data gets one zero byte so the next chunk
    // starts at an even offset.
    QByteArray b = id + le32(quint32(data.size())) + data;
    if (data.size() & 1)
        b += '\0';
    return b;
}

QByteArray AviBuilder::listBytes(const QByteArray& type, const QByteArray& content)
{
    return "LIST" + le32(quint32(4 + content.size())) + type + content;
}

AviBuilder& AviBuilder::video(const QByteArray& fourcc)
{
    m_streams.append({true, fourcc, 0, 25});
    return *this;
}

AviBuilder& AviBuilder::audio(int blockAlign, int rate)
{
    // The fourcc is never written for audio streams, because their strh gets four zero bytes in
    // its place.
    m_streams.append({false, QByteArray("\1\0\0\0", 4), blockAlign, rate});
    return *this;
}

AviBuilder& AviBuilder::chunk(const QByteArray& id, const QByteArray& data)
{
    m_pieces.append({true, {id, data, -1}, {}});
    return *this;
}

AviBuilder& AviBuilder::chunkWithSize(const QByteArray& id, const QByteArray& data, qint64 sizeField)
{
    // A sizeField of 0 or more replaces the real length in both the chunk header and its idx1
    // entry, while the data is still written in full; -1 from chunk() means use the real length.
    m_pieces.append({true, {id, data, sizeField}, {}});
    return *this;
}

AviBuilder& AviBuilder::raw(const QByteArray& bytes)
{
    // Raw bytes go into movi as they are, with no offset recorded and no index entry.
    m_pieces.append({false, {}, bytes});
    return *this;
}

AviBuilder& AviBuilder::withIndex(bool on)
{
    m_index = on;
    return *this;
}

AviBuilder& AviBuilder::indexFlags(quint32 flags)
{
    m_indexFlags = flags;
    return *this;
}

QByteArray AviBuilder::header() const
{
    int frames = 0;
    for (const Piece& p : m_pieces)
        frames += p.isChunk && p.chunk.id.endsWith("dc");
    QByteArray avih = le32(40000) + le32(0) + le32(0) + le32(0x10) + le32(quint32(frames)) + le32(0) +
                      le32(quint32(m_streams.size())) + le32(0) + le32(160) + le32(120) +
                      QByteArray(16, '\0');
    QByteArray hdrl = "hdrl" + chunkBytes("avih", avih);
    for (const Stream& s : m_streams) {
        QByteArray strh, strf;
        if (s.isVideo) {
            strh = "vids" + s.fourcc + le32(0) + le32(0) + le32(0) + le32(1) + le32(quint32(s.rate)) +
                   le32(0) + le32(quint32(frames)) + le32(0) + le32(0xFFFFFFFF) + le32(0) +
                   QByteArray(8, '\0');
            strf = le32(40) + le32(160) + le32(120) + le16(1) + le16(24) + s.fourcc + le32(160 * 120 * 3) +
                   QByteArray(16, '\0');
        } else {
            strh = "auds" + QByteArray(4, '\0') + le32(0) + le32(0) + le32(0) + le32(quint32(s.blockAlign)) +
                   le32(quint32(s.rate * s.blockAlign)) + le32(0) + le32(0) + le32(0) + le32(0xFFFFFFFF) +
                   le32(quint32(s.blockAlign)) + QByteArray(8, '\0');
            // Byte rate is rate * blockAlign and bits per sample 8 * blockAlign; for example,
            // blockAlign 4 at 44100 gives 176400 bytes per second and 32 bits.
            strf = le16(1) + le16(1) + le32(quint32(s.rate)) + le32(quint32(s.rate * s.blockAlign)) +
                   le16(quint16(s.blockAlign)) + le16(quint16(8 * s.blockAlign)) + le16(0);
        }
        // The superindex placeholder that writers reserve in every strl.
        hdrl += listBytes("strl", chunkBytes("strh", strh) + chunkBytes("strf", strf) +
                                      chunkBytes("JUNK", QByteArray(24, '\0')) +
                                      chunkBytes("vprp", QByteArray(68, '\0')));
    }
    hdrl += listBytes("odml", chunkBytes("dmlh", le32(quint32(frames)) + QByteArray(244, '\0')));
    // The literal converts only up to its first NUL, so ISFT holds 7 bytes and chunkBytes adds the
    // pad byte.
    return "LIST" + le32(quint32(hdrl.size())) + hdrl + listBytes("INFO", chunkBytes("ISFT", "kcvtest\0")) +
           chunkBytes("JUNK", QByteArray(20, '\0'));
}

QByteArray AviBuilder::movi(QList<qint64>* offsets, QByteArray* index) const
{
    QByteArray body = "movi";
    for (const Piece& p : m_pieces) {
        if (!p.isChunk) {
            body += p.raw;
            continue;
        }
        // Offsets are relative to the start of body, which begins with the "movi" type, so the
        // first chunk sits at 4; idx1 stores the same relative values.
        offsets->append(body.size());
        const qint64 size = p.chunk.sizeField >= 0 ? p.chunk.sizeField : p.chunk.data.size();
        const bool key = p.chunk.id.endsWith("wb") || p.chunk.id.endsWith("db") ||
                         (p.chunk.data.size() > 4 && (p.chunk.data[4] & 0x1F) == 7);
        *index += p.chunk.id + le32((key ? 0x10 : 0) | m_indexFlags) + le32(quint32(body.size())) +
                  le32(quint32(size));
        body += p.chunk.id + le32(quint32(size)) + p.chunk.data;
        // Padding follows the real data length, even when sizeField declares another size.
        if (p.chunk.data.size() & 1)
            body += '\0';
    }
    return body;
}

QByteArray AviBuilder::build() const
{
    QList<qint64> offsets;
    QByteArray index;
    const QByteArray body = movi(&offsets, &index);
    QByteArray riff = "AVI " + header() + "LIST" + le32(quint32(body.size())) + body;
    if (m_index)
        riff += chunkBytes("idx1", index);
    return "RIFF" + le32(quint32(riff.size())) + riff;
}

qint64 AviBuilder::moviOffset() const
{
    // RIFF id and size (8), "AVI " (4), the header, then the movi LIST id and size (8) lead to the
    // "movi" type, which is the base for the offsets recorded in movi().
    return 8 + 4 + header().size() + 8;
}

QList<qint64> AviBuilder::chunkOffsets() const
{
    QList<qint64> offsets;
    QByteArray index;
    movi(&offsets, &index);
    const qint64 base = moviOffset();
    for (qint64& o : offsets)
        o += base;
    return offsets;
}

}  // namespace kcvtest
