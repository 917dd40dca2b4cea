#pragma once
// Hands a fuzzer's bytes to readers that take a path: an anonymous memory file seen through
// /proc/self/fd (no disk traffic), or, for readers that look for a name inside a folder, a private
// folder under /dev/shm that lives as long as the process.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QString>

#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

class MemoryFile {
public:
    MemoryFile() : m_fd(memfd_create("fuzz-input", 0))
    {
        if (m_fd < 0)
            std::abort();
    }
    ~MemoryFile() { close(m_fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the file's content; the returned path opens it afresh, from offset 0.
    QString put(const uint8_t* data, size_t size)
    {
        if (ftruncate(m_fd, 0) != 0 || (size > 0 && pwrite(m_fd, data, size, 0) != ssize_t(size)))
            std::abort();
        return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }

private:
    int m_fd;
};

class Folder {
public:
    Folder()
    {
        char pattern[] = "/dev/shm/kcv-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            std::abort();
        m_path = QString::fromLocal8Bit(made) + '/';
    }
    ~Folder() { QDir(m_path).removeRecursively(); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder, ending in "/".
    const QString& path() const { return m_path; }
    // Writes relative (sub-folders made as needed) with the bytes; returns its full path.
    QString put(const QString& relative, const uint8_t* data, size_t size) const
    {
        const QString full = m_path + relative;
        QDir().mkpath(full.left(full.lastIndexOf('/')));
        const std::string name = full.toStdString();
        FILE* f = std::fopen(name.c_str(), "wb");
        if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size))
            std::abort();
        std::fclose(f);
        return full;
    }

private:
    QString m_path;
};

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace fuzz
