#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"

#include <algorithm>
#include <cstring>

using namespace divfixpp;

namespace {

constexpr std::int64_t kResyncStep = CDivFixppCore::kBufferSize - 16;

}  // namespace

void CDivFixppCore::resynchronise()
{
    const std::int64_t lostFrom = m_at.passedEnd;
    std::copy(std::begin(m_streams.awaitKeyFrame), std::end(m_streams.awaitKeyFrame),
              m_streams.awaitBeforeResync);
    while (m_inPos < m_at.sourceLength) {
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, m_at.sourceLength - m_inPos);
        const char* window = m_window->view(m_inPos, n);
        if (!window) {
            m_end.ioFailed = true;
            return;
        }
        const std::int64_t windowPos = m_inPos;
        // The walk goes on at the next key frame, or before it at a chunk that decodes without what
        // was lost: audio, and video frames whose stream lost nothing since its last key frame.
        // A frame whose number follows the last one its stream kept lost nothing it needs.
        int continued = -1;
        const std::int64_t k = scanChunkIds(window, n, [&](std::int64_t at) {
            const char* p = window + at;
            continued = -1;
            if (IsChunkIdAt(p, true))
                return !oldIndexRefutes(windowPos + at, p, le32(p + 4));
            if (!isChunkId(p))
                return false;
            const int stream = streamOf(p);
            if (isVideo(p)) {
                if (m_streams.awaitKeyFrame[stream])
                    return false;
                if (lostVideo(lostFrom, windowPos + at, stream)) {
                    if (!framesFollow(p, std::clamp<std::int64_t>(n - at - 8, 0, le32(p + 4))))
                        return false;
                    continued = stream;
                }
            }
            return isWholeChunkAt(window, n, windowPos, at);
        });
        // Telemetry blocks before the next key frame end the walk: what lies behind them is no movi.
        if (m_at.trailerFrom < 0) {
            const std::int64_t t = findTelemetry(window, n, k >= 0 ? k + 3 : n, m_inPos);
            if (t >= 0) {
                stopAtTrailer(m_inPos + t);
                return;
            }
        }
        if (k >= 0) {
            m_inPos += k;
            markLostVideo(lostFrom, m_inPos);
            if (continued >= 0)
                m_streams.awaitKeyFrame[continued] = false;
            return;
        }
        m_inPos += kResyncStep;
        pump();
    }
}

bool CDivFixppCore::isWholeChunkAt(const char* window, std::int64_t length, std::int64_t windowPos,
                                   std::int64_t at)
{
    const char* p = window + at;
    const std::int64_t size = le32(p + 4);
    const std::int64_t pos = windowPos + at;
    const std::int64_t end = pos + 8 + size;
    if (size < 0 || end > m_at.sourceLength || (m_at.moviEnd > pos && end > m_at.moviEnd) ||
        oldIndexRefutes(pos, p, size))
        return false;
    const std::int64_t next = paddedEnd(pos, size);
    if (next >= m_at.sourceLength || next == m_at.moviEnd)
        return true;
    char head[4];
    if (next + 4 <= windowPos + length)
        std::memcpy(head, window + (next - windowPos), 4);
    else if (next + 4 > m_at.sourceLength || m_pSource->readAt(next, head, 4) != 4)
        return false;
    if (isChunkHeader(head)) {
        metWholeChunk(streamOf(p), size);
        return true;
    }
    // An old index that lists the chunk there vouches for it; a size alone only where the chunk is
    // larger than the buffer, as frames of a high rate are: a small header without one behind it is
    // more likely a few bytes of damage that read as one.
    return oldChunkAt(pos) || (size + 8 > kBufferSize && sizeVouched(pos, p, size));
}
