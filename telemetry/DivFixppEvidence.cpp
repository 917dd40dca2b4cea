#include "telemetry/DivFixppCore.h"

#include "platform/LargePages.h"
#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"
#include "telemetry/SourceWindow.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace divfixpp;

namespace {

std::int64_t u32At(const char* p)
{
    return std::int64_t(qFromLittleEndian<quint32>(p));
}

// Orders chunks by their offset, those of one offset in the order the index lists them: two passes
// over 16 bits of it each, a fraction of what comparing costs on the million entries an index may
// hold. pump is called between runs of entries.
template <typename Chunk, typename Pump>
void sortByOffset(std::vector<Chunk>& chunks, const Pump& pump)
{
    const std::size_t n = chunks.size();
    const auto other = std::make_unique_for_overwrite<Chunk[]>(n);
    adviseLargePages(other.get(), n * sizeof(Chunk));
    std::vector<std::size_t> starts(65537);
    Chunk* from = chunks.data();
    Chunk* to = other.get();
    for (const int shift : {0, 16}) {
        std::fill(starts.begin(), starts.end(), 0);
        for (std::size_t i = 0; i < n; ++i)
            ++starts[((from[i].offset >> shift) & 0xFFFF) + 1];
        for (std::size_t d = 1; d < starts.size(); ++d)
            starts[d] += starts[d - 1];
        for (std::size_t i = 0; i < n; ++i) {
            if (i % (1 << 18) == 0)
                pump();
            to[starts[(from[i].offset >> shift) & 0xFFFF]++] = from[i];
        }
        std::swap(from, to);
    }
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

std::int64_t CDivFixppCore::findOldIndex(std::int64_t& bytes)
{
    const std::int64_t at = m_streams.oldIndexAt;
    if (at < 0)
        return -1;
    const auto plausibleAt = [&](const char* head, std::int64_t pos, std::int64_t limit) {
        const std::int64_t size = le32(head + 4);
        return tagIs(head, "idx1") && size > 0 && size % 16 == 0 && size <= kIndexSize &&
               pos + 8 + size <= limit;
    };
    char head[8 + 4 * 16];
    const std::int64_t got = m_pSource->readAt(at, head, sizeof head);
    if (got >= 8 && plausibleAt(head, at, m_at.fileLength)) {
        bytes = le32(head + 4);
        return at;
    }
    // The index in place is the file's own, also where its tag or its size was garbled: its entries
    // still name chunks, as far as they go. It wins over any tag found elsewhere.
    // They are the start of an index: the first names the first chunk of movi, and no entry stands
    // before it (where a stretch cut out of movi left the end it declares among the entries).
    bool entries = got == std::int64_t(sizeof head);
    for (int e = 0; e < 4; ++e)
        entries = entries && isChunkId(head + 8 + 16 * e);
    char before[4];
    char firstChunk[4];
    entries = entries && m_pSource->readAt(at - 8, before, 4) == 4 && !isChunkId(before) &&
              m_pSource->readAt(m_moviStart + 4, firstChunk, 4) == 4 &&
              std::memcmp(firstChunk, head + 8, 4) == 0;
    if (entries) {
        std::memcpy(head, "idx1", 4);
        if (plausibleAt(head, at, m_at.fileLength)) {
            bytes = le32(head + 4);
            return at;
        }
        const std::int64_t limit = std::min(m_at.fileLength - at - 8, std::int64_t(kIndexSize)) / 16 * 16;
        std::vector<char> run(size_t(std::min<std::int64_t>(limit, kBufferSize)));
        for (bytes = 0; bytes < limit;) {
            const std::int64_t n = std::min<std::int64_t>(std::int64_t(run.size()), limit - bytes);
            if (m_pSource->readAt(at + 8 + bytes, run.data(), n) != n)
                break;
            m_examined += n;
            std::int64_t e = 0;
            while (e + 16 <= n && isChunkId(run.data() + e))
                e += 16;
            bytes += e;
            if (e < n)
                break;
            pump();
        }
        if (bytes > 0)
            return at;
    }
    // A stretch inserted into movi, or cut out of it, leaves the index as far from the end movi
    // declares: the nearest idx1 around it whose size fits, before any telemetry blocks. What lies in
    // them or behind them (an older recording the camera wrote over) is no index of this file.
    const std::int64_t from = std::max<std::int64_t>(at - kBufferSize, m_moviStart);
    std::int64_t to = std::min(at + kBufferSize, m_at.fileLength);
    if (m_at.trailerFrom >= 0)
        to = std::min(to, m_at.trailerFrom);
    if (to - from < 8)
        return -1;
    std::vector<char> near(size_t(to - from));
    if (m_pSource->readAt(from, near.data(), std::int64_t(near.size())) != std::int64_t(near.size()))
        return -1;
    m_examined += std::int64_t(near.size());
    if (m_at.trailerFrom < 0) {
        const std::int64_t t =
            findTelemetry(near.data(), std::int64_t(near.size()), std::int64_t(near.size()), from);
        if (t >= 0)
            to = from + t;
    }
    std::int64_t best = -1;
    const std::int64_t searched = to - from;
    for (std::int64_t k = 0; k + 8 <= searched; ++k) {
        const char* hit = static_cast<const char*>(memmem(near.data() + k, size_t(searched - k), "idx1", 4));
        if (!hit || hit + 8 > near.data() + searched)
            break;
        k = hit - near.data();
        const std::int64_t pos = from + k;
        if (plausibleAt(hit, pos, to) && (best < 0 || std::abs(pos - at) < std::abs(best - at))) {
            best = pos;
            bytes = le32(hit + 4);
        }
    }
    // An index whose tag was garbled too: its first entry names the first chunk of movi, and no entry
    // stands before it.
    char first[4];
    if (best < 0 && m_pSource->readAt(m_moviStart + 4, first, 4) == 4 && isChunkId(first)) {
        const char* end = near.data() + searched;
        for (const char* hit = near.data() + 16; hit + 4 * 16 <= end; ++hit) {
            hit = static_cast<const char*>(memmem(hit, size_t(end - hit), first, 4));
            if (!hit || hit + 4 * 16 > end)
                break;
            const std::int64_t pos = from + (hit - 8 - near.data());
            char tag[8];
            std::memcpy(tag, "idx1", 4);
            std::memcpy(tag + 4, hit - 4, 4);
            bool run = !isChunkId(hit - 16);
            for (int e = 1; e < 4; ++e)
                run = run && isChunkId(hit + 16 * e);
            if (!run || (best >= 0 && std::abs(pos - at) >= std::abs(best - at)))
                continue;
            if (plausibleAt(tag, pos, to)) {
                best = pos;
                bytes = le32(tag + 4);
                continue;
            }
            // Its size garbled or zeroed with the tag: the entries count as far as they name chunks.
            std::int64_t entries = 4;
            while (hit + 16 * entries + 4 <= end && 16 * entries < kIndexSize &&
                   isChunkId(hit + 16 * entries))
                ++entries;
            best = pos;
            bytes = 16 * entries;
        }
    }
    return best;
}

void CDivFixppCore::readOldIndex()
{
    m_streams.oldIndexRead = true;
    std::int64_t bytes = 0;
    const std::int64_t at = findOldIndex(bytes);
    if (at < 0 || bytes <= 0)
        return;
    const std::int64_t entries = bytes / 16;
    // The entries are read a piece at a time as they are asked for, the window served between
    // pieces: an index may hold 20 MB, and only the list made of it is kept. Every byte of a piece is
    // read before it is used: no clearing first. An index that cannot be read whole is none.
    constexpr std::int64_t kPieceEntries = 4096;
    const std::int64_t pieceEntries = std::min(entries, kPieceEntries);
    const auto piece = std::make_unique_for_overwrite<char[]>(size_t(pieceEntries * 16));
    std::int64_t pieceFrom = 0;
    std::int64_t pieceTo = 0;
    bool readFailed = false;
    const auto entryAt = [&](std::int64_t e) -> const char* {
        if (e < pieceFrom || e >= pieceTo) {
            const std::int64_t n = std::min(pieceEntries, entries - e);
            pieceFrom = pieceTo = e;
            if (readFailed || m_pSource->readAt(at + 8 + e * 16, piece.get(), n * 16) != n * 16) {
                readFailed = true;
                return nullptr;
            }
            m_examined += n * 16;
            pieceTo = e + n;
            pump();
        }
        return piece.get() + (e - pieceFrom) * 16;
    };
    // Whether entry e's chunk lies at its offset from base: its id, and its size too where asked.
    const auto holds = [&](std::int64_t e, std::int64_t base, bool sized) {
        char id[8];
        const char* entry = entryAt(e);
        if (!entry || !isChunkId(entry))
            return false;
        const std::int64_t pos = base + u32At(entry + 8);
        return pos + 8 <= m_at.fileLength && m_pSource->readAt(pos, id, 8) == 8 &&
               std::memcmp(id, entry, 4) == 0 && (!sized || std::memcmp(id + 4, entry + 12, 4) == 0);
    };
    // Offsets count from the movi FourCC or from the start of the file: the first entries whose
    // chunk is still in place say which.
    std::int64_t base = -1;
    if (at == m_streams.oldIndexAt) {
        for (std::int64_t e = 0; e < std::min<std::int64_t>(entries, 64) && base < 0; ++e)
            for (const std::int64_t from : {m_moviStart, std::int64_t(0)})
                if (base < 0 && holds(e, from, false))
                    base = from;
    } else {
        // An index found elsewhere is this file's only where most of the entries it lists before the
        // damage hold, by id and size: its first ones, near the start of movi, and its last ones
        // before where the damage began.
        for (const std::int64_t from : {m_moviStart, std::int64_t(0)}) {
            std::int64_t before = 0;
            for (const char* entry;
                 before < entries && (entry = entryAt(before)) && from + u32At(entry + 8) < m_at.passedEnd;)
                ++before;
            int checked = 0, held = 0;
            for (std::int64_t e = 0; e < std::min<std::int64_t>(before, 32); ++e, ++checked)
                held += holds(e, from, true);
            for (std::int64_t e = std::max<std::int64_t>(32, before - 8); e < before; ++e, ++checked)
                held += holds(e, from, true);
            if (checked > 0 && held * 2 >= checked && held >= std::min(checked, 3)) {
                base = from;
                break;
            }
        }
    }
    if (base < 0 || readFailed)
        return;
    m_streams.oldBase = base;
    // Filled once, up to 15 MB: on large pages where the system has them, as each first touch of a
    // small page costs a fault of its own.
    auto& index = m_streams.oldIndex;
    index.reserve(size_t(entries));
    adviseLargePages(index.data(), index.capacity() * sizeof(OldChunk));
    // Whether a chunk is video, asked of the header list once per stream and kind ("wb", "dc", "db"),
    // not once per entry.
    bool videoId[kStreams][3];
    for (int stream = 0; stream < kStreams; ++stream)
        for (const int kind : {0, 1, 2}) {
            const char id[4] = {char('0' + stream / 10), char('0' + stream % 10), "wdd"[kind], "bcb"[kind]};
            videoId[stream][kind] = isVideo(id);
        }
    const auto video = [&](const char* id) {
        return videoId[streamOf(id)][id[2] == 'w' ? 0 : id[3] == 'c' ? 1 : 2];
    };
    std::int64_t videoChunks[kStreams] = {};
    for (std::int64_t e = 0; e < entries; ++e) {
        const char* entry = entryAt(e);
        if (!entry) {
            index = {};
            return;
        }
        if (!isChunkId(entry))
            continue;
        OldChunk chunk;
        chunk.offset = qFromLittleEndian<quint32>(entry + 8);
        chunk.bytes = qFromLittleEndian<quint32>(entry + 12);
        std::memcpy(chunk.id, entry, 4);
        index.push_back(chunk);
        videoChunks[streamOf(entry)] += video(entry);
    }
    const auto byPos = [](const OldChunk& a, const OldChunk& b) { return a.offset < b.offset; };
    if (!std::is_sorted(index.begin(), index.end(), byPos))
        sortByOffset(index, [this] { pump(); });
    constexpr std::size_t kCounted = StreamEvidence::kVideoCounted;
    std::vector<int> videoStreams;
    for (int stream = 0; stream < kStreams; ++stream)
        if (videoChunks[stream] > 0) {
            videoStreams.push_back(stream);
            m_streams.oldVideoBefore[stream].resize(index.size() / kCounted + 1);
        }
    std::uint32_t counted[kStreams] = {};
    for (std::size_t i = 0; i <= index.size(); ++i) {
        if (i % kCounted == 0)
            for (const int stream : videoStreams)
                m_streams.oldVideoBefore[stream][i / kCounted] = counted[stream];
        if (i < index.size() && video(index[i].id))
            ++counted[streamOf(index[i].id)];
    }
}

std::int64_t CDivFixppCore::oldVideoBefore(int stream, std::size_t i) const
{
    constexpr std::size_t kCounted = StreamEvidence::kVideoCounted;
    const auto& before = m_streams.oldVideoBefore[stream];
    if (before.empty())
        return 0;
    std::int64_t count = before[i / kCounted];
    for (std::size_t j = i / kCounted * kCounted; j < i; ++j) {
        const OldChunk& c = m_streams.oldIndex[j];
        count += streamOf(c.id) == stream && isVideo(c.id);
    }
    return count;
}

CDivFixppCore::OldIndex::const_iterator CDivFixppCore::oldChunkFrom(std::int64_t pos)
{
    if (!m_streams.oldIndexRead)
        readOldIndex();
    // The walk and the candidates of a resynchronisation ask in the order they lie: the answer is
    // looked for from the last one on, in steps that double, so that a header costs no search through
    // the whole index.
    const auto& index = m_streams.oldIndex;
    if (pos == m_streams.oldFromPos)
        return index.begin() + std::ptrdiff_t(m_streams.oldFrom);
    const auto before = [&](const OldChunk& c, std::int64_t at) { return posOf(c) < at; };
    std::size_t lo = 0;
    std::size_t hi = m_streams.oldFrom;
    if (pos >= m_streams.oldFromPos) {
        // Everything before the last answer lies before pos too.
        lo = hi;
        for (std::size_t step = 1; hi < index.size() && posOf(index[hi]) < pos; step *= 2) {
            lo = hi + 1;
            hi = std::min(index.size(), hi + step);
        }
    }
    const auto it =
        std::lower_bound(index.begin() + std::ptrdiff_t(lo), index.begin() + std::ptrdiff_t(hi), pos, before);
    m_streams.oldFrom = std::size_t(it - index.begin());
    m_streams.oldFromPos = pos;
    return it;
}

const CDivFixppCore::OldChunk* CDivFixppCore::oldChunkAt(std::int64_t pos)
{
    const auto it = oldChunkFrom(pos - m_streams.oldIndexShift);
    return it != m_streams.oldIndex.end() && posOf(*it) == pos - m_streams.oldIndexShift ? &*it : nullptr;
}

bool CDivFixppCore::inRegister(const OldChunk* chunk)
{
    // The old index's positions hold where its chunk still lies where the index says, shifted as far
    // as the last stretch moved what follows it: a stretch inserted or cut before them moves every
    // chunk behind it. Chunks zeroed where they lay tell nothing: the next ones are asked, a few.
    // The answer stands until the shift changes.
    constexpr int kZeroedAsked = 16;
    if (chunk == m_memo.lastAsked)
        return m_memo.lastHeld;
    m_memo.lastAsked = chunk;
    const auto known = m_memo.held.find(chunk);
    if (known != m_memo.held.end())
        return m_memo.lastHeld = known->second;
    const auto& index = m_streams.oldIndex;
    bool held = true;
    const OldChunk* c = chunk;
    for (int i = 0; i < kZeroedAsked && c != index.data() + index.size(); ++i, ++c) {
        char id[8];
        if (!header8At(posOf(*c) + m_streams.oldIndexShift, id)) {
            held = false;
            break;
        }
        if (std::memcmp(id, c->id, 4) == 0)
            break;
        if (std::any_of(id, id + 8, [](char b) { return b != 0; })) {
            held = false;
            break;
        }
    }
    m_memo.held.emplace(chunk, held);
    return m_memo.lastHeld = held;
}

bool CDivFixppCore::oldIndexRefutes(std::int64_t pos, const char* p, std::int64_t size)
{
    const std::int64_t at = pos - m_streams.oldIndexShift;
    const auto it = oldChunkFrom(at);
    const auto& index = m_streams.oldIndex;
    if (it != index.end() && posOf(*it) == at)
        return (it->size() != size || std::memcmp(it->id, p, 4) != 0) && inRegister(&*it);
    // A header inside the data of a chunk the index lists is some of that chunk's bytes.
    if (it == index.begin())
        return false;
    const OldChunk& around = *std::prev(it);
    return at < posOf(around) + 8 + around.size() && inRegister(&around);
}

bool CDivFixppCore::followersHold(const OldChunk* chunk, std::int64_t shift)
{
    // Entries of one sound stream of one size follow each other at one distance, and frames of
    // similar sizes match one another now and then: only a few entries of video streams that hold by
    // id and size pin the alignment down (or four of sound where no video follows). Zeroed chunks
    // tell nothing.
    constexpr int kAsked = 16;
    constexpr int kVideoHeld = 3;
    constexpr int kSoundHeld = 4;
    const auto& index = m_streams.oldIndex;
    const OldChunk* const last = index.data() + index.size();
    int video = 0;
    int sound = 0;
    int asked = 0;
    for (const OldChunk* next = chunk + 1; next != last && asked < kAsked; ++next, ++asked) {
        char head[8];
        if (!header8At(posOf(*next) + shift, head))
            return false;
        if (std::all_of(head, head + 8, [](char b) { return b == 0; }))
            continue;
        if (std::memcmp(head, next->id, 4) != 0 || le32(head + 4) != next->size())
            return false;
        if (isVideo(next->id) ? ++video == kVideoHeld : (++sound == kSoundHeld && video == 0))
            return true;
    }
    return true;
}

CDivFixppCore::OldMatch CDivFixppCore::matchOldChunk(std::int64_t pos, const char* p)
{
    // A cut inside the chunk passed last lands the next header before lostFrom; an inserted stretch
    // is passed by the entries' order, however long.
    constexpr std::int64_t kCutBack = 32;
    constexpr int kEntriesAsked = 64;
    constexpr int kTries = 4;
    const std::int64_t size = le32(p + 4);
    const auto same = [&](const OldChunk& c) { return c.size() == size && std::memcmp(c.id, p, 4) == 0; };
    if (const OldChunk* c = oldChunkAt(pos); c && same(*c))
        return {c, m_streams.oldIndexShift};
    // The entries listed from where the damage began, read once for every candidate behind it, and
    // ordered by size and id, so that a candidate looks only at those it may be.
    const auto bySizeAndId = [](const OldChunk* a, const OldChunk* b) {
        return a->bytes != b->bytes ? a->bytes < b->bytes : u32At(a->id) < u32At(b->id);
    };
    if (!m_memo.entriesListed) {
        m_memo.entriesListed = true;
        const auto& index = m_streams.oldIndex;
        auto it = oldChunkFrom(m_memo.lostFrom - m_streams.oldIndexShift - kCutBack);
        for (int i = 0; i < kEntriesAsked && it != index.end(); ++i, ++it)
            m_memo.entries.push_back(&*it);
        m_memo.bySizeAndId = m_memo.entries;
        std::stable_sort(m_memo.bySizeAndId.begin(), m_memo.bySizeAndId.end(), bySizeAndId);
    }
    // The first few it may be, in the order they are listed: looked for again only where the size or
    // the id differs from the last candidate's.
    const auto holdsKey = [&](const ResyncMemo::Tried& t) {
        return t.known && t.bytes == std::uint32_t(size) && std::memcmp(t.id, p, 4) == 0;
    };
    // The key asked last, the one before it, or in the place of the older of the two.
    int slot = m_memo.triedLast;
    if (!holdsKey(m_memo.tried[slot]))
        slot = 1 - slot;
    m_memo.triedLast = slot;
    ResyncMemo::Tried& tried = m_memo.tried[slot];
    if (!holdsKey(tried)) {
        tried.known = true;
        tried.bytes = std::uint32_t(size);
        std::memcpy(tried.id, p, 4);
        tried.count = 0;
        OldChunk header{};
        header.bytes = tried.bytes;
        std::memcpy(header.id, p, 4);
        const auto& listed = m_memo.bySizeAndId;
        const OldChunk* const last = m_streams.oldIndex.data() + m_streams.oldIndex.size();
        for (auto c = std::lower_bound(listed.begin(), listed.end(), &header, bySizeAndId);
             c != listed.end() && same(**c) && tried.count < kTries; ++c) {
            const OldChunk* next = *c + 1 != last ? *c + 1 : nullptr;
            tried.entries[tried.count++] = {*c, posOf(**c), next, next ? posOf(*next) : 0};
        }
    }
    for (int t = 0; t < tried.count; ++t) {
        const ResyncMemo::Try& entry = tried.entries[t];
        ++m_examined;
        const std::int64_t shift = pos - entry.at;
        // Most candidates fail at the entry behind: its header, where the window holds it, is compared
        // here first.
        if (const OldChunk* next = entry.next) {
            const char* head = m_window->held(entry.nextAt + shift, 8);
            if (head && u32At(head) + u32At(head + 4) != 0 &&
                (std::memcmp(head, next->id, 4) != 0 || le32(head + 4) != next->size()))
                continue;
        }
        if (followersHold(entry.chunk, shift))
            return {entry.chunk, shift};
    }
    return {};
}

bool CDivFixppCore::cutBefore(const OldChunk* listed, std::int64_t start, std::int64_t size, bool video)
{
    // Cuts of up to this many bytes are told, by up to this many entries listed behind the chunk.
    constexpr std::int64_t kReach = 64 << 10;
    constexpr int kBehind = 64;
    // The first bytes of the header listed right behind the chunk that tell, where they stand at its
    // end, that the cut began behind it: bytes of another chunk's data read as them only by chance.
    constexpr int kHeaderBytesLeft = 2;
    // Zeros where the next header belongs tell nothing: the chunk may be whole.
    char there[8];
    const std::int64_t end = paddedEnd(start, size);
    if (!header8At(end, there) || std::all_of(there, there + 8, [](char b) { return b == 0; }))
        return false;
    const std::int64_t shift = start - posOf(*listed);
    const auto& index = m_streams.oldIndex;
    const OldChunk* const last = index.data() + index.size();
    if (listed + 1 != last && posOf(listed[1]) == paddedEnd(posOf(*listed), listed->size())) {
        char header[8];
        std::memcpy(header, listed[1].id, 4);
        putLe32(header + 4, DWORD(listed[1].size()));
        int left = 0;
        while (left < 8 && there[left] == header[left])
            ++left;
        if (left >= kHeaderBytesLeft)
            return false;
    }
    const OldChunk* behind = listed + 1;
    const std::int64_t reach = posOf(*listed) + 8 + size + kReach;
    while (behind != last && behind - listed <= kBehind && posOf(*behind) <= reach)
        ++behind;
    if (behind == listed + 1)
        return false;
    // The headers of those entries, each in front of where the index puts it: one scan of the bytes.
    // A cut that began right behind a sound chunk moves them as one inside it does; only a header
    // inside the sound chunk's own span tells that its data lost bytes.
    const std::int64_t from = std::max(start + 8, posOf(listed[1]) + shift - kReach);
    const std::int64_t to =
        std::min(video ? posOf(behind[-1]) + shift + 8 : start + 8 + size + 24, m_at.sourceLength);
    if (to - from < 24)
        return false;
    std::vector<char> bytes(size_t(to - from));
    if (m_pSource->readAt(from, bytes.data(), to - from) != to - from)
        return false;
    m_examined += to - from;
    const auto moved = [&](std::int64_t at) {
        const char* h = bytes.data() + at;
        if (!isChunkId(h))
            return false;
        const std::int64_t y = from + at;
        if (!video && y >= start + 8 + size)
            return false;
        // Moved back by no more than a header's length, it may have lost only the first bytes of the
        // header behind the chunk: the chunk is whole.
        for (const OldChunk* next = listed + 1; next != behind; ++next)
            if (y + 8 < posOf(*next) + shift && next->size() == le32(h + 4) &&
                std::memcmp(next->id, h, 4) == 0 && followersHold(next, y - posOf(*next)))
                return true;
        return false;
    };
    return scanChunkIds(bytes.data(), to - from, moved) >= 0;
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

bool CDivFixppCore::onlySoundChunk(std::int64_t from, std::int64_t to)
{
    return from == m_memo.lostFrom && m_memo.soundChunkEnd >= 0 && to <= m_memo.soundChunkEnd &&
           to >= m_memo.soundChunkEnd - kCutReach - 1;
}

bool CDivFixppCore::lostVideo(std::int64_t from, std::int64_t to, const OldMatch& match, int stream)
{
    // A stretch no longer than a chunk header held no chunk with data, and one that is a sound chunk
    // which lost a few bytes at its end held no video.
    if (to - from <= 8)
        return false;
    if (!m_streams.oldIndexRead)
        readOldIndex();
    // Without an index that tells what the stretch held, every video stream may have lost a frame.
    if (m_streams.oldIndex.empty())
        return !onlySoundChunk(from, to);
    const std::int64_t first = from - m_streams.oldIndexShift;
    const std::int64_t end = match.chunk ? posOf(*match.chunk) : to - m_streams.oldIndexShift;
    if (end < first && match.chunk) {
        // The landing lies before where the damage began: bytes were cut out of the chunk the index
        // lists before it, which was passed as whole. Its stream lost that frame.
        const OldChunk* before = match.chunk == m_streams.oldIndex.data() ? nullptr : match.chunk - 1;
        return before && isVideo(before->id) && streamOf(before->id) == stream;
    }
    if (m_streams.oldVideoBefore[stream].empty() || end <= first)
        return false;
    // Its video chunks listed in [first, end): more of them before end than before first.
    const auto& index = m_streams.oldIndex;
    const auto liesBefore = [&](const OldChunk& c, std::int64_t at) { return posOf(c) < at; };
    const auto listedFrom = std::lower_bound(index.begin(), index.end(), first, liesBefore);
    const auto listedTo = std::lower_bound(listedFrom, index.end(), end, liesBefore);
    return oldVideoBefore(stream, size_t(listedTo - index.begin())) >
           oldVideoBefore(stream, size_t(listedFrom - index.begin()));
}

bool CDivFixppCore::lostVideoAround(std::int64_t from, std::int64_t to, const OldMatch& match, int stream)
{
    const std::int64_t a = m_memo.emptyFrom;
    const std::int64_t b = m_memo.emptyTo;
    // Where the old index aligns the landing, it tells what the whole stretch held.
    if (from != m_memo.lostFrom || a < from || b > to || a >= b || match.chunk)
        return lostVideo(from, to, match, stream);
    return lostVideo(from, a, {}, stream) || lostVideo(b, to, match, stream);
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
            !lostVideoAround(from, to, match, stream))
            continue;
        m_streams.awaitKeyFrame[stream] = true;
        // The first frame behind the stretch is asked for its number once: where the
        // resynchronisation asked it already, it did not follow.
        m_streams.askFrameNumber[stream] = frameNumbersTell(stream, length) && !m_memo.numberAsked[stream];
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
