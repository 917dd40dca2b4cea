#include "common/WholeAviIndex.h"

#include "common/AviChunks.h"
#include "platform/RegularFile.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

using avi::tagIs;

namespace {

qint64 aviLe32(const char* p)
{
    return qint64(qFromLittleEndian<quint32>(p));
}

bool isLowerLetters(const char* two)
{
    return two[0] >= 'a' && two[0] <= 'z' && two[1] >= 'a' && two[1] <= 'z';
}

// Whether an idx1 entry names a chunk of one of the streams (any stream's when none are known): a
// chunk of a stream the header declares as video ("dc" or "db", or a palette change "pc"), a sound
// chunk of a sound stream, any kind of another stream's, or a "rec " list.
bool namesStreamChunk(const char* id, const avi::StreamTable& table)
{
    if (tagIs(id, "rec "))
        return true;
    if (!avi::hasStreamNumber(id))
        return false;
    if (table.streams.isEmpty())
        return isLowerLetters(id + 2);
    const int stream = avi::streamOf(id);
    if (!table.declares(stream))
        return false;
    if (table.isVideoStream(stream))
        return (avi::isChunkId(id) && id[2] == 'd') || (id[2] == 'p' && id[3] == 'c');
    if (table.streams[stream].type == "auds")
        return avi::isChunkId(id) && id[2] == 'w';
    return isLowerLetters(id + 2);
}

// The check reads the file through one buffer of this size: however large a header says the index
// is, or however many parts follow, it holds no more and reads each byte at most once where the
// elements lie close together.
constexpr qint64 kCheckPiece = 64 << 10;

// Reads a file forward in pieces of kCheckPiece bytes.
class PieceReader {
public:
    explicit PieceReader(QFile& file) : m_file(file), m_size(file.size()), m_piece(kCheckPiece, '\0') {}

    // The n bytes (at most kCheckPiece) at pos, or nullptr where the file cannot give them all.
    const char* at(qint64 pos, qint64 n)
    {
        if (pos < 0 || n > kCheckPiece || pos + n > m_size)
            return nullptr;
        if (pos < m_start || pos + n > m_start + m_valid) {
            m_start = pos;
            m_valid = 0;
            if (!m_file.seek(pos))
                return nullptr;
            const qint64 got = m_file.read(m_piece.data(), std::min(kCheckPiece, m_size - pos));
            if (got < n)
                return nullptr;
            m_valid = got;
        }
        return m_piece.constData() + (pos - m_start);
    }

private:
    QFile& m_file;
    qint64 m_size;
    QByteArray m_piece;
    qint64 m_start = 0;
    qint64 m_valid = 0;
};

// Whether every idx1 entry (count of them from at) names a chunk of the file's streams that lies
// inside the movi list whose FourCC is at movi (size bytes from there). Offsets count from the movi
// FourCC, or from the start of the file where the first one lies behind it. The entries are read
// piece by piece, and the first that fails ends the reading.
bool entriesAreWhole(PieceReader& reader, qint64 at, qint64 count, const avi::StreamTable& table, qint64 movi,
                     qint64 size)
{
    qint64 base = movi;
    for (qint64 e = 0; e < count;) {
        const qint64 n = std::min(count - e, kCheckPiece / 16);
        const char* piece = reader.at(at + e * 16, n * 16);
        if (!piece)
            return false;
        if (e == 0 && aviLe32(piece + 8) >= movi)
            base = 0;
        for (qint64 k = 0; k < n; ++k) {
            const char* entry = piece + k * 16;
            const qint64 chunk = base + aviLe32(entry + 8);
            if (!namesStreamChunk(entry, table) || chunk < movi + 4 ||
                chunk + 8 + aviLe32(entry + 12) > movi + size)
                return false;
        }
        e += n;
    }
    return true;
}

// Whether the RIFF parts an OpenDML file continues with from at lie whole in the file, each with its
// movi list inside it.
bool partsAreWhole(PieceReader& reader, qint64 size, qint64 at)
{
    while (at + 8 <= size) {
        char h[24] = {};
        const qint64 n = std::min<qint64>(24, size - at);
        const char* read = reader.at(at, n);
        if (!read)
            return false;
        std::memcpy(h, read, size_t(n));
        if (!tagIs(h, "RIFF"))
            return true;
        const qint64 length = aviLe32(h + 4);
        if (at + 24 > size || !tagIs(h + 8, "AVIX") || at + 8 + length > size)
            return false;
        if (!tagIs(h + 12, "LIST") || !tagIs(h + 20, "movi") || 12 + aviLe32(h + 16) > length)
            return false;
        at = avi::paddedEnd(at, length);
    }
    return true;
}

// Whether the movi list of an open AVI is closed by a whole index (or an OpenDML part) inside riffEnd
// and the file, and every OpenDML part behind it is whole. A file without an index and without a
// video stream is whole: some writers make sound-only files so. Only headers and the index are read,
// never the movi list.
bool indexIsWhole(QFile& file, qint64 riffEnd)
{
    const qint64 size = file.size();
    const qint64 end = std::min(size, riffEnd);
    PieceReader reader(file);
    const auto readAt = [&reader](qint64 pos, char* out, qint64 n) {
        const char* p = reader.at(pos, n);
        if (p)
            std::memcpy(out, p, size_t(n));
        return p != nullptr;
    };
    // The top-level elements from header to header up to the movi list; the few a recording has
    // before it are stepped over by their sizes.
    constexpr int kElementsBeforeMovi = 16;
    constexpr int kElementsBehindMovi = 4;
    constexpr qint64 kMaxHeaderList = 1 << 20;
    avi::StreamTable table;
    qint64 pos = 12;
    for (int n = 0; n < kElementsBeforeMovi; ++n) {
        char h[12];
        if (!readAt(pos, h, 12))
            return true;
        const qint64 length = aviLe32(h + 4);
        if (tagIs(h, "LIST") && tagIs(h + 8, "hdrl") && length >= 4) {
            file.seek(pos + 12);
            const QByteArray list = file.read(std::min(length - 4, kMaxHeaderList));
            table = avi::readStreamTable(list.constData(), list.size());
        }
        if (!tagIs(h, "LIST") || !tagIs(h + 8, "movi")) {
            pos = avi::paddedEnd(pos, length);
            continue;
        }
        if (length < 4)
            return false;
        const bool video = table.streams.isEmpty() || table.declaresVideo();
        // Behind the movi list: the index (JUNK may lie between), or the next RIFF part of an
        // OpenDML file, which has indexes of its own.
        qint64 at = avi::paddedEnd(pos, length);
        for (int k = 0; k < kElementsBehindMovi; ++k) {
            char e[8] = {};
            if (at + 8 > size || !readAt(at, e, 8))
                return !video;
            const qint64 bytes = aviLe32(e + 4);
            if (tagIs(e, "idx1")) {
                if (bytes % 16 != 0 || at + 8 + bytes > end)
                    return false;
                if (!entriesAreWhole(reader, at + 8, bytes / 16, table, pos + 8, length))
                    return false;
                return partsAreWhole(reader, size, avi::paddedEnd(at, bytes));
            }
            if (tagIs(e, "RIFF"))
                return partsAreWhole(reader, size, at);
            if (!tagIs(e, "JUNK"))
                return !video;
            at = avi::paddedEnd(at, bytes);
        }
        return false;
    }
    // No movi list among the first elements: the header alone is judged.
    return true;
}

}  // namespace

BOOL IsAviFile(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return FALSE;
    QByteArray head = file.read(512);
    head.append(QByteArray(512 - head.size(), '\0'));
    const qint64 riffSize = aviLe32(head.constData() + 4);
    if (!head.startsWith("RIFF") || riffSize == 0 || head.mid(8, 4) != "AVI ")
        return FALSE;
    return indexIsWhole(file, 8 + riffSize) ? TRUE : FALSE;
}
