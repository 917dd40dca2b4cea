#include "telemetry/SourceWindow.h"

#include "platform/RandomAccessFile.h"

#include <algorithm>
#include <cstring>

SourceWindow::SourceWindow(std::int64_t maxView, std::int64_t blockSize)
    : m_maxView(maxView),
      m_capacity(std::max(blockSize, maxView) + maxView),
      m_readAhead(m_capacity - m_maxView),
      m_data(new char[m_capacity])
{
}

void SourceWindow::setReadAhead(std::int64_t bytes)
{
    m_readAhead = std::clamp<std::int64_t>(bytes, 0, m_capacity - m_maxView);
}

SourceWindow::~SourceWindow() = default;

void SourceWindow::attach(RandomAccessFile* file, std::int64_t length)
{
    m_file = file;
    m_length = std::max<std::int64_t>(length, 0);
    m_start = 0;
    m_valid = 0;
    m_readFailed = false;
}

const char* SourceWindow::view(std::int64_t pos, std::int64_t size, std::int64_t* available)
{
    if (available)
        *available = 0;
    if (!m_file || pos < 0 || size < 0 || size > m_maxView || m_readFailed)
        return nullptr;
    std::int64_t inFile = std::clamp<std::int64_t>(m_length - pos, 0, size);
    const bool covered = pos >= m_start && pos + inFile <= m_start + m_valid;
    if (!covered && inFile > 0) {
        if (!fill(pos, inFile))
            return nullptr;
        inFile = std::clamp<std::int64_t>(m_length - pos, 0, size);
    }
    if (inFile == 0 && (pos < m_start || pos + size > m_start + m_capacity)) {
        m_start = pos;
        m_valid = 0;
    }
    char* p = m_data.get() + (pos - m_start);
    // Past the end of the file: zeros, also where an earlier, longer view left bytes.
    if (inFile < size)
        std::memset(p + inFile, 0, size_t(size - inFile));
    if (available)
        *available = inFile;
    return p;
}

bool SourceWindow::fill(std::int64_t pos, std::int64_t size)
{
    // Keep what is already read from pos on, then read one large block behind it.
    std::int64_t keep = 0;
    if (pos >= m_start && pos < m_start + m_valid) {
        keep = m_start + m_valid - pos;
        std::memmove(m_data.get(), m_data.get() + (pos - m_start), size_t(keep));
    }
    m_start = pos;
    m_valid = keep;
    const std::int64_t want = std::min(m_readAhead - keep, m_length - (pos + keep));
    const std::int64_t toRead = std::max(want, size - keep);
    if (toRead > 0) {
        const std::int64_t got = m_file->readAt(pos + keep, m_data.get() + keep, toRead);
        if (got < 0) {
            m_readFailed = true;
            return false;
        }
        m_valid += got;
    }
    // A file that shrank while being read ends where its data ends.
    if (m_valid < size)
        m_length = m_start + m_valid;
    return true;
}
