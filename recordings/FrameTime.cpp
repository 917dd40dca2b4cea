#include "recordings/FrameTime.h"

#include "common/AviChunks.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>

namespace {

// The largest header part read: an AVI's header list, an MP4's movie box.
constexpr qint64 kMaxHeaderBytes = 16 * 1024 * 1024;

using avi::tagIs;

FrameDuration checked(quint64 num, quint64 den)
{
    if (num == 0 || den == 0 || num > quint64(INT32_MAX) || den > quint64(INT32_MAX))
        return {};
    return {qint64(num), qint64(den)};
}

// AVI: the header list at the file's start, read as every reader of it reads it; the first video
// stream's header.
FrameDuration aviFrameDuration(QFile& file)
{
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !tagIs(head.constData(), "RIFF") || !tagIs(head.constData() + 8, "AVI ") ||
        !tagIs(head.constData() + 12, "LIST") || !tagIs(head.constData() + 20, "hdrl"))
        return {};
    // The list's size counts its type, read already.
    const qint64 listRest = qint64(qFromLittleEndian<quint32>(head.constData() + 16)) - 4;
    const QByteArray list = head.mid(12) + file.read(std::clamp<qint64>(listRest, 0, kMaxHeaderBytes));
    const avi::StreamTable table = avi::readStreamTable(list.constData(), list.size());
    for (const avi::StreamHeader& stream : table.streams)
        if (stream.isVideo())
            return checked(quint64(stream.scale), quint64(stream.rate));
    return {};
}

// One box inside [from, to) of data: its type's place and its content's bounds.
struct Box {
    qint64 at = 0;
    qint64 content = 0;
    qint64 end = 0;
};

// The first box of the type in [from, to), or one with end 0.
Box findBox(const QByteArray& data, qint64 from, qint64 to, const char* type)
{
    const char* d = data.constData();
    for (qint64 at = from; at + 8 <= to;) {
        quint64 size = qFromBigEndian<quint32>(d + at);
        qint64 content = at + 8;
        if (size == 1 && at + 16 <= to) {
            size = qFromBigEndian<quint64>(d + at + 8);
            content = at + 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        if (size < quint64(content - at) || size > quint64(to - at))
            return {};
        if (tagIs(d + at + 4, type))
            return {at, content, at + qint64(size)};
        at += qint64(size);
    }
    return {};
}

FrameDuration trackFrameDuration(const QByteArray& moov, const Box& trak)
{
    const char* d = moov.constData();
    const Box mdia = findBox(moov, trak.content, trak.end, "mdia");
    if (mdia.end == 0)
        return {};
    const Box hdlr = findBox(moov, mdia.content, mdia.end, "hdlr");
    if (hdlr.end == 0 || hdlr.content + 12 > hdlr.end || !tagIs(d + hdlr.content + 8, "vide"))
        return {};
    const Box mdhd = findBox(moov, mdia.content, mdia.end, "mdhd");
    if (mdhd.end == 0 || mdhd.content + 4 > mdhd.end)
        return {};
    const qint64 scaleAt = mdhd.content + (d[mdhd.content] == 1 ? 20 : 12);
    if (scaleAt + 4 > mdhd.end)
        return {};
    const quint32 timeScale = qFromBigEndian<quint32>(d + scaleAt);
    const Box minf = findBox(moov, mdia.content, mdia.end, "minf");
    const Box stbl = minf.end ? findBox(moov, minf.content, minf.end, "stbl") : Box{};
    const Box stts = stbl.end ? findBox(moov, stbl.content, stbl.end, "stts") : Box{};
    // Version and flags, the entry count, then the first entry: its sample count and duration.
    if (stts.end == 0 || stts.content + 16 > stts.end || qFromBigEndian<quint32>(d + stts.content + 4) == 0)
        return {};
    return checked(qFromBigEndian<quint32>(d + stts.content + 12), timeScale);
}

// MP4: the movie box, wherever it lies among the top-level boxes; its first video track.
FrameDuration mp4FrameDuration(QFile& file)
{
    const qint64 length = file.size();
    for (qint64 at = 0; at + 8 <= length;) {
        file.seek(at);
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return {};
        quint64 size = qFromBigEndian<quint32>(head.constData());
        qint64 headerBytes = 8;
        if (size == 1) {
            if (head.size() < 16)
                return {};
            size = qFromBigEndian<quint64>(head.constData() + 8);
            headerBytes = 16;
        } else if (size == 0) {
            size = quint64(length - at);
        }
        if (size < quint64(headerBytes) || size > quint64(length - at))
            return {};
        if (tagIs(head.constData() + 4, "moov")) {
            if (qint64(size) > kMaxHeaderBytes)
                return {};
            file.seek(at);
            const QByteArray moov = file.read(qint64(size));
            for (qint64 from = headerBytes; from < moov.size();) {
                const Box trak = findBox(moov, from, moov.size(), "trak");
                if (trak.end == 0)
                    break;
                if (const FrameDuration found = trackFrameDuration(moov, trak); found.num)
                    return found;
                from = trak.end;
            }
            return {};
        }
        at += qint64(size);
    }
    return {};
}

}  // namespace

FrameDuration videoFrameDuration(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray magic = file.peek(12);
    if (magic.size() < 12)
        return {};
    if (tagIs(magic.constData(), "RIFF"))
        return aviFrameDuration(file);
    return mp4FrameDuration(file);
}

qint64 frameAtOrAfter(qint64 ms, FrameDuration duration)
{
    if (duration.num <= 0 || duration.den <= 0 || ms < 0)
        return ms;
    // Frame k lies at k * num / den seconds: the first k with k * num * 1000 >= ms * den.
    const qint64 step = duration.num * 1000;
    const qint64 k = (ms * duration.den + step - 1) / step;
    return (k * step + duration.den - 1) / duration.den;
}

qint64 lastFrameStart(qint64 lengthMs, FrameDuration duration)
{
    if (lengthMs <= 0)
        return 0;
    if (duration.num <= 0 || duration.den <= 0)
        return lengthMs - 1;
    // Frame k starts at k * num / den seconds: the last k with k * num * 1000 < lengthMs * den.
    const qint64 step = duration.num * 1000;
    const qint64 k = (lengthMs * duration.den - 1) / step;
    return k * step / duration.den;
}
