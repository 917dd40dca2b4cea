#include "telemetry/SourceWindow.h"

#include "platform/RandomAccessFile.h"

#include <algorithm>
#include <cstring>

SourceWindow::SourceWindow(std::int64_t maxView)
    : m_maxView(maxView),
      m_capacity(maxView + 2 * kAlign),
      m_data(std::make_unique_for_overwrite<char[]>(size_t(m_capacity)))
{
}

SourceWindow::~SourceWindow() = default;

void SourceWindow::setReadAhead(std::int64_t bytes)
{
    m_readAhead = std::clamp<std::int64_t>(bytes, 0, m_maxView);
}

void SourceWindow::attach(RandomAccessFile* file, std::int64_t length)
{
    m_file = file;
    m_length = std::max<std::int64_t>(length, 0);
    m_start = 0;
    m_valid = 0;
    m_readAhead = kPage;
    m_readFailed = false;
}

const char* SourceWindow::view(std::int64_t pos, std::int64_t size, std::int64_t* available)
{
    if (available)
        *available = 0;
    if (!m_file || pos < 0 || size < 0 || size > m_maxView || m_readFailed)
        return nullptr;
    std::int64_t inFile = std::clamp<std::int64_t>(m_length - pos, 0, size);
    const bool fits = pos >= m_start && pos + size <= m_start + m_capacity;
    if (inFile > 0 && !(fits && pos + inFile <= m_start + m_valid)) {
        if (!fill(pos, inFile))
            return nullptr;
        inFile = std::clamp<std::int64_t>(m_length - pos, 0, size);
    } else if (inFile == 0 && !fits) {
        // Only past the end of the file: a view of zeros.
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
    // Aligned blocks from the one holding pos; what is already held from there on is kept.
    const std::int64_t from = pos & ~(kAlign - 1);
    const std::int64_t to =
        std::min((pos + std::max(size, m_readAhead) + kAlign - 1) & ~(kAlign - 1), m_length);
    std::int64_t keep = 0;
    if (from >= m_start && from < m_start + m_valid) {
        keep = std::min(m_start + m_valid, to) - from;
        // A view grown from where it began keeps its bytes where they are.
        if (from != m_start)
            std::memmove(m_data.get(), m_data.get() + (from - m_start), size_t(keep));
    }
    m_start = from;
    m_valid = keep;
    if (to > from + keep) {
        const std::int64_t got = m_file->readAt(from + keep, m_data.get() + keep, to - from - keep);
        if (got < 0) {
            m_readFailed = true;
            return false;
        }
        m_valid += got;
    }
    // A file that shrank while being read ends where its data ends.
    if (m_start + m_valid < pos + size)
        m_length = m_start + m_valid;
    return true;
}
