#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace divfixpp;

namespace {

std::int64_t u32At(const char* p)
{
    return std::int64_t(qFromLittleEndian<quint32>(p));
}

// The largest chunk a stream can plausibly hold: a video frame no larger than its picture
// uncompressed at four bytes a pixel (a header and tables besides), a sound chunk no longer than ten
// seconds. 0 where the header list gives no picture size or byte rate: a declared size then counts
// for nothing.
std::int64_t plausibleLargest(const avi::StreamHeader& s)
{
    // A picture side beyond 65,535 pixels is no picture size a header really holds.
    constexpr std::int64_t kLargestSide = 65535;
    if (s.isVideo() && s.width > 0 && s.height > 0 && s.width <= kLargestSide && s.height <= kLargestSide)
        return std::min<std::int64_t>(s.width * s.height * 4 + (64 << 10), 0x7FFFFFFF);
    if (s.type == "auds" && s.bytesPerSecond > 0)
        return std::min<std::int64_t>(s.bytesPerSecond * 10, 0x7FFFFFFF);
    return 0;
}

}  // namespace

void CDivFixppCore::readStreamHeaders(const char* header, std::int64_t length)
{
    // The elements behind "RIFF", its size and "AVI ".
    m_streams.table = avi::readStreamTable(header + 12, std::max<std::int64_t>(length - 12, 0));
    const avi::StreamTable& table = m_streams.table;
    for (int s = 0; s < std::min<int>(int(table.streams.size()), kStreams); ++s) {
        avi::StreamHeader h = table.streams[s];
        // What the stream's own header leaves out, the file's (avih) gives.
        if (h.suggestedBufferSize == 0)
            h.suggestedBufferSize = table.suggestedBufferSize;
        if (h.isVideo() && (h.width <= 0 || h.height <= 0)) {
            h.width = table.width;
            h.height = table.height;
        }
        m_streams.declared[s] = true;
        m_streams.video[s] = table.isVideoStream(s);
        m_streams.declaredLargest[s] = std::min(std::int64_t(h.suggestedBufferSize), plausibleLargest(h));
    }
}

bool CDivFixppCore::isVideo(const char* p) const
{
    return m_streams.table.isVideoChunk(p);
}

bool CDivFixppCore::isKeyFrameChunk(const char* p)
{
    return p[3] == 'b' || IsKeyFrame(p);
}

void CDivFixppCore::readOldIndex()
{
    m_streams.oldIndexRead = true;
    char head[8];
    const std::int64_t at = m_streams.oldIndexAt;
    if (at < 0 || m_pSource->readAt(at, head, 8) != 8 || !tagIs(head, "idx1"))
        return;
    const std::int64_t bytes = le32(head + 4);
    if (bytes <= 0 || bytes % 16 != 0 || bytes > kIndexSize || at + 8 + bytes > m_at.fileLength)
        return;
    std::vector<char> raw(size_t(bytes), 0);
    if (m_pSource->readAt(at + 8, raw.data(), bytes) != bytes)
        return;
    const std::int64_t entries = bytes / 16;
    const auto offsetOf = [&](std::int64_t e) { return u32At(raw.data() + e * 16 + 8); };
    // Offsets count from the movi FourCC or from the start of the file: the first entries whose
    // chunk is still in place say which.
    std::int64_t base = -1;
    for (std::int64_t e = 0; e < std::min<std::int64_t>(entries, 64) && base < 0; ++e) {
        for (const std::int64_t from : {m_moviStart, std::int64_t(0)}) {
            char id[4];
            const std::int64_t pos = from + offsetOf(e);
            if (isChunkId(raw.data() + e * 16) && pos + 4 <= m_at.fileLength &&
                m_pSource->readAt(pos, id, 4) == 4 && std::memcmp(id, raw.data() + e * 16, 4) == 0) {
                base = from;
                break;
            }
        }
    }
    if (base < 0)
        return;
    auto& index = m_streams.oldIndex;
    index.reserve(size_t(entries));
    for (std::int64_t e = 0; e < entries; ++e) {
        const char* entry = raw.data() + e * 16;
        if (!isChunkId(entry))
            continue;
        OldChunk chunk{base + offsetOf(e), u32At(entry + 12), {}, isVideo(entry)};
        std::memcpy(chunk.id, entry, 4);
        index.push_back(chunk);
    }
    std::sort(index.begin(), index.end(), [](const OldChunk& a, const OldChunk& b) { return a.pos < b.pos; });
}

std::vector<CDivFixppCore::OldChunk>::const_iterator CDivFixppCore::oldChunkFrom(std::int64_t pos)
{
    if (!m_streams.oldIndexRead)
        readOldIndex();
    const auto& index = m_streams.oldIndex;
    return std::lower_bound(index.begin(), index.end(), pos,
                            [](const OldChunk& c, std::int64_t at) { return c.pos < at; });
}

const CDivFixppCore::OldChunk* CDivFixppCore::oldChunkAt(std::int64_t pos)
{
    const auto it = oldChunkFrom(pos);
    return it != m_streams.oldIndex.end() && it->pos == pos ? &*it : nullptr;
}

bool CDivFixppCore::inRegister(const OldChunk* chunk)
{
    // The old index's positions hold where its chunk, or the one after it, still lies where the index
    // says: a stretch inserted or cut before them moves every chunk behind it.
    const auto& index = m_streams.oldIndex;
    for (int i = 0; i < 2 && chunk != index.data() + index.size(); ++i, ++chunk) {
        char id[4];
        if (m_pSource->readAt(chunk->pos, id, 4) == 4 && std::memcmp(id, chunk->id, 4) == 0)
            return true;
    }
    return false;
}

bool CDivFixppCore::oldIndexRefutes(std::int64_t pos, const char* p, std::int64_t size)
{
    const auto it = oldChunkFrom(pos);
    const auto& index = m_streams.oldIndex;
    if (it != index.end() && it->pos == pos)
        return (it->size != size || std::memcmp(it->id, p, 4) != 0) && inRegister(&*it);
    // A header inside the data of a chunk the index lists is some of that chunk's bytes.
    if (it == index.begin())
        return false;
    const OldChunk& around = *std::prev(it);
    return pos < around.pos + 8 + around.size && inRegister(&around);
}

bool CDivFixppCore::sizeVouched(std::int64_t pos, const char* p, std::int64_t size)
{
    // An index that lists the chunk there knows its size: a size it contradicts was read from
    // damaged bytes, however plausible it looks.
    if (oldIndexRefutes(pos, p, size))
        return false;
    if (oldChunkAt(pos))
        return true;
    const int stream = streamOf(p);
    return size <= m_streams.declaredLargest[stream] ||
           size <= m_streams.largestWhole[stream] + m_streams.largestWhole[stream] / 2;
}

void CDivFixppCore::metWholeChunk(int stream, std::int64_t size)
{
    m_streams.largestWhole[stream] = std::max(m_streams.largestWhole[stream], size);
}

bool CDivFixppCore::lostVideo(std::int64_t from, std::int64_t to, int stream)
{
    // A stretch shorter than a chunk header held no chunk.
    if (to - from < 8)
        return false;
    auto it = oldChunkFrom(from);
    const auto& index = m_streams.oldIndex;
    // Without an index that tells what the stretch held, every video stream may have lost a frame.
    if (index.empty())
        return true;
    for (; it != index.end() && it->pos < to; ++it)
        if (it->video && (stream < 0 || streamOf(it->id) == stream))
            return true;
    return false;
}

void CDivFixppCore::markLostVideo(std::int64_t from, std::int64_t to)
{
    if (!lostVideo(from, to, -1))
        return;
    if (m_streams.oldIndex.empty()) {
        std::fill(std::begin(m_streams.awaitKeyFrame), std::end(m_streams.awaitKeyFrame), true);
        return;
    }
    for (int stream = 0; stream < kStreams; ++stream)
        if (!m_streams.awaitKeyFrame[stream] && lostVideo(from, to, stream))
            m_streams.awaitKeyFrame[stream] = true;
}

bool CDivFixppCore::undecodable(const char* p)
{
    if (!isChunkId(p) || !isVideo(p) || !m_streams.awaitKeyFrame[streamOf(p)])
        return false;
    if (!isKeyFrameChunk(p))
        return true;
    m_streams.awaitKeyFrame[streamOf(p)] = false;
    return false;
}

void CDivFixppCore::noteFrameNumber(const char* p, std::int64_t bytes)
{
    if (!(codecIs(m_codec, "H264") || codecIs(m_codec, "AVC1")) || p[3] != 'c' || !isVideo(p))
        return;
    const int stream = streamOf(p);
    const auto* data = reinterpret_cast<const unsigned char*>(p + 8);
    if (const auto bits = h264::frameNumBits(data, bytes))
        m_streams.frameNumBits[stream] = *bits;
    if (m_streams.frameNumBits[stream] > 0)
        m_streams.lastFrame[stream] = h264::firstSliceNumber(data, bytes, m_streams.frameNumBits[stream]);
}

bool CDivFixppCore::framesFollow(const char* p, std::int64_t bytes)
{
    if (!(codecIs(m_codec, "H264") || codecIs(m_codec, "AVC1")))
        return false;
    const int stream = streamOf(p);
    const int bits = m_streams.frameNumBits[stream];
    if (bits == 0 || !m_streams.lastFrame[stream])
        return false;
    const auto next = h264::firstSliceNumber(reinterpret_cast<const unsigned char*>(p + 8), bytes, bits);
    return next && h264::follows(*m_streams.lastFrame[stream], *next, bits);
}
