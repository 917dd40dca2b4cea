/*
 * Checks an AVI held in memory, independently of the repair code, and collects every disagreement
 * as a message in AviReport::errors rather than stopping at the first one. checkAvi walks the
 * top-level chunks of the RIFF and hands hdrl to readHeaderList, which fills the avih, dmlh and
 * strh fields. It then locates movi and idx1, matches the movi chunks against the idx1 entries in
 * order, and compares the header counts with the indexed chunks. The report's count, dataBytes and
 * flags read only the parsed index, so they give results only after checkAvi has filled it.
 * listMoviElements walks the same layout without any checks, to give tests positions to damage.
 */
#include "support/AviCheck.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kcvtest {

// Yields 0 when any of the four bytes lies outside the array, so a walk over truncated data sees a
// zero size and steps forward by 8 instead of reading past the end.
quint32 readLe32(const QByteArray& bytes, qint64 pos)
{
    if (pos < 0 || pos + 4 > bytes.size())
        return 0;
    return qFromLittleEndian<quint32>(bytes.constData() + pos);
}

// Precondition: pos through pos + 3 must lie inside bytes, since the write is not bounded here.
void writeLe32(QByteArray& bytes, qint64 pos, quint32 value)
{
    qToLittleEndian(value, bytes.data() + pos);
}

namespace {

// An id that is not exactly four bytes never matches, so count("00d") is 0.
bool sameId(const AviIndexEntry& e, const QByteArray& id)
{
    return id.size() == 4 && std::memcmp(e.id, id.constData(), 4) == 0;
}

}  // namespace

// Counts idx1 entries only, so a chunk in movi that the index leaves out is not counted.
qint64 AviReport::count(const QByteArray& id) const
{
    qint64 n = 0;
    for (const auto& e : index)
        n += sameId(e, id);
    return n;
}

// Sums the size fields of the matching entries, pad bytes excluded: entries of 2 and 3 bytes give
// 5.
qint64 AviReport::dataBytes(const QByteArray& id) const
{
    qint64 n = 0;
    for (const auto& e : index)
        if (sameId(e, id))
            n += e.size;
    return n;
}

QList<quint32> AviReport::flags(const QByteArray& id) const
{
    QList<quint32> out;
    for (const auto& e : index)
        if (sameId(e, id))
            out.append(e.flags);
    return out;
}

namespace {

// Accepts two ASCII digits followed by dc, db or wb, such as "01wb". "ix00", "JUNK" and "LIST"
// fail, which is how checkAvi rejects an element in movi that is not a stream chunk.
bool isStreamChunkIdAt(const QByteArray& f, qint64 pos)
{
    if (pos < 0 || pos + 4 > f.size())
        return false;
    const char* p = f.constData() + pos;
    return std::isdigit(uchar(p[0])) && std::isdigit(uchar(p[1])) &&
           ((p[2] == 'd' && (p[3] == 'c' || p[3] == 'b')) || (p[2] == 'w' && p[3] == 'b'));
}

// Returns an empty result at truncated positions, so any comparison with a tag simply fails there.
QByteArray tagAt(const QByteArray& b, qint64 pos)
{
    return pos >= 0 && pos + 4 <= b.size() ? b.mid(pos, 4) : QByteArray();
}

// A nested LIST such as strl or odml recurses past its 4-byte list type at pos + 12. An element
// whose size runs past end stops the walk with an error and keeps the fields read so far.
void readHeaderList(const QByteArray& f, qint64 from, qint64 end, AviReport& r)
{
    for (qint64 pos = from; pos + 8 <= end;) {
        const QByteArray tag = tagAt(f, pos);
        const qint64 size = readLe32(f, pos + 4);
        if (pos + 8 + size > end) {
            r.errors << QString("header element %1 at %2 runs past its list").arg(QString(tag)).arg(pos);
            return;
        }
        if (tag == "LIST")
            readHeaderList(f, pos + 12, pos + 8 + size, r);
        else if (tag == "avih")
            r.avihFrames = readLe32(f, pos + 8 + 16);
        else if (tag == "dmlh") {
            r.hasDmlh = true;
            r.dmlhFrames = readLe32(f, pos + 8);
        } else if (tag == "strh") {
            // Each strh appends one entry to all three lists, so index s in them is stream s in
            // header order.
            r.strhType << tagAt(f, pos + 8);
            // dwLength lies 32 bytes into the strh payload and dwSampleSize 44 bytes into it.
            r.strhLength << readLe32(f, pos + 8 + 32);
            r.strhSampleSize << readLe32(f, pos + 8 + 44);
        }
        // An odd size skips one pad byte: a size of 5 advances 14.
        pos += 8 + size + (size & 1);
    }
}

}  // namespace

AviReport checkAvi(const QByteArray& f, qint64 kept)
{
    AviReport r;
    if (tagAt(f, 0) != "RIFF" || tagAt(f, 8) != "AVI ") {
        r.errors << "not a RIFF AVI";
        return r;
    }
    // The 8-byte chunk header is counted in riffEnd: a size field of 2036 gives 2044.
    const qint64 riffEnd = 8 + qint64(readLe32(f, 4));
    if (riffEnd > f.size())
        r.errors << QString("RIFF size %1 runs past the file (%2)").arg(riffEnd).arg(f.size());
    // The whole file must be 2048-aligned only when no bytes are kept behind the RIFF chunk.
    if (kept == 0 && f.size() % 2048 != 0)
        r.errors << QString("length %1 is not a multiple of 2048").arg(f.size());

    qint64 movi = -1, moviEnd = -1, idx1 = -1, idx1Size = 0;
    qint64 pos = 12;
    while (pos + 8 <= riffEnd) {
        const QByteArray tag = tagAt(f, pos);
        const qint64 size = readLe32(f, pos + 4);
        if (tag == "LIST" && tagAt(f, pos + 8) == "hdrl")
            readHeaderList(f, pos + 12, pos + 8 + size, r);
        if (tag == "LIST" && tagAt(f, pos + 8) == "movi") {
            movi = pos + 8;
            moviEnd = pos + 8 + size;
        }
        if (tag == "idx1") {
            idx1 = pos + 8;
            idx1Size = size;
        }
        pos += 8 + size + (size & 1);
    }
    // If the walk ends anywhere but riffEnd, some element's size field disagrees with the RIFF
    // size.
    if (pos != riffEnd)
        r.errors << QString("top-level walk ends at %1, RIFF at %2").arg(pos).arg(riffEnd);
    const qint64 junk = riffEnd + kept;
    if (kept > 0 && junk != f.size())
        r.errors << "the file does not end with the kept bytes behind the RIFF chunk";
    // With nothing kept, any trailer must be a single JUNK chunk that reaches exactly the file
    // end. With riffEnd 2000 in a 2048-byte file, that means JUNK with a size field of 40.
    if (kept == 0 && junk < f.size() &&
        !(tagAt(f, junk) == "JUNK" && junk + 8 + readLe32(f, junk + 4) == f.size()))
        r.errors << "bytes after the RIFF chunk are not one JUNK chunk to the end";
    // Both positions are needed by every check that follows, so the function returns early here.
    if (movi < 0 || idx1 < 0) {
        r.errors << "movi or idx1 missing";
        return r;
    }
    if (idx1Size % 16 != 0)
        r.errors << "idx1 size is not a multiple of 16";

    // Every element of movi must be a stream chunk, and the index must list exactly those chunks.
    QList<qint64> chunks;
    // The scan starts past the "movi" list type and stops at the first element that is not a
    // stream chunk or that overruns movi, so chunks holds only the valid prefix.
    for (qint64 p = movi + 4; p + 8 <= moviEnd;) {
        const qint64 size = readLe32(f, p + 4);
        if (!isStreamChunkIdAt(f, p)) {
            r.errors << QString("element %1 at %2 in movi is not a stream chunk")
                            .arg(QString(f.mid(p, 4).toHex()))
                            .arg(p);
            break;
        }
        if (p + 8 + size > moviEnd) {
            r.errors << QString("chunk at %1 runs past movi").arg(p);
            break;
        }
        chunks.append(p);
        p += 8 + size + (size & 1);
    }
    r.index.reserve(idx1Size / 16);
    // Only whole 16-byte entries are read; a partial trailing entry is ignored.
    for (qint64 e = 0; e + 16 <= idx1Size; e += 16) {
        const qint64 at = idx1 + e;
        AviIndexEntry entry;
        std::memcpy(entry.id, f.constData() + at, 4);
        entry.flags = readLe32(f, at + 4);
        entry.offset = readLe32(f, at + 8);
        entry.size = readLe32(f, at + 12);
        r.index.append(entry);
    }
    if (r.index.size() != chunks.size())
        r.errors << QString("%1 index entries for %2 chunks").arg(r.index.size()).arg(chunks.size());
    // idx1 offsets are relative to the "movi" FourCC, so an offset of 4 names the first chunk.
    // Only the first mismatch is reported.
    for (qint64 i = 0; i < std::min(r.index.size(), chunks.size()); ++i) {
        const AviIndexEntry& e = r.index[i];
        const qint64 c = chunks[i];
        if (movi + e.offset != c || std::memcmp(e.id, f.constData() + c, 4) != 0 ||
            e.size != readLe32(f, c + 4)) {
            r.errors << QString("index entry %1 (%2 at %3, %4 bytes) does not match the chunk at %5")
                            .arg(i)
                            .arg(QString(e.idBytes()))
                            .arg(e.offset)
                            .arg(e.size)
                            .arg(c);
            break;
        }
    }

    // A stream with an index of 100 or more has no two-digit prefix. An audio stream with a
    // nonzero sample size counts in sample frames: 8000 bytes of 01wb at a sample size of 2 expect
    // a length of 4000.
    for (qsizetype s = 0; s < r.strhType.size() && s < 100; ++s) {
        const QByteArray prefix = QByteArray::number(s).rightJustified(2, '0');
        const qint64 chunksOf = r.count(prefix + "dc") + r.count(prefix + "db") + r.count(prefix + "wb");
        qint64 expected = chunksOf;
        if (r.strhType[s] == "auds" && r.strhSampleSize[s] != 0)
            expected = r.dataBytes(prefix + "wb") / r.strhSampleSize[s];
        if (r.strhLength[s] != expected)
            r.errors << QString("strh %1 length %2, expected %3").arg(s).arg(r.strhLength[s]).arg(expected);
    }
    // Stream 0's indexed chunk count is what avih must carry, and what dmlh must carry when one is
    // present.
    const qint64 stream0 = r.count("00dc") + r.count("00db") + r.count("00wb");
    if (r.avihFrames != stream0)
        r.errors << QString("avih frames %1, stream 0 has %2 chunks").arg(r.avihFrames).arg(stream0);
    if (r.hasDmlh && r.dmlhFrames != stream0)
        r.errors << QString("dmlh frames %1, stream 0 has %2 chunks").arg(r.dmlhFrames).arg(stream0);
    return r;
}

QList<AviChunkAt> listMoviElements(const QByteArray& f)
{
    QList<AviChunkAt> out;
    // Each RIFF part, the AVI one and then any AVIX, is visited in turn until a position no longer
    // holds "RIFF". No sizes are validated.
    for (qint64 riff = 0; tagAt(f, riff) == "RIFF";) {
        const qint64 riffEnd = riff + 8 + readLe32(f, riff + 4);
        for (qint64 pos = riff + 12; pos + 8 <= riffEnd;) {
            const qint64 size = readLe32(f, pos + 4);
            if (tagAt(f, pos) == "LIST" && tagAt(f, pos + 8) == "movi") {
                const qint64 end = pos + 8 + size;
                for (qint64 p = pos + 12; p + 8 <= end;) {
                    const qint64 s = readLe32(f, p + 4);
                    const bool list = tagAt(f, p) == "LIST";
                    out.append({tagAt(f, p), p, s});
                    // A LIST inside movi is entered by stepping over only its 12-byte header, so
                    // its children are listed after it. Every other element is skipped whole, with
                    // its pad byte.
                    p += list ? 12 : 8 + s + (s & 1);
                }
            }
            pos += 8 + size + (size & 1);
        }
        // The next part starts at the even-aligned end of this one.
        riff = riffEnd + (riffEnd & 1);
    }
    return out;
}

}  // namespace kcvtest
