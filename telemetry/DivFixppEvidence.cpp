#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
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

bool CDivFixppCore::isDeclared(const char* p) const
{
    const bool* declared = m_streams.declared;
    return declared[streamOf(p)] || !std::memchr(declared, true, sizeof m_streams.declared);
}

bool CDivFixppCore::isKeyFrameChunk(const char* p)
{
    return p[3] == 'b' || IsKeyFrame(p);
}

std::int64_t CDivFixppCore::findOldIndex()
{
    const std::int64_t at = m_streams.oldIndexAt;
    if (at < 0)
        return -1;
    const auto plausibleAt = [&](const char* head, std::int64_t pos) {
        const std::int64_t bytes = le32(head + 4);
        return tagIs(head, "idx1") && bytes > 0 && bytes % 16 == 0 && bytes <= kIndexSize &&
               pos + 8 + bytes <= m_at.fileLength;
    };
    char head[8 + 4 * 16];
    const std::int64_t got = m_pSource->readAt(at, head, sizeof head);
    if (got >= 8 && plausibleAt(head, at))
        return at;
    // Where only its tag was garbled, its entries still name chunks.
    std::memcpy(head, "idx1", 4);
    bool entries = got == std::int64_t(sizeof head);
    for (int e = 0; e < 4; ++e)
        entries = entries && isChunkId(head + 8 + 16 * e);
    const bool garbledHere = entries && plausibleAt(head, at);
    // A stretch inserted into movi, or cut out of it, leaves the index as far from the end movi
    // declares: the nearest idx1 around it whose size fits.
    const std::int64_t from = std::max<std::int64_t>(at - kBufferSize, 0);
    const std::int64_t to = std::min(at + kBufferSize, m_at.fileLength);
    std::vector<char> near(size_t(std::max<std::int64_t>(to - from, 0)));
    if (near.size() < 8 ||
        m_pSource->readAt(from, near.data(), std::int64_t(near.size())) != std::int64_t(near.size()))
        return garbledHere ? at : -1;
    m_examined += std::int64_t(near.size());
    std::int64_t best = -1;
    const char* last = near.data() + near.size() - 8;
    for (const char* hit = near.data(); hit <= last; ++hit) {
        hit = static_cast<const char*>(memmem(hit, size_t(last + 4 - hit), "idx1", 4));
        if (!hit)
            break;
        const std::int64_t pos = from + (hit - near.data());
        if (plausibleAt(hit, pos) && (best < 0 || std::abs(pos - at) < std::abs(best - at)))
            best = pos;
    }
    if (best < 0 && garbledHere)
        return at;
    // An index whose tag was garbled too: its first entry names the first chunk of movi, and no entry
    // stands before it.
    char first[4];
    if (best < 0 && m_pSource->readAt(m_moviStart + 4, first, 4) == 4 && isChunkId(first)) {
        const char* end = near.data() + near.size();
        for (const char* hit = near.data() + 16; hit + 4 * 16 <= end; ++hit) {
            hit = static_cast<const char*>(memmem(hit, size_t(end - hit), first, 4));
            if (!hit || hit + 4 * 16 > end)
                break;
            const std::int64_t pos = from + (hit - 8 - near.data());
            char head[8];
            std::memcpy(head, "idx1", 4);
            std::memcpy(head + 4, hit - 4, 4);
            bool entries = !isChunkId(hit - 16);
            for (int e = 1; e < 4; ++e)
                entries = entries && isChunkId(hit + 16 * e);
            if (entries && plausibleAt(head, pos) && (best < 0 || std::abs(pos - at) < std::abs(best - at)))
                best = pos;
        }
    }
    return best;
}

void CDivFixppCore::readOldIndex()
{
    m_streams.oldIndexRead = true;
    const std::int64_t at = findOldIndex();
    if (at < 0)
        return;
    char head[8];
    if (m_pSource->readAt(at, head, 8) != 8)
        return;
    const std::int64_t bytes = le32(head + 4);
    std::vector<char> raw(size_t(bytes), 0);
    // Read in pieces, the window served between them: an index may hold 20 MB.
    for (std::int64_t done = 0; done < bytes;) {
        const std::int64_t n = std::min<std::int64_t>(kBufferSize, bytes - done);
        if (m_pSource->readAt(at + 8 + done, raw.data() + done, n) != n)
            return;
        done += n;
        pump();
    }
    m_examined += bytes;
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
    const auto byPos = [](const OldChunk& a, const OldChunk& b) { return a.pos < b.pos; };
    if (!std::is_sorted(index.begin(), index.end(), byPos)) {
        int compared = 0;
        std::sort(index.begin(), index.end(), [&](const OldChunk& a, const OldChunk& b) {
            if (++compared % 65536 == 0)
                pump();
            return byPos(a, b);
        });
    }
    for (const OldChunk& c : index)
        if (c.video)
            m_streams.oldVideo[streamOf(c.id)].push_back(c.pos);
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
    const auto it = oldChunkFrom(pos - m_streams.oldIndexShift);
    return it != m_streams.oldIndex.end() && it->pos == pos - m_streams.oldIndexShift ? &*it : nullptr;
}

bool CDivFixppCore::inRegister(const OldChunk* chunk)
{
    // The old index's positions hold where its chunk still lies where the index says, shifted as far
    // as the last stretch moved what follows it: a stretch inserted or cut before them moves every
    // chunk behind it. Chunks zeroed where they lay tell nothing: the next ones are asked, a few.
    constexpr int kZeroedAsked = 16;
    const auto& index = m_streams.oldIndex;
    for (int i = 0; i < kZeroedAsked && chunk != index.data() + index.size(); ++i, ++chunk) {
        char id[8];
        if (m_pSource->readAt(chunk->pos + m_streams.oldIndexShift, id, 8) != 8)
            return false;
        m_examined += 8;
        if (std::memcmp(id, chunk->id, 4) == 0)
            return true;
        if (std::any_of(id, id + 8, [](char c) { return c != 0; }))
            return false;
    }
    return true;
}

bool CDivFixppCore::oldIndexRefutes(std::int64_t pos, const char* p, std::int64_t size)
{
    const std::int64_t at = pos - m_streams.oldIndexShift;
    const auto it = oldChunkFrom(at);
    const auto& index = m_streams.oldIndex;
    if (it != index.end() && it->pos == at)
        return (it->size != size || std::memcmp(it->id, p, 4) != 0) && inRegister(&*it);
    // A header inside the data of a chunk the index lists is some of that chunk's bytes.
    if (it == index.begin())
        return false;
    const OldChunk& around = *std::prev(it);
    return at < around.pos + 8 + around.size && inRegister(&around);
}

CDivFixppCore::OldMatch CDivFixppCore::matchOldChunk(std::int64_t lostFrom, std::int64_t pos, const char* p)
{
    // A cut inside the chunk passed last lands the next header before lostFrom; an inserted stretch
    // is passed by the entries' order, however long.
    constexpr std::int64_t kCutBack = 32;
    constexpr int kEntriesAsked = 64;
    constexpr int kTries = 4;
    const std::int64_t size = le32(p + 4);
    const auto same = [&](const OldChunk& c) { return c.size == size && std::memcmp(c.id, p, 4) == 0; };
    if (const OldChunk* c = oldChunkAt(pos); c && same(*c))
        return {c, m_streams.oldIndexShift};
    const auto& index = m_streams.oldIndex;
    auto it = oldChunkFrom(lostFrom - m_streams.oldIndexShift - kCutBack);
    int tries = 0;
    for (int i = 0; i < kEntriesAsked && tries < kTries && it != index.end(); ++i, ++it) {
        ++m_examined;
        if (!same(*it))
            continue;
        ++tries;
        // The entry behind it lies where the same shift puts it (or was zeroed, or there is none).
        const std::int64_t shift = pos - it->pos;
        const auto next = std::next(it);
        char id[8];
        if (next == index.end())
            return {&*it, shift};
        if (m_pSource->readAt(next->pos + shift, id, 8) != 8)
            continue;
        m_examined += 8;
        if (std::memcmp(id, next->id, 4) == 0 || std::all_of(id, id + 8, [](char c) { return c == 0; }))
            return {&*it, shift};
    }
    return {};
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

bool CDivFixppCore::lostVideo(std::int64_t from, std::int64_t to, const OldMatch& match, int stream)
{
    // A stretch no longer than a chunk header held no chunk with data.
    if (to - from <= 8)
        return false;
    oldChunkFrom(0);
    // Without an index that tells what the stretch held, every video stream may have lost a frame.
    if (m_streams.oldIndex.empty())
        return true;
    const std::int64_t first = from - m_streams.oldIndexShift;
    const std::int64_t end = match.chunk ? match.chunk->pos : to - m_streams.oldIndexShift;
    const auto& video = m_streams.oldVideo[stream];
    const auto it = std::lower_bound(video.begin(), video.end(), first);
    return it != video.end() && *it < end;
}

bool CDivFixppCore::frameNumbersTell(int stream, std::int64_t length) const
{
    // The smallest chunk a reference frame takes: its header, a start code, the NAL header and a
    // slice header of a frame of skipped blocks. Where the stream's frames met were larger, lost ones
    // are taken to be no smaller than half the smallest of them.
    constexpr std::int64_t kSmallestFrame = 12;
    const int bits = m_streams.frameNumBits[stream];
    if (!(codecIs(m_codec, "H264") || codecIs(m_codec, "AVC1")) || bits == 0 || !m_streams.lastFrame[stream])
        return false;
    const std::int64_t frame = std::max(kSmallestFrame, 8 + m_streams.smallestFrame[stream] / 2);
    return m_streams.oldIndex.empty() && length < (std::int64_t(1) << bits) * frame;
}

void CDivFixppCore::markLostVideo(std::int64_t from, std::int64_t to, const OldMatch& match)
{
    const std::int64_t length = to - from > 8 && heldOneChunk(from, to) ? 0 : to - from;
    for (int stream = 0; stream < kStreams; ++stream) {
        if (m_streams.awaitKeyFrame[stream] || (m_streams.declared[stream] && !m_streams.video[stream]) ||
            !lostVideo(from, to, match, stream))
            continue;
        m_streams.awaitKeyFrame[stream] = true;
        m_streams.askFrameNumber[stream] = frameNumbersTell(stream, length);
    }
}

bool CDivFixppCore::undecodable(const char* p)
{
    if (!isChunkId(p) || !isVideo(p) || !m_streams.awaitKeyFrame[streamOf(p)])
        return false;
    const int stream = streamOf(p);
    const bool asked = std::exchange(m_streams.askFrameNumber[stream], false);
    if (!isKeyFrameChunk(p) &&
        !(asked && framesFollow(p, std::clamp<std::int64_t>(le32(p + 4), 0, kHeaderView - 8))))
        return true;
    m_streams.awaitKeyFrame[stream] = false;
    return false;
}

void CDivFixppCore::noteFrameNumber(const char* p, std::int64_t bytes)
{
    if (!(codecIs(m_codec, "H264") || codecIs(m_codec, "AVC1")) || p[3] != 'c' || !isVideo(p))
        return;
    const int stream = streamOf(p);
    const std::int64_t size = le32(p + 4);
    std::int64_t& smallest = m_streams.smallestFrame[stream];
    smallest = smallest == 0 ? size : std::min(smallest, size);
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
