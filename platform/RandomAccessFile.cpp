#include "platform/RandomAccessFile.h"

#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

RandomAccessFile::~RandomAccessFile()
{
    close();
}

bool RandomAccessFile::open(const QString& path, OpenMode mode)
{
    return openAt(AT_FDCWD, path, mode, 0);
}

bool RandomAccessFile::openIn(int folder, const QString& name, OpenMode mode)
{
    // A step further down would be looked up on the way, links and all.
    if (name.contains(QLatin1Char('/'))) {
        close();
        m_errno = EINVAL;
        return false;
    }
    return openAt(folder, name, mode, O_NOFOLLOW);
}

bool RandomAccessFile::keepRegularFile()
{
    struct stat st {};
    const int statError = ::fstat(m_fd, &st) != 0 ? errno : 0;
    if (statError == 0 && S_ISREG(st.st_mode))
        return true;
    const int error = statError != 0 ? statError : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close();
    m_errno = error;
    return false;
}

bool RandomAccessFile::openDescriptor(int fd)
{
    close();
    m_fd = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    m_errno = m_fd < 0 ? (fd < 0 ? EBADF : errno) : 0;
    if (m_fd < 0)
        return false;
    if (!keepRegularFile())
        return false;
    return true;
}

bool RandomAccessFile::openAt(int folder, const QString& name, OpenMode mode, int flags)
{
    close();
    // Never waits in the open: a pipe or device named like a recording is refused below instead of
    // holding the caller (often the window's thread) until someone writes to it.
    flags |= O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case ReadOnly:
            flags |= O_RDONLY;
            break;
        case ReadWrite:
            flags |= O_RDWR;
            break;
        case CreateNew:
            flags |= O_RDWR | O_CREAT | O_EXCL;
            break;
    }
    const QByteArray encoded = QFile::encodeName(name);
    do {
        m_fd = ::openat(folder, encoded.constData(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    m_errno = m_fd < 0 ? errno : 0;
    if (m_fd < 0)
        return false;
    if (!keepRegularFile())
        return false;
    // Reads and writes of a regular file may wait for the disk as usual.
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool RandomAccessFile::close()
{
    if (m_fd < 0)
        return true;
    const int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0 && errno != EINTR) {
        m_errno = errno;
        return false;
    }
    return true;
}

std::int64_t RandomAccessFile::length() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool RandomAccessFile::isRegularFile() const
{
    struct stat st;
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool RandomAccessFile::isSameFile(const RandomAccessFile& other) const
{
    struct stat a, b;
    if (m_fd < 0 || other.m_fd < 0 || ::fstat(m_fd, &a) != 0 || ::fstat(other.m_fd, &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool RandomAccessFile::isNamedIn(int folder, const QString& name) const
{
    struct stat held, named;
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 &&
           ::fstatat(folder, QFile::encodeName(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

namespace {

// Repeats one transfer call until size bytes have moved, the source ends or a call fails (EINTR is
// retried); step(done) moves bytes from offset done on. Returns the bytes moved, or -1 when nothing
// moved before a failure, whose errno goes to *error.
template <class Step>
std::int64_t transferAll(std::int64_t size, int* error, Step step)
{
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

}  // namespace

std::int64_t RandomAccessFile::readAt(std::int64_t pos, void* data, std::int64_t size)
{
    if (m_fd < 0 || pos < 0 || size < 0)
        return -1;
    auto* out = static_cast<char*>(data);
    return transferAll(size, &m_errno, [&](std::int64_t done) {
        return ::pread(m_fd, out + done, size_t(size - done), off_t(pos + done));
    });
}

bool RandomAccessFile::writeAt(std::int64_t pos, const void* data, std::int64_t size)
{
    if (m_fd < 0 || pos < 0 || size < 0)
        return false;
    const auto* in = static_cast<const char*>(data);
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, in + done, size_t(size - done), off_t(pos + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
            return false;
        }
        if (n == 0) {
            m_errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

bool RandomAccessFile::truncate(std::int64_t size)
{
    if (m_fd < 0)
        return false;
    int rc;
    do {
        rc = ::ftruncate(m_fd, off_t(size));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        m_errno = errno;
    return rc == 0;
}

void RandomAccessFile::adviseSequential()
{
    if (m_fd >= 0)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}
