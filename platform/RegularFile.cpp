/*
 * Opens without blocking, then checks the opened descriptor itself with fstat, so the type judged
 * is that of the object actually opened and not of a path that could change between a check and
 * the open; only then does QFile take the descriptor.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

bool openRegularFile(QFile& file, const QString& path, int* error)
{
    int cause = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0)
        cause = errno;
    else if (::fstat(fd, &st) != 0)
        cause = errno;
    else if (!S_ISREG(st.st_mode))
        cause = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (cause == 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file.setFileName(path);
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return true;
        cause = EIO;
    }
    // A descriptor QFile did not take is still ours to close; once QFile has it, AutoCloseHandle
    // closes it.
    if (fd >= 0 && !file.isOpen())
        ::close(fd);
    if (error)
        *error = cause;
    return false;
}

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
