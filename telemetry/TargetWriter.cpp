/*
 * Buffers forward-moving writes in one block of blockSize bytes and hands each full block to the
 * file at m_start. write appends to the block and zeroes any gap, flush writes the block out, and
 * skipTo moves the end past bytes written elsewhere. Once any step fails, m_failed stays set until
 * attach.
 */
#include "telemetry/TargetWriter.h"

#include "platform/RandomAccessFile.h"

#include <cstring>

TargetWriter::TargetWriter(std::int64_t blockSize) : m_capacity(blockSize), m_data(new char[blockSize]) {}

TargetWriter::~TargetWriter() = default;

void TargetWriter::attach(RandomAccessFile* file)
{
    m_file = file;
    m_start = 0;
    m_used = 0;
    m_end = 0;
    m_failed = false;
}

bool TargetWriter::write(std::int64_t pos, const void* data, std::int64_t size)
{
    if (m_failed || !m_file || pos < m_end || size < 0) {
        m_failed = true;
        return false;
    }
    const std::int64_t gap = pos - m_end;
    // When the gap plus the new bytes no longer fit behind what is held, the held bytes go out
    // first and the block restarts at pos.
    if (m_used + gap + size > m_capacity) {
        if (!flush())
            return false;
        m_start = pos;
    }
    if (gap + size > m_capacity) {
        // Too large to hold back: goes out in one piece.
        if (!m_file->writeAt(pos, data, size)) {
            m_failed = true;
            return false;
        }
        m_end = pos + size;
        m_start = m_end;
        return true;
    }
    // An empty block starts at pos itself, so a leading gap is never written by this writer. A gap
    // inside the block is zeroed so it reads as zero once flushed.
    if (m_used == 0)
        m_start = pos;
    else if (gap > 0)
        std::memset(m_data.get() + m_used, 0, size_t(gap));
    std::memcpy(m_data.get() + (pos - m_start), data, size_t(size));
    m_used = pos - m_start + size;
    m_end = pos + size;
    return true;
}

bool TargetWriter::flush()
{
    if (m_failed)
        return false;
    if (m_used > 0 && m_file && !m_file->writeAt(m_start, m_data.get(), m_used)) {
        m_failed = true;
        return false;
    }
    // The next block starts where this one ended.
    m_start += m_used;
    m_used = 0;
    return true;
}

bool TargetWriter::skipTo(std::int64_t pos)
{
    if (!flush())
        return false;
    if (pos > m_end)
        m_end = pos;
    m_start = m_end;
    return true;
}
