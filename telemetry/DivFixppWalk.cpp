#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/BlockCopy.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/FrameProbe.h"
#include "telemetry/SourceWindow.h"
#include "telemetry/TargetWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace divfixpp;

bool CDivFixppCore::stopped() const
{
    return m_indexLikeCount > 0 || m_end.indexFull || m_end.copyEnded;
}

CDivFixppCore::ChunkKind CDivFixppCore::classifyChunk(const char* p, std::int64_t start)
{
    OldMatch none;
    const Refusal refusal = judgeChunk(p, start, kHeaderView, Met::InWalk, none);
    switch (refusal) {
        case Refusal::None:
            return m_indexEntries >= kIndexEntryLimit ? ChunkKind::IndexFull : ChunkKind::Plain;
        case Refusal::IndexEntries:
            return ChunkKind::OldIndex;
        case Refusal::PastSource: {
            // A chunk cut short by the end of the source is left out, and nothing behind it is a chunk;
            // unless an old index says the size was read from damaged bytes. One larger than the buffer
            // is stepped over by the resynchronisation.
            const std::int64_t size = le32(p + 4);
            if (size + 8 <= kBufferSize && !oldIndexRefutes(start, p, size))
                return ChunkKind::PastEnd;
            break;
        }
        default:
            break;
    }
    if (m_refusalHook)
        m_refusalHook(start, Met::InWalk, refusal);
    return ChunkKind::Damaged;
}

bool CDivFixppCore::isIndexRun(const char* p, std::int64_t available)
{
    // An entry of an old index reads as a chunk whose size is the entry's flags (keyframe 0x10,
    // two-character code 0x02, or none), with the next entries 16 and 32 bytes on; a real chunk of that
    // size is followed directly by the next chunk's header. (One entry alone could be a small chunk
    // with a few bytes of damage behind it.)
    if (available < 48)
        return false;
    const std::int64_t size = le32(p + 4);
    return (size == 0 || size == 2 || size == 16 || size == 18) && isChunkId(p + 16) && isChunkId(p + 32) &&
           !isChunkHeader(p + 8 + size);
}

CDivFixppCore::Refusal CDivFixppCore::judgeChunk(const char* p, std::int64_t pos, std::int64_t available,
                                                 Met met, OldMatch& match)
{
    const bool behind = met == Met::BehindDamage;
    const std::int64_t size = le32(p + 4);
    if (size < 0)
        return Refusal::NegativeSize;
    if (isIndexRun(p, available))
        return Refusal::IndexEntries;
    // Where the header list declares its streams, a chunk of another stream number is damage.
    if (!isDeclared(p))
        return Refusal::Undeclared;
    const std::int64_t end = pos + 8 + size;
    // A size read from damaged bytes would otherwise swallow everything behind it.
    if (end > m_at.sourceLength)
        return Refusal::PastSource;
    // Behind damage the header is first aligned with the old index: which of its entries it is.
    if (behind)
        match = matchOldChunk(pos, p);
    const bool large = size + 8 > kBufferSize;
    // Small chunks the walk meets may end the movi list past its declared end (a writer's size field
    // that was never updated); larger ones, and any met behind damage, only where the index lists them.
    if (m_at.moviEnd > pos && end > m_at.moviEnd && !match.chunk && (large || behind))
        return Refusal::PastMovi;
    // A chunk the index lists is judged by the index alone, in the register it lies in.
    if (behind && !match.chunk && oldIndexRefutes(pos, p, size))
        return Refusal::RefutedByIndex;
    if (behind && size == 0)
        return Refusal::EmptyBehindDamage;
    const std::int64_t next = paddedEnd(pos, size);
    if (next >= m_at.sourceLength || next == m_at.moviEnd ||
        (!behind && !large && m_at.moviEnd > pos && next >= m_at.moviEnd)) {
        if (!behind && !large && oldIndexRefutes(pos, p, size))
            return Refusal::RefutedByIndex;
        return Refusal::None;
    }
    char head[4];
    if (headAt(next, head) && (isChunkHeader(head) || tagIs(head, "RIFF"))) {
        metWholeChunk(streamOf(p), size);
        return Refusal::None;
    }
    if (m_end.ioFailed)
        return Refusal::NoHeaderBehind;
    // No header behind it: damage follows the chunk, or lies inside it.
    if (!behind && oldIndexRefutes(pos, p, size))
        return Refusal::RefutedByIndex;
    // Damage right behind a whole chunk does not make it damage: the index that lists it there knows
    // its size. Behind damage a small header with none behind it is more likely a few bytes of damage
    // that read as one; a chunk larger than the buffer, as frames of a high rate are, goes by its
    // size. Where the walk meets it, a size the stream has held is taken, and any where nothing is
    // known of the stream's sizes yet; a size of 0 tells nothing.
    const OldChunk* listed = behind ? match.chunk : oldChunkAt(pos);
    const int stream = streamOf(p);
    Refusal taken = Refusal::None;
    if (listed || (behind && large && oldChunkAt(pos)))
        taken = Refusal::None;
    else if (behind && !large)
        taken = Refusal::NoHeaderBehind;
    else if (!large && size == 0)
        taken = Refusal::Implausible;
    else if (!large && m_streams.declaredLargest[stream] == 0 && m_streams.largestWhole[stream] == 0)
        taken = Refusal::None;
    else if (!sizeVouched(pos, p, size))
        taken = Refusal::Implausible;
    // What would be taken is asked last whether bytes were cut out of it: it is lost, and with it
    // what depends on it. Where the index lists it, the entries behind it tell of a cut as far as
    // 64 KiB back (of a sound chunk, only headers inside its own data: a cut that began right behind
    // it moves them as far).
    if (taken == Refusal::None && cutInside(pos, size, isVideo(p), listed))
        return Refusal::CutInside;
    // Bytes put right behind a frame and bytes put inside it (which push its last bytes out behind
    // its size) leave the same headers at the same places; only the frame's own bytes tell them apart.
    if (taken == Refusal::None && decodesBroken(pos, p, size))
        return Refusal::DecodesBroken;
    return taken;
}

bool CDivFixppCore::decodesBroken(std::int64_t pos, const char* p, std::int64_t size)
{
    // Larger frames than any camera writes are not read whole for it.
    constexpr std::int64_t kLargestAsked = 16 << 20;
    const int stream = streamOf(p);
    if (size < 8 || size > kLargestAsked || !isVideo(p) || p[3] != 'c' || !m_streams.table.declares(stream))
        return false;
    std::unique_ptr<FrameProbe>& probe = m_probes[stream];
    if (!probe) {
        // The picture format's compression code, else the stream header's.
        const QByteArray& format = m_streams.table.streams[stream].format;
        if (format.size() >= 20)
            probe = std::make_unique<FrameProbe>(format.constData() + 16, format);
        if (!probe || !probe->available())
            probe = std::make_unique<FrameProbe>(m_codec, format);
    }
    if (!probe->available())
        return false;
    const auto read = [&](std::int64_t at, std::int64_t bytes, QByteArray& into) {
        into.resize(qsizetype(bytes));
        m_examined += bytes;
        return at >= 0 && at + bytes <= m_at.sourceLength &&
               m_pSource->readAt(at, into.data(), bytes) == bytes;
    };
    QByteArray chunk;
    if (!read(pos, 8 + size, chunk))
        return false;
    QByteArray keyFrame;
    if (!isKeyFrameChunk(chunk.constData())) {
        const std::int64_t at = m_streams.lastKeyAt[stream];
        if (at < 0 || !read(at + 8, m_streams.lastKeySize[stream], keyFrame))
            return false;
    }
    return probe->judge(keyFrame, chunk.sliced(8)) == FrameProbe::Verdict::Broken;
}

bool CDivFixppCore::headAt(std::int64_t pos, char* head)
{
    // The next header mostly lies in the block being copied: no read for it.
    const char* held = m_blockCopy->held(pos, 4);
    if (!held)
        held = m_window->held(pos, 4);
    if (held) {
        std::memcpy(head, held, 4);
        return true;
    }
    return pos + 4 <= m_at.sourceLength && m_pSource->readAt(pos, head, 4) == 4;
}

bool CDivFixppCore::header8At(std::int64_t pos, char* head)
{
    const char* held = m_window->held(pos, 8);
    if (!held)
        held = m_blockCopy->held(pos, 8);
    if (held) {
        std::memcpy(head, held, 8);
        return true;
    }
    m_examined += 8;
    return pos >= 0 && pos + 8 <= m_at.fileLength && m_pSource->readAt(pos, head, 8) == 8;
}

bool CDivFixppCore::cutInside(std::int64_t start, std::int64_t size, bool video, const OldChunk* listed)
{
    // A whole chunk's header in the last bytes the size counts; of a chunk the old index does not
    // list, anywhere in its last 64 KiB where other bytes than zeros stand where its successor
    // belongs (a sound chunk that swallowed the headers of the chunks behind a cut is no sound).
    constexpr std::int64_t kSpanReach = 64 << 10;
    const std::int64_t end = start + 8 + size;
    std::int64_t from = std::max(start + 8, end - kCutReach);
    if (!listed) {
        char there[8];
        if (header8At(paddedEnd(start, size), there) &&
            std::any_of(there, there + 8, [](char b) { return b != 0; }))
            from = std::max(start + 8, end - kSpanReach);
    }
    const std::int64_t n = std::min<std::int64_t>(end + 8, m_at.sourceLength) - from;
    if (n < 8)
        return false;
    std::vector<char> bytes(static_cast<size_t>(n));
    if (const char* held = m_window->held(from, n)) {
        std::memcpy(bytes.data(), held, size_t(n));
    } else if (m_pSource->readAt(from, bytes.data(), n) != n) {
        return false;
    }
    m_examined += n;
    for (std::int64_t at = 0; at + 8 <= n && from + at < end; ++at) {
        const char* h = bytes.data() + at;
        if (h[0] < '0' || h[0] > '9')
            continue;
        char next[4];
        if (!isChunkId(h) || le32(h + 4) < 0 || !isDeclared(h))
            continue;
        const std::int64_t behind = paddedEnd(from + at, le32(h + 4));
        if (behind == m_at.sourceLength ||
            (behind < m_at.sourceLength && headAt(behind, next) && isChunkHeader(next)))
            return true;
    }
    return listed && cutBefore(listed, start, size, video);
}

bool CDivFixppCore::indexChunk(const char* p, std::int64_t size)
{
    if ((m_indexEntries + 1) * 16 > m_indexCapacity) {
        const std::int64_t capacity =
            std::min<std::int64_t>(std::max<std::int64_t>(m_indexCapacity * 2, 64 << 10), kIndexSize);
        char* grown = static_cast<char*>(std::realloc(m_pIndex.get(), size_t(capacity)));
        if (!grown)
            return false;
        (void)m_pIndex.release();
        m_pIndex.reset(grown);
        m_indexCapacity = capacity;
    }
    const int stream = streamOf(p);
    ++m_chunkCount[stream];
    m_chunkBytes[stream] += std::uint64_t(size);
    DWORD flags = 0;
    if (p[3] == 'b') {
        flags = kKeyFrame;
    } else if (IsKeyFrame(p)) {
        flags = kKeyFrame;
    } else if (codecIs(m_codec, "H264") || codecIs(m_codec, "AVC1")) {
        const auto* d = reinterpret_cast<const BYTE*>(p + 8);
        if (m_chunkCount[stream] == 1)
            flags = kKeyFrame;
        else if (((d[3] & 1) && d[4] < 16) || ((d[2] & 1) && d[3] < 16))
            flags = kH264NonRef;
    }
    noteFrameNumber(p, std::min(size, kHeaderView - 8));
    if ((flags & kKeyFrame) && isVideo(p)) {
        m_streams.lastKeyAt[stream] = m_inPos;
        m_streams.lastKeySize[stream] = size;
    }
    char* entry = m_pIndex.get() + m_indexEntries * 16;
    std::memcpy(entry, p, 4);
    putLe32(entry + 4, flags);
    putLe32(entry + 8, DWORD(m_outPos - m_moviStart));
    putLe32(entry + 12, DWORD(size));
    ++m_indexEntries;
    return true;
}

bool CDivFixppCore::takesPlainChunk(const char* p)
{
    return isChunkId(p) && classifyChunk(p, m_inPos) == ChunkKind::Plain && !undecodable(p);
}

bool CDivFixppCore::copyChunks(const char* p)
{
    // Everything before m_outPos is in the target before the copy lands behind it. Source byte s goes
    // to target byte s - shift, whatever the shift: an odd one after a stretch of an odd length too.
    bool ok = m_writer->flush();
    const std::int64_t shift = m_inPos - m_outPos;
    m_blockCopy->start(m_pSource.get(), m_pTarget.get(), m_at.sourceLength, m_inPos, shift);
    while (ok) {
        if (!takeCopiedChunk(p, shift)) {
            ok = false;
            break;
        }
        if (m_inPos >= m_at.sourceLength)
            break;
        p = m_blockCopy->view(m_inPos, kHeaderView);
        if (!p) {
            ok = false;
            break;
        }
        if (!takesPlainChunk(p))
            break;
    }
    ok = m_blockCopy->flush() && ok && m_writer->skipTo(m_outPos);
    if (!ok)
        m_end.ioFailed = true;
    return ok;
}

bool CDivFixppCore::takeCopiedChunk(const char* p, std::int64_t shift)
{
    // The index entry is made while the header is still in view: keeping the chunk may read on.
    const std::int64_t size = le32(p + 4);
    const std::int64_t end = m_inPos + 8 + size;
    const std::int64_t next = paddedEnd(m_inPos, size);
    if (!indexChunk(p, size) || !m_blockCopy->keep(end))
        return false;
    m_inPos = m_at.lastKeptEnd = end;
    if (next > end) {
        // The pad byte goes along, as the zero the target must hold there.
        const char* pad = m_blockCopy->view(end, 1);
        if (!pad || !(*pad == 0 ? m_blockCopy->keep(next) : m_blockCopy->keepZero()))
            return false;
        m_inPos = next;
    }
    m_at.passedEnd = m_inPos;
    m_at.passedDataFrom = end - size;
    m_outPos = m_inPos - shift;
    pump();
    return true;
}

bool CDivFixppCore::ReadChunk()
{
    std::int64_t available = 0;
    const char* p = m_window->view(m_inPos, kHeaderView, &available);
    if (!p) {
        m_end.ioFailed = true;
        return false;
    }
    if (available <= 0)
        return false;
    const std::int64_t start = m_inPos;

    if (isChunkId(p))
        return readStreamChunk(p, start);
    if (tagIs(p, "LIST"))
        return enterList(p);
    if (tagIs(p, "rec ")) {
        m_inPos += 4;
        m_at.passedEnd = m_at.passedDataFrom = m_inPos;
        return true;
    }
    if (tagIs(p, "idx1"))
        return passIndex(p, start);
    if ((p[0] == 'i' && p[1] == 'x') || tagIs(p, "JUNK"))
        return passElement(p, start);
    // The next OpenDML part, where a resynchronisation behind the movi list landed on it.
    if (tagIs(p, "RIFF")) {
        if (!enterNextPart())
            return false;
        m_at.passedEnd = m_at.passedDataFrom = m_inPos;
        return true;
    }
    return false;
}

bool CDivFixppCore::readStreamChunk(const char* p, std::int64_t start)
{
    const std::int64_t size = le32(p + 4);
    m_inPos += 8;
    switch (classifyChunk(p, start)) {
        case ChunkKind::Damaged:
            m_at.failedHeader = start;
            return false;
        case ChunkKind::OldIndex:
            return passIndexRun(start);
        case ChunkKind::PastEnd:
            m_end.copyEnded = true;
            return false;
        case ChunkKind::IndexFull:
            m_end.indexFull = true;
            m_inPos = start;
            return false;
        case ChunkKind::Plain:
            break;
    }
    // A frame behind lost video decodes wrongly until the next key frame: it is stepped over
    // with its pad byte.
    if (undecodable(p)) {
        m_inPos = m_at.passedEnd = paddedEnd(start, size);
        m_at.passedDataFrom = start + 8;
        return true;
    }
    m_inPos = start;
    return copyChunks(p);
}

bool CDivFixppCore::enterList(const char* p)
{
    const std::int64_t size = le32(p + 4);
    m_inPos += 8;
    if (size < 0 || size > kBufferSize)
        return false;
    const char* list = m_window->view(m_inPos, size);
    if (!list) {
        m_end.ioFailed = true;
        return false;
    }
    const std::int64_t k = FindChunk(list, size, false);
    if (k < 0)
        return false;
    // The list's header and type are passed whole when its first chunk follows them.
    if (k == 4)
        m_at.passedEnd = m_at.passedDataFrom = m_inPos + k;
    m_inPos += k;
    return true;
}

bool CDivFixppCore::passElement(const char* p, std::int64_t start)
{
    const std::int64_t size = le32(p + 4);
    if (size < 0 || start + 8 + size > m_at.sourceLength)
        return false;
    m_inPos = m_at.passedEnd = std::min(paddedEnd(start, size), m_at.sourceLength);
    m_at.passedDataFrom = start + 8;
    return true;
}

bool CDivFixppCore::passIndex(const char* p, std::int64_t start)
{
    const std::int64_t size = le32(p + 4);
    if (size < 0)
        return false;
    // An index cut off by the end of the source ends the copy: its entries are no chunks.
    if (start + 8 + size > m_at.sourceLength) {
        m_end.copyEnded = true;
        return false;
    }
    m_inPos = start + 8 + size;
    if (enterNextPart() || m_end.ioFailed)
        return !m_end.ioFailed;
    // Otherwise the index closes the RIFF chunk, and what follows it is kept as it stands.
    m_end.copyEnded = true;
    if (m_inPos < m_at.fileLength)
        m_at.trailerFrom = m_inPos;
    return true;
}

bool CDivFixppCore::enterNextPart()
{
    const char* next;
    for (;;) {
        next = m_window->view(m_inPos, 24);
        if (!next) {
            m_end.ioFailed = true;
            return false;
        }
        // Padding behind the index still belongs to the RIFF chunk.
        const std::int64_t junk = le32(next + 4);
        if (!tagIs(next, "JUNK") || junk < 0 || paddedEnd(m_inPos, junk) > m_at.sourceLength)
            break;
        m_inPos = paddedEnd(m_inPos, junk);
    }
    // An OpenDML file goes on with a RIFF AVIX whose movi is appended to the one being built.
    if (!tagIs(next, "RIFF") || !tagIs(next + 8, "AVIX") || !tagIs(next + 12, "LIST") ||
        !tagIs(next + 20, "movi"))
        return false;
    const std::int64_t moviSize = le32(next + 16);
    m_inPos += 24;
    m_at.moviEnd = moviSize > 4 && m_inPos - 4 + moviSize <= m_at.sourceLength ? m_inPos - 4 + moviSize : -1;
    return true;
}

bool CDivFixppCore::passIndexRun(std::int64_t start)
{
    // The entries, 16 bytes each, up to the first that names no chunk: a few thousand looked at in
    // one view, as an index may hold a million of them.
    constexpr std::int64_t kEntriesViewed = 4096;
    std::int64_t at = start;
    for (bool more = true; more;) {
        const char* e = m_window->view(at, kEntriesViewed * 16);
        if (!e) {
            m_end.ioFailed = true;
            return false;
        }
        for (int i = 0; i < kEntriesViewed; ++i, e += 16, at += 16) {
            if (at + 16 > m_at.sourceLength || !isChunkId(e)) {
                more = false;
                break;
            }
        }
        pump();
    }
    const bool insideMovi = m_at.moviEnd > at;
    m_inPos = at;
    if (enterNextPart() || (insideMovi && !m_end.ioFailed)) {
        // Only the index's tag and size, and entries, lay between the last element passed whole and
        // the entries: no frame was lost there, and the streams wait for no key frame on its account.
        if (onlyIndexBefore(start))
            std::copy(std::begin(m_streams.awaitBeforeResync), std::end(m_streams.awaitBeforeResync),
                      m_streams.awaitKeyFrame);
        m_at.passedEnd = m_at.passedDataFrom = m_inPos;
        return !m_end.ioFailed;
    }
    if (m_end.ioFailed)
        return false;
    // Nothing the walk could take follows: the run ends it, as an index at the end of the file does.
    m_inPos = start + 8;
    ++m_indexLikeCount;
    return false;
}

bool CDivFixppCore::onlyIndexBefore(std::int64_t start)
{
    const std::int64_t gap = start - m_at.passedEnd;
    if (gap <= 8 + 1)
        return true;
    // The resynchronisation may have landed on a later entry than the first: entries of 16 bytes
    // behind the index's 8-byte header (or behind one stray byte and that header, as the short gap
    // above allows too) fill the whole gap.
    if (gap > kBufferSize)
        return false;
    for (const std::int64_t header : {std::int64_t(8), std::int64_t(9)}) {
        if ((gap - header) % 16 != 0)
            continue;
        bool entries = true;
        for (std::int64_t at = m_at.passedEnd + header; entries && at < start; at += 16) {
            const char* e = m_window->view(at, 4);
            if (!e) {
                m_end.ioFailed = true;
                return false;
            }
            entries = isChunkId(e);
        }
        if (entries)
            return true;
    }
    return false;
}
