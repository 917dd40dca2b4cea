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
    // picture or the sound's byte rate.
    const auto readStream = [&](qint64 from, qint64 to) {
        StreamHeader& stream = table.streams.last();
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
                    stream.width = u32At(d + 4);
                    stream.height = std::abs(qint64(qint32(qFromLittleEndian<quint32>(d + 8))));
                } else if (stream.type == "auds" && bytes >= 12) {
                    stream.bytesPerSecond = u32At(d + 8);
                }
            }
            at = paddedEnd(at, size);
        }
    };
    // Down into the header list and its stream lists only.
    const auto walk = [&](const auto& self, qint64 from, qint64 to, int depth) -> void {
        for (qint64 at = from; at + 8 <= to;) {
            const char* e = header + at;
            const qint64 size = u32At(e + 4);
            const qint64 end = std::min(to, at + 8 + size);
            if (tagIs(e, "LIST") && at + 12 <= to && depth < 2) {
                if (tagIs(e + 8, "strl")) {
                    table.streams.append(StreamHeader());
                    readStream(at + 12, end);
                } else if (tagIs(e + 8, "hdrl")) {
                    self(self, at + 12, end, depth + 1);
                }
            } else if (tagIs(e, "avih") && end - at >= 8 + 32) {
                table.suggestedBufferSize = u32At(e + 8 + 28);
                if (end - at >= 8 + 40) {
                    table.width = u32At(e + 8 + 32);
                    table.height = u32At(e + 8 + 36);
                }
            }
            at = paddedEnd(at, size);
        }
    };
    walk(walk, 0, length, 0);
    return table;
}

}  // namespace avi
