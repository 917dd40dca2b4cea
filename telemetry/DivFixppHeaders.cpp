/*
 * Finds the header list at the start of an AVI file and writes into its avih, strh and dmlh fields
 * the frame and stream lengths counted during the repair. UpdateHeaders reads the first LIST into
 * the shared buffer and hands it to ParseHeaderList. ParseHeaderList walks the list's elements
 * through the parse and skip helpers and recurses into nested LISTs, while the helpers record the
 * file offsets of the fields and copy the avih and strh data into members. A size that runs
 * backwards or out of its list sets m_end.headerWalkFailed, which stops every level and makes
 * UpdateHeaders write nothing.
 */
#include "telemetry/DivFixppCore.h"

#include "platform/RandomAccessFile.h"
#include "telemetry/DivFixppRiff.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

using namespace divfixpp;

namespace {

// Lists nested deeper than this are not entered: their content is left unparsed, but the walk does
// not fail.
constexpr int kMaxListDepth = 32;

std::int64_t even(std::int64_t v)
{
    // Rounds up to the next even offset, which is the pad rule after an odd-sized element: 121
    // becomes 122, and 122 stays 122.
    return (v + 1) & ~std::int64_t(1);
}

}  // namespace

// One level of the header list: tags are only looked at inside it.
struct CDivFixppCore::HeaderLevel {
    // Points at the list's type tag. position is the file offset of list[0], so an offset inside
    // the level plus position gives the file offset that later gets patched.
    const char* list;
    std::int64_t length;
    std::int64_t position;

    // True only when the tag lies wholly inside the list at off, so no element test reads past the
    // list's end.
    bool at(std::int64_t off, const char* tag) const
    {
        return off >= 0 && off + 4 <= length && tagIs(list + off, tag);
    }
};

BOOL CDivFixppCore::UpdateHeaders()
{
    char* buf = buffer();
    // Cleared first so that bytes a read leaves unfilled are zero rather than leftovers from
    // earlier use.
    std::memset(buf, 0, 12);
    if (m_pTarget->readAt(16, buf, 4) < 0)
        return FALSE;
    // Offset 16 holds the size of the first LIST; its data, starting with the list type at offset
    // 20, is what gets parsed.
    const std::int64_t listSize = le32(buf);
    // le32 reads the size as signed, so a size of 2^31 or more is refused, as is one larger than
    // kBufferSize.
    if (listSize < 0 || listSize > kBufferSize)
        return FALSE;
    std::memset(buf, 0, size_t(listSize));
    if (m_pTarget->readAt(20, buf, listSize) < 0)
        return FALSE;
    ParseHeaderList(buf, listSize, 20);
    if (m_end.headerWalkFailed)
        return FALSE;

    // Only a header followed by the movi list (JUNK between) is trusted enough to be corrected.
    for (std::int64_t pos = 20 + listSize;;) {
        std::memset(buf, 0, 12);
        if (m_pTarget->readAt(pos, buf, 12) < 0)
            return FALSE;
        if (tagIs(buf, "LIST"))
            break;
        const std::int64_t junk = le32(buf + 4);
        // Past the end of the file the zeroed buffer matches neither tag, so the loop ends there
        // with failure. JUNK is skipped without a pad byte.
        if (!tagIs(buf, "JUNK") || junk < 0)
            return FALSE;
        pos += 8 + junk;
    }

    const auto streamLength = [this](int slot) -> DWORD {
        const BYTE* strh = m_strh[slot];
        // Offset 44 of the strh data is the sample size. An audio stream that has one gets its
        // length in samples (88200 bytes at 4 bytes a sample gives 22050); other streams get their
        // chunk count.
        const DWORD sampleSize = qFromLittleEndian<quint32>(strh + 44);
        if (std::memcmp(strh, "auds", 4) == 0 && sampleSize != 0)
            return DWORD(m_chunkBytes[slot] / sampleSize);
        return m_chunkCount[slot];
    };
    // Offset 16 of avih receives the chunk count of slot 0, and offset 32 of each stored strh
    // receives that stream's length.
    if (m_avihPos >= 0 && !writePatch(m_avihPos + 16, m_chunkCount[0]))
        return FALSE;
    for (int slot = 0; slot < m_strhCount; ++slot)
        if (!writePatch(m_strhPos[slot] + 32, streamLength(slot)))
            return FALSE;
    // The first dword of dmlh gets the same count, but only when its field is at least 4 bytes
    // long.
    if (m_dmlhPos >= 0 && m_dmlhSize >= 4 && !writePatch(m_dmlhPos, m_chunkCount[0]))
        return FALSE;
    return TRUE;
}

void CDivFixppCore::ParseHeaderList(const char* list, std::int64_t length, std::int64_t position, int depth)
{
    if (depth > kMaxListDepth || m_end.headerWalkFailed)
        return;
    const HeaderLevel level{list, length, position};

    std::int64_t b = 0;
    if (level.at(0, "hdrl")) {
        // Only the low byte of avih's size is compared with 56. b = 68 then skips the list type,
        // the avih header and its 56 bytes.
        if (!level.at(4, "avih") || length < 68 || BYTE(list[8]) != 56)
            return;
        std::memcpy(m_avih, list + 12, 56);
        m_avihPos = position + 12;
        b = 68;
    }
    // Each pass tries the known elements in a fixed order; a single byte left over at the end is
    // treated as padding.
    while (length - b > 1 && !m_end.headerWalkFailed) {
        const std::int64_t from = b;
        // Each helper returns true when its tag is absent, so one pass can advance through several
        // elements; a false return stops this level.
        if (!parseSubList(level, b, depth) || !parseStreamList(level, b) || !parseOdml(level, b))
            return;
        for (const char* tag : {"vedt", "segm"})
            if (!skipHeaderElement(level, b, tag, 4))
                return;
        if (level.at(b, "rec "))
            b += 4;
        // Here the size is read 8 bytes after the tag rather than 4.
        if (!skipHeaderElement(level, b, "INFO", 8))
            return;
        for (const char* tag : {"INFO", "JUNK"})
            if (!skipHeaderElement(level, b, tag, 4))
                return;
        // An element the walk does not know stops it rather than keeping it in place.
        if (b == from)
            return;
    }
}

std::int64_t CDivFixppCore::headerSizeAt(const HeaderLevel& level, std::int64_t off)
{
    // A size that would take the walk backwards or out of the list ends the whole header fix.
    const std::int64_t size = off + 4 <= level.length ? le32(level.list + off) : -1;
    // A size field that would end past the list is also reported as -1.
    if (size < 0)
        m_end.headerWalkFailed = true;
    return size;
}

bool CDivFixppCore::skipHeaderElement(const HeaderLevel& level, std::int64_t& b, const char* tag,
                                      std::int64_t sizeOffset)
{
    if (!level.at(b, tag))
        return true;
    const std::int64_t size = headerSizeAt(level, b + sizeOffset);
    if (size < 0)
        return false;
    // Example: a JUNK tag at 100 with size 13 moves b to even(121) = 122.
    b = even(b + sizeOffset + 4 + size);
    return true;
}

bool CDivFixppCore::parseSubList(const HeaderLevel& level, std::int64_t& b, int depth)
{
    if (!level.at(b, "LIST"))
        return true;
    const std::int64_t size = headerSizeAt(level, b + 4);
    // A nested list must fit within this one; a size running past it fails the whole walk, not
    // just this level.
    if (size < 0 || b + 8 + size > level.length) {
        m_end.headerWalkFailed = true;
        return false;
    }
    ParseHeaderList(level.list + b + 8, size, level.position + b + 8, depth + 1);
    b = even(b + 8 + size);
    return true;
}

bool CDivFixppCore::parseStreamList(const HeaderLevel& level, std::int64_t& b)
{
    if (!level.at(b, "strl"))
        return true;
    // At most two strh records are kept. A third one, or an strh whose low size byte is not 56,
    // stops this level without failing the walk.
    if (!level.at(b + 4, "strh") || b + 68 > level.length || BYTE(level.list[b + 8]) != 56 ||
        m_strhCount >= 2)
        return false;
    std::memcpy(m_strh[m_strhCount], level.list + b + 12, 56);
    m_strhPos[m_strhCount] = level.position + b + 12;
    ++m_strhCount;
    b += 68;
    for (const char* tag : {"strf", "JUNK"})
        if (!skipHeaderElement(level, b, tag, 4))
            return false;
    // After strf and JUNK, the strl list must end with at most one pad byte left; otherwise this
    // level stops.
    return level.length - b <= 1;
}

bool CDivFixppCore::parseOdml(const HeaderLevel& level, std::int64_t& b)
{
    if (!level.at(b, "odml"))
        return true;
    // An odml list without dmlh right after its type is entered past the type only.
    if (!level.at(b + 4, "dmlh")) {
        b += 4;
        return true;
    }
    const std::int64_t size = headerSizeAt(level, b + 8);
    if (size < 0 || b + 12 + size > level.length) {
        m_end.headerWalkFailed = true;
        return false;
    }
    m_dmlhSize = size;
    m_dmlhPos = level.position + b + 12;
    // No pad byte is added after the dmlh data.
    b += 12 + size;
    return true;
}
