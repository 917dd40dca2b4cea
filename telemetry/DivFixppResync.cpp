#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace divfixpp;

namespace {

constexpr std::int64_t kResyncStep = CDivFixppCore::kBufferSize - 16;
// The first view of a window: a landing a few chunks on reads no more than this; the view doubles as
// the scan goes on.
constexpr std::int64_t kFirstView = kHeaderRead;
// The candidates examined between two looks at the clock for the progress report.
constexpr int kPumpEvery = 4096;

}  // namespace

void CDivFixppCore::resynchronise()
{
    const std::int64_t lostFrom = m_at.passedEnd;
    std::copy(std::begin(m_streams.awaitKeyFrame), std::end(m_streams.awaitKeyFrame),
              m_streams.awaitBeforeResync);
    m_memo = ResyncMemo();
    m_memo.lostFrom = lostFrom;
    // The walk refused a chunk of a sound stream where the damage begins: a landing in its last bytes
    // is a cut inside it.
    if (m_at.failedHeader == lostFrom) {
        char head[8];
        if (header8At(lostFrom, head) && isChunkId(head) && le32(head + 4) >= 0) {
            const int stream = streamOf(head);
            if (m_streams.declared[stream] && !m_streams.video[stream])
                m_memo.soundChunkEnd = paddedEnd(lostFrom, le32(head + 4));
        }
    }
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
        // The scan looks at window[0, n), but the window is viewed only about as far as it reaches:
        // up to half of what is viewed, so that the header behind a candidate is mostly in view too.
        // What a candidate reads of itself lies in its first kHeaderView bytes.
        std::int64_t viewed = std::min(n, kFirstView);
        const char* window = m_window->view(windowPos, viewed);
        if (!window) {
            m_end.ioFailed = true;
            return;
        }
        // The walk goes on at the next chunk that decodes without what was lost: a key frame, audio,
        // and video frames whose stream lost nothing since its last key frame, each whole as any chunk
        // met behind damage must be (judgeChunk). Every candidate costs a bounded amount of work.
        int continued = -1;
        OldMatch landing;
        const auto accept = [&](std::int64_t at) {
            const char* p = window + at;
            const std::int64_t pos = windowPos + at;
            if (++sincePump == kPumpEvery) {
                sincePump = 0;
                pump();
            }
            m_examined += kHeaderView;
            continued = -1;
            if (pos <= floor || !isChunkId(p))
                return false;
            OldMatch match;
            Refusal refusal = judgeChunk(p, pos, n - at, Met::BehindDamage, match);
            if (refusal == Refusal::IndexEntries) {
                landing = {};
                return true;
            }
            if (refusal == Refusal::EmptyBehindDamage) {
                // Whole chunks of size 0 in a row (each followed by a header) held no data.
                char next[4];
                if ((m_memo.emptyTo < 0 || m_memo.emptyTo == pos) && headAt(pos + 8, next) &&
                    isChunkHeader(next)) {
                    if (m_memo.emptyTo < 0)
                        m_memo.emptyFrom = pos;
                    m_memo.emptyTo = pos + 8;
                }
            }
            if (refusal == Refusal::None)
                refusal = videoAfterLoss(p, pos, n - at, match, continued);
            if (refusal != Refusal::None) {
                if (m_refusalHook)
                    m_refusalHook(pos, Met::BehindDamage, refusal);
                return false;
            }
            landing = match;
            return true;
        };
        std::int64_t k = -1;
        for (std::int64_t from = 0;;) {
            const std::int64_t to = viewed == n ? n - 16 : viewed / 2;
            k = scanChunkIdsIn(window, from, to, accept);
            if (k >= 0)
                break;
            if (viewed == n) {
                // The next window begins 16 bytes before this one ends, and its first probe asks only
                // its own byte: the ids that probe would reach back to begin in this window.
                if (n % 4 == 0 && n >= 20)
                    k = scanChunkIdsIn(window, n - 16, n - 15,
                                       [&](std::int64_t at) { return at != n - 16 && accept(at); });
                break;
            }
            from = std::max(from, (to + 3) & ~std::int64_t(3));
            viewed = std::min(n, 2 * viewed);
            window = m_window->view(windowPos, viewed);
            if (!window) {
                m_end.ioFailed = true;
                return;
            }
        }
        m_examined += viewed;
        // Behind the end the movi list declares, the next OpenDML part before the candidate is where
        // the walk goes on: what lay between (an index, damaged or zeroed) held no chunk of either
        // list, and no stream waits on its account.
        if (m_at.moviEnd >= 0 && lostFrom >= m_at.moviEnd) {
            const std::int64_t part = nextPartIn(window, viewed, k >= 0 ? k : n);
            if (part >= 0 && windowPos + part > floor) {
                m_inPos = windowPos + part;
                std::copy(std::begin(m_streams.awaitBeforeResync), std::end(m_streams.awaitBeforeResync),
                          m_streams.awaitKeyFrame);
                return;
            }
        }
        // Telemetry blocks before the next key frame end the walk: what lies behind them is no movi.
        if (m_at.trailerFrom < 0) {
            const std::int64_t t = findTelemetry(window, viewed, k >= 0 ? k + 3 : n, windowPos);
            if (t >= 0 && windowPos + t >= m_inPos) {
                stopAtTrailer(windowPos + t);
                return;
            }
        }
        if (k >= 0) {
            m_inPos = windowPos + k;
            markLostVideo(lostFrom, m_inPos, landing);
            // The chunks behind it lie where the index lists them, moved as far as this one.
            if (landing.chunk && landing.shift != m_streams.oldIndexShift) {
                m_streams.oldIndexShift = landing.shift;
                m_memo.held.clear();
                m_memo.lastAsked = nullptr;
            }
            if (continued >= 0)
                m_streams.awaitKeyFrame[continued] = false;
            return;
        }
        m_inPos = windowPos + kResyncStep;
        pump();
    }
}

CDivFixppCore::Refusal CDivFixppCore::videoAfterLoss(const char* p, std::int64_t pos, std::int64_t available,
                                                     const OldMatch& match, int& continued)
{
    const int stream = streamOf(p);
    if (!isVideo(p) || (p[2] == 'd' && isKeyFrameChunk(p)))
        return Refusal::None;
    if (m_streams.awaitKeyFrame[stream])
        return Refusal::AwaitsKeyFrame;
    const std::int64_t lostFrom = m_memo.lostFrom;
    if (!lostVideoAround(lostFrom, pos, match, stream))
        return Refusal::None;
    // Where the frame numbers can tell, the first frame of the stream behind the stretch is kept when
    // its number follows the last one kept; a later one that follows may do so by chance (the numbers
    // wrap), so the stream waits for its key frame otherwise.
    if (std::exchange(m_memo.numberAsked[stream], true))
        return Refusal::AwaitsKeyFrame;
    const std::int64_t held =
        std::clamp<std::int64_t>(std::min(available - 8, std::int64_t(le32(p + 4))), 0, kHeaderView - 8);
    if (!(frameNumbersTell(stream, pos - lostFrom) ||
          (frameNumbersTell(stream, 0) && heldOneChunk(lostFrom, pos))) ||
        !framesFollow(p, held))
        return Refusal::AwaitsKeyFrame;
    continued = stream;
    return Refusal::None;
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
