#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace divfixpp;

namespace {

constexpr std::int64_t kResyncStep = CDivFixppCore::kBufferSize - 16;

}  // namespace

void CDivFixppCore::resynchronise()
{
    const std::int64_t lostFrom = m_lastKeptEnd;
    std::copy(std::begin(m_awaitKeyFrame), std::end(m_awaitKeyFrame), m_awaitBeforeResync);
    while (m_inPos < m_sourceLength) {
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, m_sourceLength - m_inPos);
        const char* window = m_window->view(m_inPos, n);
        if (!window) {
            m_ioFailed = true;
            return;
        }
        const std::int64_t windowPos = m_inPos;
        // The walk goes on at the next key frame, or before it at a chunk that decodes without what
        // was lost: audio, and video frames whose stream lost nothing since its last key frame.
        const std::int64_t k = scanChunkIds(window, n, [&](std::int64_t at) {
            const char* p = window + at;
            if (IsChunkIdAt(p, true))
                return true;
            if (!isChunkId(p) || (isVideoChunk(p) && (m_awaitKeyFrame[streamOf(p)] ||
                                                      lostVideo(lostFrom, windowPos + at, streamOf(p)))))
                return false;
            return isWholeChunkAt(window, n, windowPos, at);
        });
        // Telemetry blocks before the next key frame end the walk: what lies behind them is no movi.
        if (m_trailerFrom < 0) {
            const std::int64_t t = findTelemetry(window, n, k >= 0 ? k + 3 : n, m_inPos);
            if (t >= 0) {
                stopAtTrailer(m_inPos + t);
                return;
            }
        }
        if (k >= 0) {
            m_inPos += k;
            markLostVideo(lostFrom, m_inPos);
            return;
        }
        m_inPos += kResyncStep;
        pump();
    }
}

bool CDivFixppCore::isWholeChunkAt(const char* window, std::int64_t length, std::int64_t windowPos,
                                   std::int64_t at)
{
    const std::int64_t size = le32(window + at + 4);
    const std::int64_t pos = windowPos + at;
    const std::int64_t end = pos + 8 + size;
    if (size < 0 || end > m_sourceLength || (m_moviEnd > pos && end > m_moviEnd))
        return false;
    const std::int64_t next = end + (size & 1);
    if (next >= m_sourceLength || next == m_moviEnd)
        return true;
    char head[4];
    if (next + 4 <= windowPos + length)
        std::memcpy(head, window + (next - windowPos), 4);
    else if (next + 4 > m_sourceLength || m_pSource->readAt(next, head, 4) != 4)
        return false;
    return isChunkHeader(head) || sizeVouched(pos, streamOf(window + at), size);
}

void CDivFixppCore::readOldIndex()
{
    m_oldIndexRead = true;
    char head[8];
    if (m_oldIndexAt < 0 || m_pSource->readAt(m_oldIndexAt, head, 8) != 8 || !tagIs(head, "idx1"))
        return;
    const std::int64_t bytes = le32(head + 4);
    if (bytes <= 0 || bytes % 16 != 0 || bytes > kIndexSize || m_oldIndexAt + 8 + bytes > m_fileLength)
        return;
    std::vector<char> raw(size_t(bytes), 0);
    if (m_pSource->readAt(m_oldIndexAt + 8, raw.data(), bytes) != bytes)
        return;
    const std::int64_t entries = bytes / 16;
    const auto offsetOf = [&](std::int64_t e) {
        return std::int64_t(quint32(le32(raw.data() + e * 16 + 8)));
    };
    // Offsets count from the movi FourCC or from the start of the file: the first entries whose
    // chunk is still in place say which.
    std::int64_t base = -1;
    for (std::int64_t e = 0; e < std::min<std::int64_t>(entries, 64) && base < 0; ++e) {
        for (const std::int64_t from : {m_moviStart, std::int64_t(0)}) {
            char id[4];
            const std::int64_t at = from + offsetOf(e);
            if (isChunkId(raw.data() + e * 16) && at + 4 <= m_fileLength &&
                m_pSource->readAt(at, id, 4) == 4 && std::memcmp(id, raw.data() + e * 16, 4) == 0) {
                base = from;
                break;
            }
        }
    }
    if (base < 0)
        return;
    m_oldIndex.reserve(size_t(entries));
    for (std::int64_t e = 0; e < entries; ++e) {
        const char* entry = raw.data() + e * 16;
        if (isChunkId(entry) && isVideoChunk(entry))
            m_oldIndex.push_back(
                {base + offsetOf(e), std::int64_t(quint32(le32(entry + 12))), streamOf(entry)});
    }
    std::sort(m_oldIndex.begin(), m_oldIndex.end(),
              [](const OldVideoChunk& a, const OldVideoChunk& b) { return a.pos < b.pos; });
}

bool CDivFixppCore::lostVideo(std::int64_t from, std::int64_t to, int stream)
{
    if (!m_oldIndexRead)
        readOldIndex();
    // Without an index that tells what the stretch held, every video stream may have lost a frame.
    if (m_oldIndex.empty())
        return true;
    auto it = std::lower_bound(m_oldIndex.begin(), m_oldIndex.end(), from,
                               [](const OldVideoChunk& c, std::int64_t pos) { return c.pos < pos; });
    for (; it != m_oldIndex.end() && it->pos < to; ++it)
        if (stream < 0 || it->stream == stream)
            return true;
    return false;
}

void CDivFixppCore::markLostVideo(std::int64_t from, std::int64_t to)
{
    if (!lostVideo(from, to, -1))
        return;
    if (m_oldIndex.empty()) {
        std::fill(std::begin(m_awaitKeyFrame), std::end(m_awaitKeyFrame), true);
        return;
    }
    for (int stream = 0; stream < 100; ++stream)
        if (!m_awaitKeyFrame[stream] && lostVideo(from, to, stream))
            m_awaitKeyFrame[stream] = true;
}

bool CDivFixppCore::undecodable(const char* p)
{
    if (!isChunkId(p) || !isVideoChunk(p) || !m_awaitKeyFrame[streamOf(p)])
        return false;
    if (!IsKeyFrame(p))
        return true;
    m_awaitKeyFrame[streamOf(p)] = false;
    return false;
}
