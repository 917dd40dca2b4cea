#include "common/AviChunks.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdlib>

namespace avi {

namespace {

qint64 u32At(const char* p)
{
    return qint64(qFromLittleEndian<quint32>(p));
}

}  // namespace

bool StreamTable::declaresVideo() const
{
    return std::any_of(streams.cbegin(), streams.cend(), [](const StreamHeader& s) { return s.isVideo(); });
}

StreamTable readStreamTable(const char* header, qint64 length)
{
    StreamTable table;
    // A stream list's first strh gives its type and buffer size, its first strf behind that strh the
    // picture or the sound's byte rate. Whether it held a strh at all.
    const auto readStream = [&](qint64 from, qint64 to, StreamHeader& stream) {
        bool typed = false;
        bool formatted = false;
        for (qint64 at = from; at + 8 <= to;) {
            const char* e = header + at;
            const qint64 size = u32At(e + 4);
            const qint64 bytes = std::min(to, at + 8 + size) - at - 8;
            const char* d = e + 8;
            if (tagIs(e, "strh") && !typed && bytes >= 4) {
                typed = true;
                stream.type = QByteArray(d, 4);
                if (bytes >= 28) {
                    stream.scale = u32At(d + 20);
                    stream.rate = u32At(d + 24);
                }
                if (bytes >= 40)
                    stream.suggestedBufferSize = u32At(d + 36);
            } else if (tagIs(e, "strf") && typed && !formatted) {
                formatted = true;
                if (stream.isVideo() && bytes >= 12) {
                    stream.format = QByteArray(d, bytes);
                    stream.width = u32At(d + 4);
                    stream.height = std::abs(qint64(qint32(qFromLittleEndian<quint32>(d + 8))));
                } else if (stream.type == "auds" && bytes >= 12) {
                    stream.bytesPerSecond = u32At(d + 8);
                }
            }
            at = paddedEnd(at, size);
        }
        return typed;
    };
    // The stream lists in file order. A list is one by its type "strl", or, whatever a garbled type
    // tag reads, by the strh it holds; an element whose LIST tag itself was garbled but whose content
    // begins with a strh is one only where avih counts more streams than the lists above.
    struct Found {
        StreamHeader stream;
        bool byItsTags;
    };
    QList<Found> found;
    qint64 avihStreams = 0;
    // Lists that never are a stream list, whatever they hold.
    const auto otherList = [](const char* type) {
        return tagIs(type, "hdrl") || tagIs(type, "movi") || tagIs(type, "rec ") || tagIs(type, "INFO") ||
               tagIs(type, "odml");
    };
    // Down into the header list and its stream lists only.
    const auto walk = [&](const auto& self, qint64 from, qint64 to, int depth) -> void {
        for (qint64 at = from; at + 8 <= to;) {
            const char* e = header + at;
            const qint64 size = u32At(e + 4);
            const qint64 end = std::min(to, at + 8 + size);
            const bool content = at + 12 <= to && depth < 2;
            StreamHeader stream;
            if (tagIs(e, "LIST") && content) {
                if (tagIs(e + 8, "strl")) {
                    readStream(at + 12, end, stream);
                    found.append({stream, true});
                } else if (tagIs(e + 8, "hdrl")) {
                    self(self, at + 12, end, depth + 1);
                } else if (!otherList(e + 8) && readStream(at + 12, end, stream)) {
                    found.append({stream, true});
                }
            } else if (tagIs(e, "avih") && end - at >= 8 + 32) {
                avihStreams = u32At(e + 8 + 24);
                table.suggestedBufferSize = u32At(e + 8 + 28);
                if (end - at >= 8 + 40) {
                    table.width = u32At(e + 8 + 32);
                    table.height = u32At(e + 8 + 36);
                }
            } else if (content && at + 20 <= end && tagIs(e + 12, "strh")) {
                readStream(at + 12, end, stream);
                found.append({stream, false});
            }
            at = paddedEnd(at, size);
        }
    };
    walk(walk, 0, length, 0);
    const qint64 byTags =
        std::count_if(found.cbegin(), found.cend(), [](const Found& f) { return f.byItsTags; });
    qint64 missing = std::max<qint64>(avihStreams - byTags, 0);
    for (const Found& f : found) {
        if (!f.byItsTags) {
            if (missing == 0)
                continue;
            --missing;
        }
        table.streams.append(f.stream);
    }
    return table;
}

}  // namespace avi
