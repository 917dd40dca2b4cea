#include "platform/AtomicFile.h"

#include "platform/AtomicFileFaultHook_p.h"
#include "platform/AtomicFileSteps_p.h"
#include "platform/AtomicFileTemporaries_p.h"
#include "platform/StateReset.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

using namespace atomicfile;
using AtomicFileFaults::injected;
using AtomicFileFaults::Step;

namespace {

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

}  // namespace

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

namespace {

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
// age in between), open for reading and writing. Where the file system has no locks the file is made
// unlocked and *locked says so.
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
        const int fd = ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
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
        const int fd = ::openat(folderFd, name->constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

}  // namespace

void removeStaleTemporaries(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    removeStaleTemporariesAt(fd, folder);
    ::close(fd);
}

namespace atomicfile {

int createTemporaryIn(int folderFd, const QString& folder, const QString& fileName, QByteArray* name)
{
    bool locked = false;
    const int fd = createLockedTemporary(folderFd, fileName, name, &locked);
    if (fd < 0)
        return -1;
    // Looked through once this write's own file is there and held, or known to be unlockable.
    if (locked)
        removeStaleTemporariesAt(folderFd, folder);
    else
        cleanedFolders().markWithoutLocks(folderFd, folder);
    return fd;
}

}  // namespace atomicfile
