#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/BlockCopy.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"
#include "telemetry/TargetWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace divfixpp;

namespace {

// A chunk header, the first data bytes the key-frame test reads and the next header an old index
// entry would show.
constexpr std::int64_t kHeaderView = 32;

}  // namespace

CDivFixppCore::ChunkKind CDivFixppCore::classifyChunk(const char* p, std::int64_t start)
{
    const std::int64_t size = le32(p + 4);
    if (size < 0)
        return ChunkKind::Damaged;
    // An entry of an old index reads as a chunk whose size is the entry's flags (keyframe 0x10,
    // two-character code 0x02, or none); a real chunk of that size is followed directly by the next
    // chunk's header.
    if ((size == 0 || size == 2 || size == 16 || size == 18) && isChunkId(p + 16) &&
        !isChunkHeader(p + 8 + size))
        return ChunkKind::OldIndex;
    // A chunk larger than the buffer is copied past it all the same, but only when it is whole:
    // its size, read from damaged bytes, could otherwise swallow everything behind it.
    if (size + 8 > kBufferSize && !isWholeLargeChunk(start, size, streamOf(p)))
        return ChunkKind::Damaged;
    // A chunk cut short by the end of the source is left out, and nothing behind it is a chunk.
    if (start + 8 + size > m_sourceLength)
        return ChunkKind::PastEnd;
    if (m_indexEntries >= kIndexEntryLimit)
        return ChunkKind::IndexFull;
    return ChunkKind::Plain;
}

bool CDivFixppCore::isWholeLargeChunk(std::int64_t start, std::int64_t size, int stream)
{
    const std::int64_t end = start + 8 + size;
    if (end > m_sourceLength || (m_moviEnd > start && end > m_moviEnd))
        return false;
    const std::int64_t next = end + (size & 1);
    if (next >= m_sourceLength || next == m_moviEnd)
        return true;
    // Read beside the window: the header the caller holds stays where it is.
    char head[4];
    if (next + 4 <= m_sourceLength && m_pSource->readAt(next, head, 4) == 4 &&
        (isChunkHeader(head) || tagIs(head, "RIFF")))
        return true;
    return !m_ioFailed && sizeVouched(start, stream, size);
}

bool CDivFixppCore::sizeVouched(std::int64_t pos, int stream, std::int64_t size)
{
    if (!m_oldIndexRead)
        readOldIndex();
    const auto it = std::lower_bound(m_oldIndex.begin(), m_oldIndex.end(), pos,
                                     [](const OldVideoChunk& c, std::int64_t at) { return c.pos < at; });
    // An index that lists the chunk there knows its size: a size it contradicts was read from
    // damaged bytes, however plausible it looks.
    if (it != m_oldIndex.end() && it->pos == pos)
        return it->size == size;
    return size <= m_largestFrame[stream];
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

bool CDivFixppCore::copyIntactChunks()
{
    // A shift by one byte between source and target is left to ReadChunk, which aligns the target.
    if ((m_inPos | m_outPos) & 1)
        return true;
    // The first header is read before anything is copied: an element the walk stops at at once
    // costs no copy.
    const char* p = m_window->view(m_inPos, kHeaderView);
    if (!p) {
        m_ioFailed = true;
        return false;
    }
    if (!takesPlainChunk(p))
        return true;
    // Everything before m_outPos is in the target before the copy lands behind it.
    bool ok = flushRun() && m_writer->flush();
    const std::int64_t shift = m_inPos - m_outPos;
    if (!m_blockCopy)
        m_blockCopy = std::make_unique<BlockCopy>(kHeaderView);
    m_blockCopy->start(m_pSource.get(), m_pTarget.get(), m_sourceLength, m_inPos, shift);
    while (ok) {
        if (!takeCopiedChunk(p, shift)) {
            ok = false;
            break;
        }
        if (m_inPos >= m_sourceLength)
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
        m_ioFailed = true;
    return ok;
}

bool CDivFixppCore::takeCopiedChunk(const char* p, std::int64_t shift)
{
    // The index entry is made while the header is still in view: keeping the chunk may read on.
    const std::int64_t size = le32(p + 4);
    const std::int64_t end = m_inPos + 8 + size;
    if (!indexChunk(p, size) || !m_blockCopy->keep(end))
        return false;
    m_inPos = m_lastKeptEnd = end;
    m_outPos = end - shift;
    if (m_inPos & 1) {
        // The pad byte goes along, as the zero the target must hold there.
        const char* pad = m_blockCopy->view(m_inPos, 1);
        if (!pad || !(*pad == 0 ? m_blockCopy->keep(m_inPos + 1) : m_blockCopy->keepZero()))
            return false;
        ++m_inPos;
        ++m_outPos;
    }
    pump();
    return true;
}

bool CDivFixppCore::ReadChunk()
{
    std::int64_t available = 0;
    const char* p = m_window->view(m_inPos, kHeaderView, &available);
    if (!p) {
        m_ioFailed = true;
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
        return true;
    }
    if (tagIs(p, "idx1"))
        return passIndex(p, start);
    if (p[0] == 'i' && p[1] == 'x') {
        const std::int64_t size = le32(p + 4);
        if (size < 0 || start + 8 + size > m_sourceLength)
            return false;
        m_inPos = start + 8 + size;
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
            return false;
        case ChunkKind::OldIndex:
            return passIndexRun(start);
        case ChunkKind::PastEnd:
            m_copyEnded = true;
            return false;
        case ChunkKind::IndexFull:
            m_indexFull = true;
            m_inPos = start;
            return false;
        case ChunkKind::Plain:
            break;
    }
    // A frame behind lost video decodes wrongly until the next key frame: it is stepped over
    // with its pad byte.
    if (undecodable(p)) {
        m_inPos = start + 8 + size + (size & 1);
        return true;
    }
    // The header and the payload's first bytes (the key-frame test) are all that is looked at.
    m_inPos = m_lastKeptEnd = start + 8 + size;
    if (m_outPos & 1)
        ++m_outPos;
    if (!indexChunk(p, size) || !addRun(start, m_outPos, 8 + size)) {
        m_ioFailed = true;
        return false;
    }
    m_outPos += size + 8;
    return true;
}

bool CDivFixppCore::enterList(const char* p)
{
    const std::int64_t size = le32(p + 4);
    m_inPos += 8;
    if (size < 0 || size > kBufferSize)
        return false;
    const char* list = m_window->view(m_inPos, size);
    if (!list) {
        m_ioFailed = true;
        return false;
    }
    const std::int64_t k = FindChunk(list, size, false);
    if (k < 0)
        return false;
    m_inPos += k;
    return true;
}

bool CDivFixppCore::passIndex(const char* p, std::int64_t start)
{
    const std::int64_t size = le32(p + 4);
    if (size < 0)
        return false;
    // An index cut off by the end of the source ends the copy: its entries are no chunks.
    if (start + 8 + size > m_sourceLength) {
        m_copyEnded = true;
        return false;
    }
    m_inPos = start + 8 + size;
    if (enterNextPart() || m_ioFailed)
        return !m_ioFailed;
    // Otherwise the index closes the RIFF chunk, and what follows it is kept as it stands.
    m_copyEnded = true;
    if (m_inPos < m_fileLength)
        m_trailerFrom = m_inPos;
    return true;
}

bool CDivFixppCore::enterNextPart()
{
    const char* next;
    for (;;) {
        next = m_window->view(m_inPos, 24);
        if (!next) {
            m_ioFailed = true;
            return false;
        }
        // Padding behind the index still belongs to the RIFF chunk.
        const std::int64_t junk = le32(next + 4);
        if (!tagIs(next, "JUNK") || junk < 0 || m_inPos + 8 + junk + (junk & 1) > m_sourceLength)
            break;
        m_inPos += 8 + junk + (junk & 1);
    }
    // An OpenDML file goes on with a RIFF AVIX whose movi is appended to the one being built.
    if (!tagIs(next, "RIFF") || !tagIs(next + 8, "AVIX") || !tagIs(next + 12, "LIST") ||
        !tagIs(next + 20, "movi"))
        return false;
    const std::int64_t moviSize = le32(next + 16);
    m_inPos += 24;
    m_moviEnd = moviSize > 4 && m_inPos - 4 + moviSize <= m_sourceLength ? m_inPos - 4 + moviSize : -1;
    return true;
}

bool CDivFixppCore::passIndexRun(std::int64_t start)
{
    // The entries, 16 bytes each, up to the first that names no chunk.
    std::int64_t at = start;
    for (;;) {
        const char* e = m_window->view(at, 16);
        if (!e) {
            m_ioFailed = true;
            return false;
        }
        if (at + 16 > m_sourceLength || !isChunkId(e))
            break;
        at += 16;
        pump();
    }
    const bool insideMovi = m_moviEnd > at;
    m_inPos = at;
    if (enterNextPart() || (insideMovi && !m_ioFailed)) {
        // Only the index's tag and size lay between the last chunk kept and the entries: no frame
        // was lost there, and the streams wait for no key frame on its account.
        if (start - m_lastKeptEnd <= 8 + 1)
            std::copy(std::begin(m_awaitBeforeResync), std::end(m_awaitBeforeResync), m_awaitKeyFrame);
        return true;
    }
    if (m_ioFailed)
        return false;
    // Nothing the walk could take follows: the run ends it, as an index at the end of the file does.
    m_inPos = start + 8;
    ++m_indexLikeCount;
    return false;
}
