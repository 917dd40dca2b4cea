#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"

#include <algorithm>
#include <cstring>

using namespace divfixpp;

namespace {

constexpr std::int64_t kResyncStep = CDivFixppCore::kBufferSize - 16;
// How far before the end of the chunk passed last a cut may have moved the next header.
constexpr std::int64_t kCutReach = 8;

}  // namespace

void CDivFixppCore::resynchronise()
{
    const std::int64_t lostFrom = m_at.passedEnd;
    std::copy(std::begin(m_streams.awaitKeyFrame), std::end(m_streams.awaitKeyFrame),
              m_streams.awaitBeforeResync);
    // A chunk cut short by a few bytes ends before its size says: the next header may begin in the
    // last bytes the walk took for its data, which the first window takes in too.
    std::int64_t back = 0;
    if (m_inPos == m_at.passedEnd)
        back = std::clamp<std::int64_t>(m_inPos - m_at.passedDataFrom, 0, kCutReach);
    while (m_inPos < m_at.sourceLength) {
        const std::int64_t windowPos = m_inPos - back;
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, m_at.sourceLength - windowPos);
        back = 0;
        const char* window = m_window->view(windowPos, n);
        if (!window) {
            m_end.ioFailed = true;
            return;
        }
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
                    const std::int64_t held = std::min<std::int64_t>(n - at - 8, le32(p + 4));
                    if (!framesFollow(p, std::max<std::int64_t>(held, 0)))
                        return false;
                    continued = stream;
                }
            }
            return isWholeChunkAt(window, n, windowPos, at);
        });
        // Telemetry blocks before the next key frame end the walk: what lies behind them is no movi.
        if (m_at.trailerFrom < 0) {
            const std::int64_t t = findTelemetry(window, n, k >= 0 ? k + 3 : n, windowPos);
            if (t >= 0 && windowPos + t >= m_inPos) {
                stopAtTrailer(windowPos + t);
                return;
            }
        }
        if (k >= 0) {
            m_inPos = windowPos + k;
            markLostVideo(lostFrom, m_inPos);
            if (continued >= 0)
                m_streams.awaitKeyFrame[continued] = false;
            return;
        }
        m_inPos = windowPos + kResyncStep;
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
