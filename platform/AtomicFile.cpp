#include "platform/AtomicFile.h"

#include "platform/FolderBeneath.h"
#include "platform/StateReset.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace AtomicFileFaults {
namespace {

struct Fault {
    Step step;
    int nth;
    int error;
};

struct Plan {
    std::mutex lock;
    std::vector<Fault> faults;
    std::array<int, 6> counts{};
    StepHook hook;
    std::atomic<bool> namedCreateOnly{false};
};

Plan& plan()
{
    static Plan p;
    return p;
}

}  // namespace

void failAt(Step step, int nth, int error)
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    p.faults.push_back({step, nth, error});
}

void clear()
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    p.faults.clear();
    p.counts = {};
    p.hook = nullptr;
    p.namedCreateOnly = false;
}

void setNamedCreateOnly(bool only)
{
    plan().namedCreateOnly = only;
}

bool namedCreateOnly()
{
    return plan().namedCreateOnly;
}

void setStepHook(StepHook hook)
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    p.hook = std::move(hook);
}

int count(Step step)
{
    Plan& p = plan();
    const std::lock_guard guard(p.lock);
    return p.counts[size_t(step)];
}

// Counts a step; the error number it is to fail with, or 0.
int injected(Step step)
{
    Plan& p = plan();
    std::unique_lock guard(p.lock);
    const int n = ++p.counts[size_t(step)];
    if (p.hook) {
        // Called unlocked: a hook may wait for the test's thread, which may plan faults meanwhile.
        const StepHook hook = p.hook;
        guard.unlock();
        hook(step, n);
        guard.lock();
    }
    for (auto it = p.faults.begin(); it != p.faults.end(); ++it) {
        if (it->step == step && it->nth == 0)
            return it->error;
        if (it->step == step && it->nth == n) {
            const int error = it->error;
            p.faults.erase(it);
            return error;
        }
    }
    return 0;
}

}  // namespace AtomicFileFaults

namespace {

using AtomicFileFaults::injected;
using AtomicFileFaults::Step;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

AtomicFileResult failure(const QString& path, int error, const QString& why = QString())
{
    AtomicFileResult result;
    result.error = error;
    result.reason = QStringLiteral("%1: %2").arg(path, why.isEmpty() ? errorText(error) : why);
    return result;
}

AtomicFileResult success()
{
    AtomicFileResult result;
    result.ok = true;
    return result;
}

bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// A rename that refuses to take the place of an existing file. File systems without the kernel's
// no-replace rename get a check just before the rename.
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

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return renameNoReplace(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
}

// A temporary file of this program: ".kcv-tmp-", eight digits of a random number, eight of a check
// over the number and the rest of the name, '-', the target's name (cut at a character so that the
// whole fits wherever the target's own name fits) and ".tmp". A name of this shape whose check does
// not hold is someone else's.
constexpr int kNameMax = 255;
constexpr char kTemporaryPrefix[] = ".kcv-tmp-";
constexpr size_t kPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr size_t kNumberDigits = 8;
constexpr size_t kCheckDigits = 8;
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kSuffixLength = sizeof kTemporarySuffix - 1;
constexpr int kTemporaryExtra = int(kPrefixLength + kNumberDigits + kCheckDigits + 1 + kSuffixLength);

// FNV-1a over a fixed key, the number's digits and the name after them.
quint32 temporaryCheck(const char* number, const char* rest, size_t restLength)
{
    quint32 hash = 2166136261u;
    const auto mix = [&hash](const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            hash ^= static_cast<unsigned char>(bytes[i]);
            hash *= 16777619u;
        }
    };
    static const char kKey[] = "kcv temporary file";
    mix(kKey, sizeof kKey);
    mix(number, kNumberDigits);
    mix(rest, restLength);
    return hash;
}

bool isLowerHex(const char* digits, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
            std::isupper(static_cast<unsigned char>(digits[i])))
            return false;
    }
    return true;
}

// A write's temporary file stays unclaimed for at least this long after it was last changed: a file
// of another writer's that is being made now is never taken for a dead one, whatever the lock says.
constexpr qint64 kStaleAfterSeconds = 10 * 60;

// The folders looked through in this run: each at most once an hour, and never one whose file system
// has no locks. Known by their path and their identity, so that a new folder at an old path, or in an
// old folder's place on the disk, is looked through too.
class CleanedFolders {
public:
    // Whether folder is to be looked through now; it then counts as looked through.
    bool claim(int folderFd, const QString& path)
    {
        const std::lock_guard guard(m_lock);
        const auto now = std::chrono::steady_clock::now();
        auto [at, added] = m_folders.try_emplace(keyOf(folderFd, path), Folder{now, false});
        if (added)
            return true;
        if (at->second.noLocks || now - at->second.cleaned < std::chrono::hours(1))
            return false;
        at->second.cleaned = now;
        return true;
    }
    void markWithoutLocks(int folderFd, const QString& path)
    {
        const std::lock_guard guard(m_lock);
        m_folders[keyOf(folderFd, path)] = Folder{std::chrono::steady_clock::now(), true};
    }
    void clear()
    {
        const std::lock_guard guard(m_lock);
        m_folders.clear();
    }

private:
    struct Folder {
        std::chrono::steady_clock::time_point cleaned;
        bool noLocks;
    };
    static QString keyOf(int folderFd, const QString& path)
    {
        struct stat st {};
        ::fstat(folderFd, &st);
        return QStringLiteral("%1:%2:").arg(quint64(st.st_dev)).arg(quint64(st.st_ino)) + path;
    }
    std::mutex m_lock;
    std::map<QString, Folder> m_folders;
};

CleanedFolders& cleanedFolders()
{
    static CleanedFolders folders;
    return folders;
}

const StateReset resetCleaned([] { cleanedFolders().clear(); });

// Temporary files a write left behind when its program ended before commit or discard (a crash, a
// kill, a pulled cable). A live one is locked by the writer that holds it, in this process or another,
// from before it had its name; only regular files of this program's own names that nobody holds and
// that have not been changed for a while are removed. A name's type and age are read without opening
// it (a pipe or a device by such a name is never opened). Where the file system turns out to have no
// locks nothing is removed, then or later in this run.
void removeStaleTemporariesAt(int folderFd, const QString& path)
{
    if (!cleanedFolders().claim(folderFd, path))
        return;
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (const dirent* entry = ::readdir(dir)) {
        if ((entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) || !isTemporaryName(entry->d_name))
            continue;
        struct stat named {};
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            now - qint64(named.st_mtim.tv_sec) < kStaleAfterSeconds)
            continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat again {};
        // The file opened is the one looked at, and after the lock the name still names it.
        const bool same = ::fstat(fd, &st) == 0 && st.st_dev == named.st_dev && st.st_ino == named.st_ino;
        const int locked = same ? lockFileAlone(fd) : EAGAIN;
        if (locked == 0 && ::fstatat(folderFd, entry->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            again.st_dev == st.st_dev && again.st_ino == st.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
        if (isNoLocksError(locked)) {
            cleanedFolders().markWithoutLocks(folderFd, path);
            break;
        }
    }
    ::closedir(dir);
}

// A new file in the folder, locked before any other program can see it: made without a name and
// linked once locked where the file system allows it, else made and locked at once (and kept by its
// age in between). Where the file system has no locks the file is made unlocked and *locked says so.
// The descriptor, or -1 with errno.
int createLockedTemporary(int folderFd, const QString& fileName, QByteArray* name, bool* locked)
{
    const auto lock = [locked](int fd) {
        const int error = lockFileAlone(fd);
        *locked = error == 0;
        return isNoLocksError(error) ? 0 : error;
    };
    const auto nextName = [&] {
        *name = QFile::encodeName(temporaryName(fileName, QRandomGenerator::global()->generate()));
    };
    if (!AtomicFileFaults::namedCreateOnly()) {
        const int fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (const int error = lock(fd)) {
                ::close(fd);
                errno = error;
                return -1;
            }
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            for (int attempt = 0; attempt < 100; ++attempt) {
                nextName();
                if (::linkat(AT_FDCWD, self.constData(), folderFd, name->constData(), AT_SYMLINK_FOLLOW) == 0)
                    return fd;
                if (errno != EEXIST)
                    break;
            }
            const int error = errno;
            ::close(fd);
            // Without /proc the file cannot be linked: it is made with its name instead.
            if (error != ENOENT) {
                errno = error;
                return -1;
            }
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return -1;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        nextName();
        const int fd = ::openat(folderFd, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            const int error = lock(fd);
            if (error == 0)
                return fd;
            ::unlinkat(folderFd, name->constData(), 0);
            ::close(fd);
            errno = error;
            return -1;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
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

int lockFileAlone(int fd)
{
    for (;;) {
        int error = injected(Step::Lock);
        if (error == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (error == 0)
            error = errno;
        if (error != EINTR)
            return error;
    }
}

bool isNoLocksError(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

QString temporaryName(const QString& fileName, quint32 number)
{
    QString name = fileName;
    while (!name.isEmpty() && encoded(name).size() + kTemporaryExtra > kNameMax)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    const QByteArray digits = QByteArray::number(number, 16).rightJustified(int(kNumberDigits), '0');
    const QByteArray rest = encoded(name) + kTemporarySuffix;
    const quint32 check = temporaryCheck(digits.constData(), rest.constData(), size_t(rest.size()));
    return QLatin1String(kTemporaryPrefix) + QLatin1String(digits) +
           QStringLiteral("%1-").arg(check, int(kCheckDigits), 16, QLatin1Char('0')) + name +
           QLatin1String(kTemporarySuffix);
}

bool isTemporaryName(const char* name)
{
    const size_t length = std::strlen(name);
    const size_t restAt = kPrefixLength + kNumberDigits + kCheckDigits + 1;
    if (length < restAt + kSuffixLength || std::strncmp(name, kTemporaryPrefix, kPrefixLength) != 0 ||
        std::strcmp(name + length - kSuffixLength, kTemporarySuffix) != 0 || name[restAt - 1] != '-')
        return false;
    const char* number = name + kPrefixLength;
    const char* check = number + kNumberDigits;
    if (!isLowerHex(number, kNumberDigits + kCheckDigits))
        return false;
    char digits[kCheckDigits + 1] = {};
    std::snprintf(digits, sizeof digits, "%08x",
                  unsigned(temporaryCheck(number, name + restAt, length - restAt)));
    return std::memcmp(digits, check, kCheckDigits) == 0;
}

void removeStaleTemporaries(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeStaleTemporariesAt(fd, folder);
    ::close(fd);
}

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
    bool locked = false;
    m_fd = createLockedTemporary(m_folderFd, info.fileName(), &name, &locked);
    if (m_fd < 0)
        return fail(errno);
    m_temporaryName = name;
    // Looked through once this write's own file is there and held, or known to be unlockable.
    if (locked)
        removeStaleTemporariesAt(m_folderFd, info.absolutePath());
    else
        cleanedFolders().markWithoutLocks(m_folderFd, info.absolutePath());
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
    while (size > 0) {
        if (const int error = injected(Step::Write))
            return fail(error);
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(ENOSPC);
        m_flushed = false;
        data += n;
        size -= n;
    }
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
    if (const int error = injected(Step::Flush))
        return fail(error);
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);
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
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    std::int64_t done = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(in);
            return failure(source, error);
        }
        if (n == 0)
            break;
        if (!out.write(buffer.constData(), n)) {
            ::close(in);
            return failure(target, out.error());
        }
        done += n;
        if (progress && !progress(done, std::int64_t(st.st_size))) {
            ::close(in);
            return failure(target, ECANCELED);
        }
    }
    ::close(in);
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

namespace {

// A written file's bytes reach the disk before it takes its name: the descriptor just opened on it
// (or -1 with errno) is flushed and closed. 0, or the error.
int flushAndClose(int fd)
{
    if (fd < 0)
        return errno;
    int error = injected(Step::Flush);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

}  // namespace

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

HeldFolder::HeldFolder(const QString& folder, const QString& root) : m_path(folder)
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

namespace {

QString pathIn(const HeldFolder& folder, const QString& name)
{
    return folder.path() + QLatin1Char('/') + name;
}

// The copy of moveFileBetween between file systems: in (open, regular, of st) into a new file
// toName in to, flushed and named only once whole; 0 or the error number, and then nothing is left.
int copyInto(int in, const struct stat& st, const HeldFolder& to, const QByteArray& toName,
             const AtomicCopyProgress& progress)
{
    if (const int error = injected(Step::Create))
        return error;
    QByteArray temporary;
    bool locked = false;
    const int out = createLockedTemporary(to.fd(), QFile::decodeName(toName), &temporary, &locked);
    if (out < 0)
        return errno;
    if (locked)
        removeStaleTemporariesAt(to.fd(), to.path());
    else
        cleanedFolders().markWithoutLocks(to.fd(), to.path());
    const auto fail = [&](int error) {
        ::unlinkat(to.fd(), temporary.constData(), 0);
        ::close(out);
        return error;
    };
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    std::int64_t done = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        for (ssize_t at = 0; at < n;) {
            if (const int error = injected(Step::Write))
                return fail(error);
            const ssize_t w = ::write(out, buffer.constData() + at, size_t(n - at));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return fail(w < 0 ? errno : ENOSPC);
            at += w;
        }
        done += n;
        if (progress && !progress(done, std::int64_t(st.st_size)))
            return fail(ECANCELED);
    }
    // A copy keeps the source's modification time: recordings are told apart by it.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ::futimens(out, times);
    int error = injected(Step::Flush);
    if (error == 0 && ::fsync(out) != 0 && errno != EINVAL && errno != EROFS)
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
                                 const QString& toName, const AtomicCopyProgress& progress)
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
    int error = injected(Step::Rename);
    if (error == 0)
        error = renameNoReplace(from.fd(), source.constData(), to.fd(), target.constData());
    if (error == 0) {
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
    if (::fstat(in, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(in);
        return failure(pathIn(from, name), EAGAIN);
    }
    error = copyInto(in, opened, to, target, progress);
    ::close(in);
    if (error != 0)
        return failure(pathIn(to, toName), error);
    error = injected(Step::Remove);
    if (error == 0 && ::unlinkat(from.fd(), source.constData(), 0) != 0)
        error = errno;
    if (error != 0) {
        // The source stays, and the copy goes again.
        ::unlinkat(to.fd(), target.constData(), 0);
        return failure(pathIn(from, name), error);
    }
    ::fsync(from.fd());
    return success();
}

AtomicFileResult commitWrittenFileIn(const HeldFolder& folder, const QString& written, const QString& name)
{
    const QByteArray from = encoded(written);
    if (!folder.isOpen())
        return failure(pathIn(folder, name), EBADF);
    int error = flushAndClose(::openat(folder.fd(), from.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (error == 0)
        error = injected(Step::Rename);
    if (error == 0 && ::renameat(folder.fd(), from.constData(), folder.fd(), encoded(name).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folder.fd(), from.constData(), 0);
        return failure(pathIn(folder, name), error);
    }
    ::fsync(folder.fd());
    return success();
}

void removeFileIn(const HeldFolder& folder, const QString& name)
{
    if (folder.isOpen())
        ::unlinkat(folder.fd(), encoded(name).constData(), 0);
}

HeldTemporary::HeldTemporary(const QString& target)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    removeStaleTemporaries(folder);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QString name = folder + QLatin1Char('/') +
                             temporaryName(info.fileName(), QRandomGenerator::global()->generate());
        m_fd = ::open(encoded(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            m_path = name;
        else if (errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_error = errno ? errno : EEXIST;
        return;
    }
    // Unlocked where the file system has no locks (its age keeps it meanwhile), and that folder is
    // never cleaned up in this run.
    if (isNoLocksError(lockFileAlone(m_fd))) {
        const int folderFd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0) {
            cleanedFolders().markWithoutLocks(folderFd, folder);
            ::close(folderFd);
        }
    }
}

HeldTemporary::~HeldTemporary()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList makeFolders(const QString& folder)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(folder); !at.isEmpty() && !QFileInfo::exists(at);
         at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (at == QFileInfo(at).absolutePath())
            break;
    }
    QStringList made;
    for (const QString& at : std::as_const(missing)) {
        if (!QDir().mkdir(at))
            break;
        made.append(at);
    }
    return made;
}

void removeEmptyFolders(const QStringList& made)
{
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        QDir().rmdir(*it);
}
