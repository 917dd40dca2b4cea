#include "platform/AtomicFile.h"

#include "platform/AtomicFileFaultHook_p.h"
#include "platform/AtomicFileSteps_p.h"
#include "platform/AtomicFileTemporaries_p.h"
#include "platform/FolderBeneath.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

using namespace atomicfile;
using AtomicFileFaults::injected;
using AtomicFileFaults::Step;

namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in folder (a link there not followed) is the open file fd.
bool names(int folder, const char* name, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
           sameFile(named, held);
}

QString pathIn(const HeldFolder& folder, const QString& name)
{
    return folder.path() + QLatin1Char('/') + name;
}

// The hidden name a file takes in its folder for the moment between leaving its own name and its
// removal: ".kcv-old-", eight digits of a random number, '-', the name cut (at a character) so that
// the whole fits wherever the name fits. It is no temporary file's name (isTemporaryName): the
// clean-up of dead temporaries never takes a file by it.
QByteArray hiddenName(const QByteArray& name)
{
    constexpr int kNameMax = 255;
    const QByteArray prefix =
        ".kcv-old-" + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
        '-';
    QString rest = QFile::decodeName(name);
    while (!rest.isEmpty() && prefix.size() + encoded(rest).size() > kNameMax)
        rest.chop(rest.size() >= 2 && rest.at(rest.size() - 1).isLowSurrogate() ? 2 : 1);
    return prefix + encoded(rest);
}

// Removes name in folder only while it names the file of identity, however another program renames
// files there meanwhile: the name first goes to a hidden one of its own, never in another file's
// place, and only the file found there then is removed; another one gets its name back. 0; EAGAIN
// when the name led to another file or to none; or the error.
int removeIfItIs(int folder, const QByteArray& name, const struct stat& identity)
{
    QByteArray hidden;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        hidden = hiddenName(name);
        error = renameNoReplace(folder, name.constData(), folder, hidden.constData());
    }
    if (error != 0)
        return error == ENOENT ? EAGAIN : error;
    struct stat moved {};
    if (::fstatat(folder, hidden.constData(), &moved, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(moved, identity))
        error = EAGAIN;
    else if (::unlinkat(folder, hidden.constData(), 0) != 0)
        error = errno;
    if (error != 0)
        renameNoReplace(folder, hidden.constData(), folder, name.constData());
    return error;
}

}  // namespace

HeldFolder::HeldFolder(const QString& folder, const QString& root) : m_path(folder), m_root(root)
{
    m_fd = openFolderBeneath(folder, root);
    if (m_fd < 0)
        m_error = errno;
}

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HeldFolder::isAtItsPath() const
{
    if (m_fd < 0)
        return false;
    const int now = openFolderBeneath(m_path, m_root);
    if (now < 0)
        return false;
    struct stat held {};
    struct stat found {};
    const bool same = ::fstat(m_fd, &held) == 0 && ::fstat(now, &found) == 0 && sameFile(held, found);
    ::close(now);
    return same;
}

namespace {

// The copy of moveFileBetween between file systems: in (open, regular, of st) into a new file
// toName in to, flushed and named only once whole, *made its identity; 0 or the error number, and
// then nothing is left.
int copyInto(int in, const struct stat& st, const HeldFolder& to, const QByteArray& toName,
             const AtomicCopyProgress& progress, struct stat* made)
{
    if (const int error = injected(Step::Create))
        return error;
    QByteArray temporary;
    const int out = createTemporaryIn(to.fd(), to.path(), QFile::decodeName(toName), &temporary);
    if (out < 0)
        return errno;
    const auto fail = [&](int error) {
        ::unlinkat(to.fd(), temporary.constData(), 0);
        ::close(out);
        return error;
    };
    const auto put = [out](const char* data, qint64 size) { return writeAll(out, data, size); };
    if (const int error = copyPieces(in, std::int64_t(st.st_size), progress, put))
        return fail(error);
    // A copy keeps the source's modification time: recordings are told apart by it.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(out, times);
    int error = flushFile(out);
    if (error == 0 && ::fstat(out, made) != 0)
        error = errno;
    if (error == 0)
        error = injected(Step::Rename);
    if (error == 0)
        error = renameNoReplace(to.fd(), temporary.constData(), to.fd(), toName.constData());
    if (error != 0)
        return fail(error);
    ::close(out);
    ::fsync(to.fd());
    return 0;
}

}  // namespace

AtomicFileResult moveFileBetween(const HeldFolder& from, const QString& name, const HeldFolder& to,
                                 const QString& toName, const AtomicCopyProgress& progress, int sameAs)
{
    const QByteArray source = encoded(name);
    const QByteArray target = encoded(toName);
    if (!from.isOpen() || !to.isOpen())
        return failure(pathIn(from.isOpen() ? to : from, from.isOpen() ? toName : name), EBADF);
    struct stat st {};
    if (::fstatat(from.fd(), source.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(pathIn(from, name), errno);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return failure(pathIn(from, name), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (sameAs >= 0 && !names(from.fd(), source.constData(), sameAs))
        return failure(pathIn(from, name), EAGAIN);
    int error = injected(Step::Rename);
    if (error == 0)
        error = renameNoReplace(from.fd(), source.constData(), to.fd(), target.constData());
    if (error == 0) {
        // The name may have been given to another file between the look above and the rename: the file
        // moved is looked at where it went, and another one takes its own name back.
        if (sameAs >= 0 && !names(to.fd(), target.constData(), sameAs)) {
            renameNoReplace(to.fd(), target.constData(), from.fd(), source.constData());
            return failure(pathIn(from, name), EAGAIN);
        }
        ::fsync(to.fd());
        return success();
    }
    if (error != EXDEV || !S_ISREG(st.st_mode))
        return failure(pathIn(to, toName), error);

    // Another file system: the whole copy first, then the source goes.
    struct stat there {};
    if (::fstatat(to.fd(), target.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        return failure(pathIn(to, toName), EEXIST);
    const int in = ::openat(from.fd(), source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return failure(pathIn(from, name), errno);
    struct stat opened {};
    struct stat held {};
    const struct stat& expected = sameAs >= 0 && ::fstat(sameAs, &held) == 0 ? held : st;
    if (::fstat(in, &opened) != 0 || !sameFile(opened, expected)) {
        ::close(in);
        return failure(pathIn(from, name), EAGAIN);
    }
    struct stat made {};
    error = copyInto(in, opened, to, target, progress, &made);
    ::close(in);
    if (error != 0)
        return failure(pathIn(to, toName), error);
    // Only the file copied goes: a file put in its place during the copy stays, and so the move fails.
    error = injected(Step::Remove);
    if (error == 0)
        error = removeIfItIs(from.fd(), source, opened);
    if (error != 0) {
        // The source stays, and the copy goes again.
        removeIfItIs(to.fd(), target, made);
        return failure(pathIn(from, name), error);
    }
    ::fsync(from.fd());
    return success();
}

void removeEmptyFolderIn(const HeldFolder& parent, const HeldFolder& folder)
{
    const QByteArray name = encoded(QFileInfo(folder.path()).fileName());
    if (parent.isOpen() && folder.isOpen() && names(parent.fd(), name.constData(), folder.fd()))
        ::unlinkat(parent.fd(), name.constData(), AT_REMOVEDIR);
}

HeldTemporary::HeldTemporary(const HeldFolder& folder, const QString& fileName) : m_folderPath(folder.path())
{
    m_error = folder.isOpen() ? injected(Step::Create) : EBADF;
    if (m_error == 0)
        m_folderFd = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    if (m_folderFd < 0) {
        m_error = m_error ? m_error : errno;
        return;
    }
    QByteArray name;
    m_fd = createTemporaryIn(m_folderFd, folder.path(), fileName, &name);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    m_name = QFile::decodeName(name);
}

HeldTemporary::~HeldTemporary()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QString HeldTemporary::path() const
{
    return m_folderPath + QLatin1Char('/') + m_name;
}

bool HeldTemporary::isNamed() const
{
    return m_fd >= 0 && names(m_folderFd, encoded(m_name).constData(), m_fd);
}

AtomicFileResult HeldTemporary::commitAs(const QString& name)
{
    const QString target = m_folderPath + QLatin1Char('/') + name;
    if (m_fd < 0)
        return failure(target, EBADF);
    // Checked just before the rename: the name a writer filled by is the file made here.
    int error = isNamed() ? flushFile(m_fd) : EAGAIN;
    if (error == 0)
        error = injected(Step::Rename);
    if (error == 0)
        error =
            renameNoReplace(m_folderFd, encoded(m_name).constData(), m_folderFd, encoded(name).constData());
    if (error != 0) {
        remove();
        return failure(target, error);
    }
    m_name = name;
    ::fsync(m_folderFd);
    return success();
}

void HeldTemporary::remove()
{
    struct stat held {};
    if (m_fd >= 0 && ::fstat(m_fd, &held) == 0)
        removeIfItIs(m_folderFd, encoded(m_name), held);
}
