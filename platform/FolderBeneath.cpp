#include "platform/FolderBeneath.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// folder below root, without a leading '/' ("." for root itself); empty when it does not lie there.
QString relativeTo(const QString& folder, const QString& root)
{
    const QString from = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString to = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (to == from)
        return QStringLiteral(".");
    const QString base = from.endsWith(QLatin1Char('/')) ? from : from + QLatin1Char('/');
    return to.startsWith(base) ? to.mid(base.size()) : QString();
}

// Without openat2 (kernels before 5.6) the path is walked a folder at a time and no link is followed.
int walkBeneath(int rootFd, const QString& relative)
{
    int at = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (at < 0 || part == QLatin1String("."))
            continue;
        const int next =
            ::openat(at, encoded(part).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(at);
        if (next < 0) {
            errno = error == ENOTDIR ? ELOOP : error;
            return -1;
        }
        at = next;
    }
    if (at < 0)
        return -1;
    const int fd = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    ::close(at);
    errno = error;
    return fd;
}

int openRelative(int rootFd, const QString& relative)
{
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const QByteArray path = encoded(relative);
    const long fd = ::syscall(SYS_openat2, rootFd, path.constData(), &how, sizeof how);
    if (fd >= 0)
        return int(fd);
    if (errno == ENOSYS)
        return walkBeneath(rootFd, relative);
    // A link leading away is refused as the system refuses a link it will not follow.
    if (errno == EXDEV)
        errno = ELOOP;
    return -1;
}

}  // namespace

int openFolderBeneath(const QString& folder, const QString& root)
{
    if (root.isEmpty())
        return ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString relative = relativeTo(folder, root);
    if (relative.isEmpty()) {
        // Named by another way to the same place (a link above the card, say): where it really is.
        const QString real = QFileInfo(folder).canonicalFilePath();
        relative = real.isEmpty() ? QString() : relativeTo(real, QFileInfo(root).canonicalFilePath());
        if (relative.isEmpty()) {
            errno = real.isEmpty() ? ENOENT : ELOOP;
            return -1;
        }
    }
    const int rootFd = ::open(encoded(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return -1;
    int fd = openRelative(rootFd, relative);
    if (fd < 0 && errno == ELOOP) {
        // A link naming a place on the card by its whole path: the place it names, again beneath the
        // root, so that a link swapped in meanwhile still leads nowhere else.
        const QString real = QFileInfo(folder).canonicalFilePath();
        const QString inside =
            real.isEmpty() ? QString() : relativeTo(real, QFileInfo(root).canonicalFilePath());
        if (!inside.isEmpty())
            fd = openRelative(rootFd, inside);
        if (fd < 0)
            errno = ELOOP;
    }
    const int error = errno;
    ::close(rootFd);
    errno = error;
    return fd;
}

int openFileBeneath(const QString& path, const QString& root, int flags, mode_t mode)
{
    const QFileInfo info(path);
    const int folder = openFolderBeneath(info.absolutePath(), root);
    if (folder < 0)
        return -1;
    const int fd =
        ::openat(folder, encoded(info.fileName()).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    const int error = errno;
    ::close(folder);
    errno = error;
    return fd;
}

int removeFileBeneath(const QString& path, const QString& root)
{
    const QFileInfo info(path);
    const int folder = openFolderBeneath(info.absolutePath(), root);
    if (folder < 0)
        return errno;
    const int error = ::unlinkat(folder, encoded(info.fileName()).constData(), 0) == 0 ? 0 : errno;
    ::close(folder);
    return error;
}
