#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"

#include <algorithm>
#include <cstring>

using namespace divfixpp;

namespace {

constexpr std::int64_t kResyncStep = CDivFixppCore::kBufferSize - 16;
// How far before the end of the chunk passed last a cut inside it may have moved the next header.
constexpr std::int64_t kCutReach = 16;
// The candidates examined between two looks at the clock for the progress report.
constexpr int kPumpEvery = 4096;

}  // namespace

void CDivFixppCore::resynchronise()
{
    const std::int64_t lostFrom = m_at.passedEnd;
    std::copy(std::begin(m_streams.awaitKeyFrame), std::end(m_streams.awaitKeyFrame),
              m_streams.awaitBeforeResync);
    // A chunk cut short by a few bytes ends before its size says: the next header may begin in the
    // last bytes the walk took for its data, which the first window takes in too. Never at or before
    // a header the walk just refused, though: the walk would refuse it again.
    std::int64_t back = 0;
    if (m_inPos == m_at.passedEnd)
        back = std::clamp<std::int64_t>(m_inPos - m_at.passedDataFrom, 0, kCutReach);
    const std::int64_t floor = m_at.failedHeader;
    int sincePump = 0;
    while (m_inPos < m_at.sourceLength) {
        const std::int64_t windowPos = m_inPos - back;
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, m_at.sourceLength - windowPos);
        back = 0;
        const char* window = m_window->view(windowPos, n);
        if (!window) {
            m_end.ioFailed = true;
            return;
        }
        m_examined += n;
        // The walk goes on at the next chunk that decodes without what was lost: a key frame, audio,
        // and video frames whose stream lost nothing since its last key frame, each whole as any chunk
        // met behind damage must be. A frame whose number follows the last one its stream kept lost
        // nothing it needs. Every candidate costs a bounded amount of work.
        int continued = -1;
        OldMatch landing;
        const std::int64_t k = scanChunkIds(window, n, [&](std::int64_t at) {
            const char* p = window + at;
            const std::int64_t pos = windowPos + at;
            if (++sincePump == kPumpEvery) {
                sincePump = 0;
                pump();
            }
            m_examined += kHeaderView;
            continued = -1;
            if (pos <= floor || !isChunkId(p) || !isDeclared(p))
                return false;
            // A size that runs past the source refutes the header at once.
            const std::int64_t size = le32(p + 4);
            if (size < 0 || pos + 8 + size > m_at.sourceLength)
                return false;
            if (isIndexRunAt(window, n, at)) {
                landing = {};
                return true;
            }
            const OldMatch match = matchOldChunk(lostFrom, pos, p);
            const int stream = streamOf(p);
            if (isVideo(p) && !(p[2] == 'd' && isKeyFrameChunk(p))) {
                if (m_streams.awaitKeyFrame[stream])
                    return false;
                if (lostVideo(lostFrom, pos, match, stream)) {
                    const std::int64_t held = std::clamp<std::int64_t>(
                        std::min(n - at - 8, std::int64_t(le32(p + 4))), 0, kHeaderView - 8);
                    if (!(frameNumbersTell(stream, pos - lostFrom) ||
                          (frameNumbersTell(stream, 0) && heldOneChunk(lostFrom, pos))) ||
                        !framesFollow(p, held))
                        return false;
                    continued = stream;
                }
            }
            if (!isWholeChunkAt(window, n, windowPos, at, match))
                return false;
            landing = match;
            return true;
        });
        // Behind the end the movi list declares, the next OpenDML part before the candidate is where
        // the walk goes on: what lay between (an index, damaged or zeroed) held no chunk of either
        // list, and no stream waits on its account.
        if (m_at.moviEnd >= 0 && lostFrom >= m_at.moviEnd) {
            const std::int64_t part = nextPartIn(window, n, k >= 0 ? k : n);
            if (part >= 0 && windowPos + part > floor) {
                m_inPos = windowPos + part;
                std::copy(std::begin(m_streams.awaitBeforeResync), std::end(m_streams.awaitBeforeResync),
                          m_streams.awaitKeyFrame);
                return;
            }
        }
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
            markLostVideo(lostFrom, m_inPos, landing);
            // The chunks behind it lie where the index lists them, moved as far as this one.
            if (landing.chunk)
                m_streams.oldIndexShift = landing.shift;
            if (continued >= 0)
                m_streams.awaitKeyFrame[continued] = false;
            return;
        }
        m_inPos = windowPos + kResyncStep;
        pump();
    }
}

bool CDivFixppCore::heldOneChunk(std::int64_t from, std::int64_t to)
{
    // A header whose id was cut, or that a few bytes were inserted into, keeps its size field near
    // the start of the stretch, and the data it counts ends where the walk lands (or one pad byte
    // before).
    constexpr std::int64_t kReach = 24;
    char head[kReach + 4];
    const std::int64_t n = std::min<std::int64_t>(kReach + 4, to - from);
    if (n < 8 || m_pSource->readAt(from, head, n) != n)
        return false;
    m_examined += n;
    for (std::int64_t d = 0; d + 4 <= n; ++d) {
        const std::int64_t end = from + d + 4 + std::int64_t(qFromLittleEndian<quint32>(head + d));
        if (end == to || end + 1 == to)
            return true;
    }
    return false;
}

std::int64_t CDivFixppCore::nextPartIn(const char* window, std::int64_t length, std::int64_t searched)
{
    searched = std::min(searched, length - 24);
    for (std::int64_t at = 0; at < searched;) {
        const void* hit = memmem(window + at, size_t(searched - at + 3), "RIFF", 4);
        if (!hit)
            return -1;
        at = static_cast<const char*>(hit) - window;
        if (at >= searched)
            return -1;
        const char* p = window + at;
        if (tagIs(p + 8, "AVIX") && tagIs(p + 12, "LIST") && tagIs(p + 20, "movi"))
            return at;
        ++at;
    }
    return -1;
}

bool CDivFixppCore::isIndexRunAt(const char* window, std::int64_t length, std::int64_t at)
{
    // As classifyChunk tells them: the entry's flags read as a size, the next entries 16 and 32
    // bytes on, and no header where a chunk of that size would end.
    if (at + 48 > length)
        return false;
    const char* p = window + at;
    const std::int64_t size = le32(p + 4);
    return (size == 0 || size == 2 || size == 16 || size == 18) && isChunkId(p + 16) && isChunkId(p + 32) &&
           !isChunkHeader(p + 8 + size);
}

bool CDivFixppCore::isWholeChunkAt(const char* window, std::int64_t length, std::int64_t windowPos,
                                   std::int64_t at, const OldMatch& match)
{
    const char* p = window + at;
    const std::int64_t size = le32(p + 4);
    const std::int64_t pos = windowPos + at;
    const std::int64_t end = pos + 8 + size;
    if (size < 0 || end > m_at.sourceLength || (m_at.moviEnd > pos && end > m_at.moviEnd && !match.chunk))
        return false;
    // A chunk the index lists is judged by the index alone, in the register it lies in.
    if (!match.chunk && oldIndexRefutes(pos, p, size))
        return false;
    const std::int64_t next = paddedEnd(pos, size);
    if (next >= m_at.sourceLength || next == m_at.moviEnd)
        return true;
    char head[4];
    if (next + 4 <= windowPos + length)
        std::memcpy(head, window + (next - windowPos), 4);
    else if (next + 4 > m_at.sourceLength || m_pSource->readAt(next, head, 4) != 4)
        return false;
    if (isChunkHeader(head) || tagIs(head, "RIFF")) {
        metWholeChunk(streamOf(p), size);
        return true;
    }
    // An old index that lists the chunk there vouches for it; a size alone only where the chunk is
    // larger than the buffer, as frames of a high rate are: a small header without one behind it is
    // more likely a few bytes of damage that read as one.
    return match.chunk || (size + 8 > kBufferSize && sizeVouched(pos, p, size));
}
