#include "platform/AtomicFile.h"

#include "platform/AtomicFileFaultHook_p.h"
#include "platform/AtomicFileSteps_p.h"
#include "platform/AtomicFileTemporaries_p.h"
#include "platform/FolderBeneath.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

using namespace atomicfile;
using AtomicFileFaults::injected;
using AtomicFileFaults::Step;

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return atomicfile::renameNoReplace(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
}

// The folder's entries reach the disk too (best effort: not every file system can sync a folder).
void syncFolderOf(const QString& path)
{
    const int fd =
        ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

namespace atomicfile {

AtomicFileResult failure(const QString& path, int error, const QString& why)
{
    AtomicFileResult result;
    result.error = error;
    result.path = path;
    result.reason = QStringLiteral("%1: %2").arg(path, why.isEmpty() ? errorText(error) : why);
    return result;
}

AtomicFileResult success()
{
    AtomicFileResult result;
    result.ok = true;
    return result;
}

int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

int writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        if (const int error = injected(Step::Write))
            return error;
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

int copyPieces(int in, std::int64_t total, const AtomicCopyProgress& progress, const PutPiece& put,
               bool* readFailed)
{
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    std::int64_t done = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (readFailed)
                *readFailed = true;
            return errno;
        }
        if (n == 0)
            return 0;
        if (const int error = put(buffer.constData(), n))
            return error;
        done += n;
        if (progress && !progress(done, total))
            return ECANCELED;
    }
}

int flushFile(int fd)
{
    int error = injected(Step::Flush);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    return error;
}

int flushAndClose(int fd)
{
    if (fd < 0)
        return errno;
    int error = flushFile(fd);
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

}  // namespace atomicfile

// A link at the target is replaced itself, never written through: a folder copied from another
// system may hold links to anywhere, and a save must change nothing outside the folder it was made in.
AtomicFile::AtomicFile(const QString& target, const QString& within) : m_target(target), m_within(within) {}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(int error)
{
    m_error = error ? error : EIO;
    m_failed = true;
    discard();
    return false;
}

bool AtomicFile::open()
{
    discard();
    m_failed = false;
    m_flushed = false;
    m_stamp = false;
    m_error = 0;
    const QFileInfo info(m_target);
    if (const int error = injected(Step::Create))
        return fail(error);
    // The folder is found once, beneath the card when there is one; everything after is done in it.
    m_folderFd = openFolderBeneath(info.absolutePath(), m_within);
    if (m_folderFd < 0)
        return fail(errno);
    m_name = encoded(info.fileName());
    QByteArray name;
    m_fd = createTemporaryIn(m_folderFd, info.absolutePath(), info.fileName(), &name);
    if (m_fd < 0)
        return fail(errno);
    m_temporaryName = name;
    m_temporary = info.absolutePath() + QLatin1Char('/') + QFile::decodeName(name);
    // The replacement keeps the permissions of the file it replaces (not those of a link's target).
    struct stat st {};
    if (::fstatat(m_folderFd, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::fchmod(m_fd, st.st_mode & 07777);
    return true;
}

bool AtomicFile::write(const char* data, qint64 size)
{
    if (m_fd < 0)
        return m_failed ? false : fail(EBADF);
    if (const int error = writeAll(m_fd, data, size))
        return fail(error);
    if (size > 0)
        m_flushed = false;
    return true;
}

bool AtomicFile::setModificationTime(const QDateTime& time)
{
    if (m_fd < 0)
        return false;
    const qint64 ms = time.toMSecsSinceEpoch();
    m_modified.tv_sec = time_t(ms / 1000);
    m_modified.tv_nsec = long(ms % 1000) * 1000000L;
    if (m_modified.tv_nsec < 0) {
        m_modified.tv_sec -= 1;
        m_modified.tv_nsec += 1000000000L;
    }
    m_stamp = true;
    return true;
}

bool AtomicFile::flush()
{
    if (m_fd < 0)
        return m_failed ? false : fail(EBADF);
    if (m_flushed)
        return true;
    if (const int error = flushFile(m_fd))
        return fail(error);
    m_flushed = true;
    return true;
}

bool AtomicFile::commit(Replace replace)
{
    if (!flush())
        return false;
    if (const int error = injected(Step::Rename))
        return fail(error);
    // The file stays open (and locked) until it has its name; its bytes reached the disk in flush.
    const char* from = m_temporaryName.constData();
    const char* to = m_name.constData();
    const int error = replace == Replace::Never
                          ? renameNoReplace(m_folderFd, from, m_folderFd, to)
                          : (::renameat(m_folderFd, from, m_folderFd, to) == 0 ? 0 : errno);
    if (error != 0)
        return fail(error);
    m_temporary.clear();
    m_temporaryName.clear();
    if (m_stamp) {
        // Best effort, as a copy tool keeps times: the file is whole and in place either way.
        const struct timespec times[2] = {{0, UTIME_OMIT}, m_modified};
        if (::futimens(m_fd, times) == 0)
            ::fsync(m_fd);
        m_stamp = false;
    }
    ::close(m_fd);
    m_fd = -1;
    // The folder's entries reach the disk too (best effort: not every file system can sync a folder).
    ::fsync(m_folderFd);
    ::close(m_folderFd);
    m_folderFd = -1;
    return true;
}

void AtomicFile::discard()
{
    // Removed while still locked, so that no clean-up elsewhere takes it meanwhile.
    if (!m_temporaryName.isEmpty()) {
        ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
        m_temporaryName.clear();
    }
    m_temporary.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_folderFd >= 0) {
        ::close(m_folderFd);
        m_folderFd = -1;
    }
}

QString AtomicFile::errorString() const
{
    return m_error ? errorText(m_error) : QString();
}

QString cardOfSetupFile(const QString& path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).absolutePath();
}

AtomicFileResult writeFileAtomically(const QString& target, const QByteArray& bytes, const QString& within)
{
    AtomicFile file(target, within);
    if (!file.open() || !file.write(bytes) || !file.commit())
        return failure(target, file.error());
    return success();
}

AtomicFileResult copyFileAtomically(const QString& source, const QString& target, AtomicFile::Replace replace,
                                    const AtomicCopyProgress& progress)
{
    // Opened without waiting: a pipe or device named like a file would otherwise hold the copy (and
    // whoever waits for it) until someone writes to it. Only a regular file is copied.
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return failure(source, errno);
    struct stat st {};
    const int statError = ::fstat(in, &st) != 0 ? errno : 0;
    if (statError != 0 || !S_ISREG(st.st_mode)) {
        const int error = statError != 0 ? statError : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(in);
        return failure(source, error, error == EINVAL ? QStringLiteral("not a regular file") : QString());
    }
    if (replace == AtomicFile::Replace::Never && exists(target)) {
        ::close(in);
        return failure(target, EEXIST);
    }
    AtomicFile out(target);
    if (!out.open()) {
        ::close(in);
        return failure(target, out.error());
    }
    bool readFailed = false;
    const auto put = [&out](const char* data, qint64 size) {
        return out.write(data, size) ? 0 : out.error();
    };
    const int error = copyPieces(in, std::int64_t(st.st_size), progress, put, &readFailed);
    ::close(in);
    if (error != 0)
        return failure(readFailed ? source : target, error);
    // A copy keeps the source's modification time: recordings are told apart by it.
    out.setModificationTime(
        QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000));
    if (!out.commit(replace))
        return failure(target, out.error());
    return success();
}

AtomicFileResult moveFileAtomically(const QString& source, const QString& target, AtomicFile::Replace replace,
                                    const AtomicCopyProgress& progress)
{
    const QByteArray from = encoded(source);
    const QByteArray to = encoded(target);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return failure(source, errno);
    // A file or a link moves by rename; only a file is copied to another file system.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return failure(source, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    int error = injected(Step::Rename);
    if (error == 0) {
        if (replace == AtomicFile::Replace::Never)
            error = renameNoReplace(from, to);
        else
            error = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
    if (error == 0) {
        syncFolderOf(target);
        return success();
    }
    if (error != EXDEV || !S_ISREG(st.st_mode))
        return failure(target, error);

    // Another file system: the whole copy first, then the source goes.
    const bool targetExisted = exists(target);
    AtomicFileResult copied = copyFileAtomically(source, target, replace, progress);
    if (!copied)
        return copied;
    error = injected(Step::Remove);
    if (error == 0 && ::unlink(from.constData()) != 0)
        error = errno;
    if (error != 0) {
        // The source stays; so does nothing the move made (a file it replaced is not brought back,
        // but its content is the source's, which stays).
        if (!targetExisted)
            ::unlink(to.constData());
        return failure(source, error);
    }
    syncFolderOf(source);
    return success();
}

AtomicFileResult commitWrittenFile(const QString& written, const QString& target)
{
    const QByteArray from = encoded(written);
    int error = flushAndClose(::open(from.constData(), O_RDWR | O_CLOEXEC));
    if (error == 0)
        error = injected(Step::Rename);
    if (error == 0 && ::rename(from.constData(), encoded(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(from.constData());
        return failure(target, error);
    }
    syncFolderOf(target);
    return success();
}

QStringList makeFolders(const QString& folder, int* error)
{
    if (error)
        *error = 0;
    QStringList missing;
    for (QString at = QDir::cleanPath(folder); !at.isEmpty() && !QFileInfo::exists(at);
         at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (at == QFileInfo(at).absolutePath())
            break;
    }
    QStringList made;
    for (const QString& at : std::as_const(missing)) {
        if (::mkdir(encoded(at).constData(), 0777) != 0) {
            if (error)
                *error = errno;
            break;
        }
        made.append(at);
    }
    return made;
}

void removeEmptyFolders(const QStringList& made)
{
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        QDir().rmdir(*it);
}
