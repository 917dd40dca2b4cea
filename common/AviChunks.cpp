#include "common/AviChunks.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace avi {

QList<QByteArray> streamTypes(const char* header, qint64 length)
{
    QList<QByteArray> types;
    // Down into the header list and its stream lists only; a stream list's strh gives its type.
    const auto walk = [&](const auto& self, qint64 from, qint64 to, int depth, bool inStream) -> void {
        for (qint64 at = from; at + 8 <= to;) {
            const char* e = header + at;
            const qint64 size = qint64(qFromLittleEndian<quint32>(e + 4));
            const qint64 end = std::min(to, at + 8 + size);
            if (tagIs(e, "LIST") && at + 12 <= to && depth < 2 && !inStream) {
                if (tagIs(e + 8, "strl")) {
                    types.append(QByteArray());
                    self(self, at + 12, end, depth + 1, true);
                } else if (tagIs(e + 8, "hdrl")) {
                    self(self, at + 12, end, depth + 1, false);
                }
            } else if (tagIs(e, "strh") && at + 12 <= to && inStream && types.last().isEmpty()) {
                types.last() = QByteArray(e + 8, 4);
            }
            at += 8 + size + (size & 1);
        }
    };
    walk(walk, 0, length, 0, false);
    return types;
}

}  // namespace avi
