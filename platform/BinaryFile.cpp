/*
 * Wraps a read-only RandomAccessFile whose length is taken once at open. readAt zero-fills
 * whatever part of the caller's buffer the file did not supply, and adds the bytes it delivered to
 * one atomic counter shared by the whole process.
 */
#include "platform/BinaryFile.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<std::int64_t> bytesRead{0};
}

bool BinaryFile::open(const QString& path)
{
    close();
    if (!m_file.open(path, RandomAccessFile::ReadOnly))
        return false;
    m_size = m_file.length();
    if (m_size < 0) {
        close();
        return false;
    }
    return true;
}

void BinaryFile::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_size = -1;
}

std::int64_t BinaryFile::readAt(std::int64_t pos, void* data, std::int64_t size)
{
    if (size < 0)
        return -1;
    auto* out = static_cast<char*>(data);
    if (pos < 0) {
        std::memset(out, 0, size_t(size));
        return -1;
    }
    const std::int64_t got = m_file.readAt(pos, out, size);
    const std::int64_t kept = got < 0 ? 0 : got;
    std::memset(out + kept, 0, size_t(size - kept));
    // Only bytes actually read are counted; a failed read (-1) adds nothing.
    bytesRead += kept;
    return got;
}

std::int64_t BinaryFile::totalBytesRead()
{
    return bytesRead.load();
}
