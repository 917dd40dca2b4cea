#include "telemetry/BlockCopy.h"

#include "platform/RandomAccessFile.h"

#include <algorithm>
#include <cstring>

BlockCopy::BlockCopy(std::int64_t maxView)
    : m_maxView(maxView),
      m_capacity(kBlock + maxView),
      m_data(std::make_unique_for_overwrite<char[]>(size_t(m_capacity)))
{
}

BlockCopy::~BlockCopy() = default;

void BlockCopy::start(RandomAccessFile* source, RandomAccessFile* target, std::int64_t length,
                      std::int64_t from, std::int64_t shift)
{
    m_source = source;
    m_target = target;
    m_length = std::max<std::int64_t>(length, 0);
    m_shift = shift;
    m_start = m_written = m_kept = from;
    m_valid = 0;
    m_failed = false;
}

bool BlockCopy::flush()
{
    if (m_failed)
        return false;
    // Only what was read is written: kept bytes past the length stay a gap of zeros.
    const std::int64_t end = std::min(m_kept, m_start + m_valid);
    for (std::int64_t at = m_written; at < end;) {
        const std::int64_t n = std::min(kWritePiece - (at - m_shift) % kWritePiece, end - at);
        if (!m_target->writeAt(at - m_shift, m_data.get() + (at - m_start), n)) {
            m_failed = true;
            return false;
        }
        at += n;
    }
    m_written = std::max(m_written, m_kept);
    return true;
}

bool BlockCopy::refill(std::int64_t pos)
{
    // What is kept goes out before the bytes it lies in are given up.
    if (!flush())
        return false;
    std::int64_t keep = 0;
    if (pos >= m_start && pos < m_start + m_valid) {
        keep = m_start + m_valid - pos;
        std::memmove(m_data.get(), m_data.get() + (pos - m_start), size_t(keep));
    }
    m_start = pos;
    m_valid = keep;
    const std::int64_t from = pos + keep;
    // Blocks end on the target's boundaries, so that a shifted copy fills the target as a plain one.
    const std::int64_t to = std::min(((from - m_shift) / kBlock + 1) * kBlock + m_shift, m_length);
    if (to > from) {
        const std::int64_t got = m_source->readAt(from, m_data.get() + keep, to - from);
        if (got < 0) {
            m_failed = true;
            return false;
        }
        m_valid += got;
        // A file that shrank while being read ends where its data ends.
        if (got < to - from)
            m_length = from + got;
    }
    return true;
}

const char* BlockCopy::view(std::int64_t pos, std::int64_t size, std::int64_t* available)
{
    if (available)
        *available = 0;
    if (m_failed || !m_source || pos < m_kept || size < 0 || size > m_maxView)
        return nullptr;
    // Refills until the view is held or reaches past the length; a block boundary just behind pos
    // takes a second read.
    while (pos + size > m_start + m_valid && m_start + m_valid < m_length) {
        if (!refill(pos))
            return nullptr;
    }
    if (pos + size > m_start + m_capacity) {
        // Only past the length: nothing to hold.
        if (!refill(pos))
            return nullptr;
    }
    const std::int64_t inFile = std::clamp<std::int64_t>(m_length - pos, 0, size);
    char* p = m_data.get() + (pos - m_start);
    if (inFile < size)
        std::memset(p + inFile, 0, size_t(size - inFile));
    if (available)
        *available = inFile;
    return p;
}

bool BlockCopy::keep(std::int64_t end)
{
    if (m_failed || !m_source || end < m_kept)
        return false;
    // A stretch longer than the buffer goes out block by block.
    while (end > m_start + m_valid && m_start + m_valid < m_length) {
        m_kept = m_start + m_valid;
        if (!refill(m_kept))
            return false;
    }
    m_kept = end;
    return true;
}

bool BlockCopy::keepZero()
{
    std::int64_t available = 0;
    char* p = const_cast<char*>(view(m_kept, 1, &available));
    if (!p)
        return false;
    if (available > 0)
        *p = 0;
    m_kept += 1;
    return true;
}
