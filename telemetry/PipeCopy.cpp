#include "telemetry/PipeCopy.h"

#include "platform/RandomAccessFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace {

// A pipe of this size takes pieces four times as large as the copy through memory writes, and more
// would only be asked of the system in vain (its usual limit for a user's pipe).
constexpr int kPipeSize = 1 << 20;

}  // namespace

PipeCopy::~PipeCopy()
{
    close();
}

bool PipeCopy::open()
{
    if (m_read >= 0)
        return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    m_read = ends[0];
    m_write = ends[1];
    // The capacity the system grants, a power of two of at least a page; pieces end on its multiples.
    const int granted = ::fcntl(m_write, F_SETPIPE_SZ, kPipeSize);
    m_capacity = granted > 0 ? granted : std::max(::fcntl(m_write, F_GETPIPE_SZ), 4096);
    return true;
}

void PipeCopy::close()
{
    if (m_read >= 0) {
        ::close(m_read);
        ::close(m_write);
    }
    m_read = m_write = -1;
}

PipeCopy::Result PipeCopy::copy(RandomAccessFile& source, RandomAccessFile& target, std::int64_t from,
                                std::int64_t to, std::int64_t size)
{
    if (m_unsupported || !open())
        return Result::Unsupported;
    for (std::int64_t done = 0; done < size;) {
        const std::int64_t n = std::min(m_capacity - (to + done) % m_capacity, size - done);
        const std::int64_t copied = source.spliceTo(target, from + done, to + done, n, m_read, m_write);
        if (copied == n) {
            done += n;
            continue;
        }
        // A failed piece may leave bytes in the pipe: the next copy takes a new one.
        close();
        if (copied == -1 && done == 0 && source.lastError() == EINVAL) {
            m_unsupported = true;
            return Result::Unsupported;
        }
        return Result::Failed;
    }
    return Result::Copied;
}
