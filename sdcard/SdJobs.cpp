/*
 * Runs three card jobs on a chosen volume: zero-filling it, timing a read of every cluster, and
 * running a file-system checker. Each job clears done and success in SdJobState on entry and sets
 * done on every way out. The fill and the read test raise the percent through AdvanceSdProgress
 * and pump events between steps through SdJobHooks. Devices are checked against their pinned
 * identity before use, and a node refused to this process is opened or checked through the disk
 * access helper. The read test leaves its figures in SdReadTestStats and the check its result in
 * g_ChkdskResult, which SdJobEndCode turns into an end code.
 */
#include "sdcard/SdJobs.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/ProcessRunner.h"
#include "platform/RawVolume.h"
#include "platform/Registry.h"
#include "platform/RemovableVolumes.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Figures of the last read test; the three globals after it hold the checker's result, completion
// flag and percent. The StateReset below restores all four to their starting values.
SdReadTestFigures SdReadTestStats;
int g_ChkdskResult = CHKDSK_RESULT_NONE;
BOOL g_ChkdskDone = FALSE;
int g_ChkdskPercent = 0;

namespace {

StateReset reset([] {
    SdReadTestStats = SdReadTestFigures();
    g_ChkdskResult = CHKDSK_RESULT_NONE;
    g_ChkdskDone = FALSE;
    g_ChkdskPercent = 0;
});

constexpr double kMiB = 1048576.0;
// Uncached transfers need buffers aligned to the device's sector size; a page covers every size.
constexpr std::size_t kBufferAlignment = 4096;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<char, FreeDeleter>;

AlignedBuffer alignedBuffer(std::size_t bytes)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so 5000 bytes become 8192.
    // The buffer is zeroed, and is null when allocation fails.
    const std::size_t rounded = (bytes + kBufferAlignment - 1) / kBufferAlignment * kBufferAlignment;
    auto* p = static_cast<char*>(std::aligned_alloc(kBufferAlignment, rounded));
    if (p)
        std::fill(p, p + rounded, '\0');
    return AlignedBuffer(p);
}

// Uses the hook when one is set, and the application's message pump otherwise.
void pumpOnce(const SdJobHooks& hooks)
{
    if (hooks.pump)
        hooks.pump();
    else
        PumpMessages();
}

// Milliseconds from the hook, or from the steady clock, whose epoch is arbitrary, so only
// differences between readings mean anything.
qint64 nowMs(const SdJobHooks& hooks)
{
    if (hooks.clockMs)
        return hooks.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Owns one descriptor and closes it on destruction, with -1 meaning none; copying is disabled, so
// no descriptor is closed twice.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd = -1;
};

// A read-only descriptor of the chosen volume that bypasses the cache where the file system allows
// it. Devices must still pass the guard and be the volume pinned when it was chosen.
struct ReadVolume {
    int fd = -1;
    bool direct = false;
    quint64 length = 0;
};

bool openForReading(const VolumeRef& ref, const DeviceRoots& roots, ReadVolume* out)
{
    if (!ref.isValid())
        return false;
    const QByteArray path = QFile::encodeName(ref.path);
    const bool device = ref.kind == VolumeRef::Kind::Device;
    // A device that no longer matches its pinned identity is refused before it is opened.
    if (device && !CheckPinnedVolume(ref, roots).isEmpty())
        return false;
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    bool direct = fd >= 0;
    // Only an image file is reopened through the cache when the uncached open is refused; a device
    // fails at this point.
    if (fd < 0 && errno == EINVAL && !device)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A device refused for permission is opened through the access helper, still uncached, and
    // direct records whether that open succeeded.
    if (fd < 0 && device && (errno == EACCES || errno == EPERM)) {
        CardAccess::Result asked;
        fd = openPinnedThroughAccess(ref, false, false, O_DIRECT, &asked, roots);
        direct = fd >= 0;
    }
    if (fd < 0)
        return false;
    struct stat st {};
    quint64 bytes = 0;
    bool ok = ::fstat(fd, &st) == 0;
    // A device must be a block device with the pinned device number and exactly sizeSectors times
    // 512 bytes. An image must be a regular file, and its size becomes the length.
    if (ok && device)
        ok = S_ISBLK(st.st_mode) && quint64(st.st_rdev) == ref.deviceNumber &&
             ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 && bytes == ref.sizeSectors * 512;
    else if (ok) {
        ok = S_ISREG(st.st_mode);
        bytes = quint64(st.st_size);
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    *out = {fd, direct, bytes};
    return true;
}

// Returns the bytes read, 0 at the end, or -1, and retries after EINTR.
ssize_t readAt(ReadVolume& volume, char* buffer, std::size_t bytes, quint64 offset)
{
    for (;;) {
        // Without O_DIRECT, asks the kernel to drop cached pages of the range first, so that the
        // read goes to the medium rather than the page cache.
        if (!volume.direct)
            ::posix_fadvise(volume.fd, off_t(offset), off_t(bytes), POSIX_FADV_DONTNEED);
        const ssize_t n = ::pread(volume.fd, buffer, bytes, off_t(offset));
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        // A file system that accepted the uncached open may still refuse the transfer.
        if (errno == EINVAL && volume.direct) {
            // Clears O_DIRECT on the descriptor and retries; direct stays false for every later
            // call on it.
            const int flags = ::fcntl(volume.fd, F_GETFL);
            if (flags >= 0 && ::fcntl(volume.fd, F_SETFL, flags & ~O_DIRECT) == 0) {
                volume.direct = false;
                continue;
            }
        }
        return -1;
    }
}

// Cluster size in bytes and cluster count. The count only sets the progress steps; the reads
// themselves run to the end of the volume.
struct ClusterLayout {
    quint32 bytes = 0;
    int count = 0;
};

bool layoutFromMount(const VolumeRef& ref, ClusterLayout* layout)
{
    if (ref.kind != VolumeRef::Kind::Device)
        return false;
    for (const MountedVolume& m : mountedVolumes()) {
        // A mount matches by device path, or by a node file name equal to the volume's name. The
        // first match decides, even when statvfs on it fails.
        if (m.device != ref.path && QFileInfo(m.device).fileName() != ref.name)
            continue;
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(m.mountRoot).constData(), &fs) != 0 || fs.f_frsize == 0 ||
            fs.f_blocks == 0 || fs.f_frsize > 0x1000000)
            return false;
        layout->bytes = quint32(fs.f_frsize);
        layout->count = int(std::min<quint64>(fs.f_blocks, quint64(INT_MAX)));
        return true;
    }
    return false;
}

bool layoutFromBootSector(ReadVolume& volume, ClusterLayout* layout)
{
    AlignedBuffer sector = alignedBuffer(kBufferAlignment);
    // A whole aligned page is read for the uncached descriptor, but only the first 512 bytes are
    // parsed.
    if (!sector || readAt(volume, sector.get(), kBufferAlignment, 0) < 512)
        return false;
    const char* b = sector.get();
    // Boot sector fields at their standard FAT offsets: bytes per sector, sectors per cluster,
    // reserved sectors, FAT count, total sectors (the 32-bit field when the 16-bit one is 0), and
    // the 32-bit FAT size.
    const quint32 bytesPerSector = qFromLittleEndian<quint16>(b + 11);
    const quint32 perCluster = quint8(b[13]);
    const quint32 reserved = qFromLittleEndian<quint16>(b + 14);
    const quint32 fats = quint8(b[16]);
    const quint32 smallTotal = qFromLittleEndian<quint16>(b + 19);
    const quint32 total = smallTotal ? smallTotal : qFromLittleEndian<quint32>(b + 32);
    const quint32 fatSize = qFromLittleEndian<quint32>(b + 36);
    const bool fat32 = quint8(b[510]) == 0x55 && quint8(b[511]) == 0xAA &&
                       qFromLittleEndian<quint16>(b + 22) == 0 && fatSize != 0;
    const bool sane = (bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 ||
                       bytesPerSector == 4096) &&
                      perCluster != 0 && (perCluster & (perCluster - 1)) == 0 && fats != 0;
    // Data clusters are the sectors after the reserved area and the FATs, divided per cluster.
    // Total 62333952, reserved 32 and two FATs of 15200 leave 62303520 sectors, which is 973492
    // clusters of 64 sectors.
    const quint64 system = quint64(reserved) + quint64(fats) * fatSize;
    if (!fat32 || !sane || total <= system)
        return false;
    layout->bytes = bytesPerSector * perCluster;
    layout->count = int((total - system) / perCluster);
    return layout->count > 0;
}

// Whether another open file holds an exclusive lock on the image (a shared one cannot be had).
bool imageLockedByAnother(const QString& path)
{
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    // A file that cannot be opened counts as unlocked; a shared lock that is granted ends when fd
    // closes.
    return fd.get() >= 0 && ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// Publishes the checker's result and ends the job; only CHKDSK_RESULT_NONE counts as success.
void finishChkdsk(SdJobState* state, int result)
{
    g_ChkdskResult = result;
    g_ChkdskDone = TRUE;
    state->done = TRUE;
    state->success = result == CHKDSK_RESULT_NONE;
}

}  // namespace

// Reports completion once, clearing the flag as it reads it.
BOOL TakeChkdskDone()
{
    if (!g_ChkdskDone)
        return FALSE;
    g_ChkdskDone = FALSE;
    return TRUE;
}

double SlowReadPercent(int slow, int total)
{
    if (total <= 0)
        return 0;
    // Percent of slow reads to two decimals, rounded up through a float: 1 slow of 3 gives
    // 3333.33, ceiling 3334, so 33.34. No reads give 0.
    const float product = float(double(slow) / double(total) * 10000.0);
    return std::ceil(product) / 100.0;
}

// Raises percent by at most one per call, capped at 100, and moves the threshold on by one step.
// With step 10 and threshold 10, passes 11 gives 1 and a threshold of 20.
void AdvanceSdProgress(double passes, double step, double* threshold, int* percent)
{
    if (passes > *threshold) {
        *percent = std::min(*percent + 1, 100);
        *threshold += step;
    }
}

// If the open fails, the job ends with success still FALSE.
void RunZeroFill(const VolumeRef& volume, SdJobState* state, const SdJobHooks& hooks)
{
    state->done = FALSE;
    state->success = FALSE;
    RawVolume raw;
    // A volume in use (mounted, or an image another program holds) is never written.
    if (raw.open(volume, hooks.roots) != RawVolume::Opened) {
        state->done = TRUE;
        return;
    }
    RunZeroFill(raw, state, hooks);
    raw.close();
}

void RunZeroFill(RawVolume& raw, SdJobState* state, const SdJobHooks& hooks)
{
    state->done = FALSE;
    state->success = FALSE;
    if (!raw.isOpen()) {
        state->done = TRUE;
        return;
    }
    const quint64 length = raw.length();
    // Card size in whole MiB; a 16384 MiB card gives a step of 1310.72 passes.
    const double cardMib = double(length / 1048576);
    const double step = 8.0 * cardMib / 100.0;
    double threshold = step;
    state->cardMib = cardMib;
    state->mibWritten = 0;
    raw.setUncached();
    AlignedBuffer zeros = alignedBuffer(kZeroFillBlockBytes);
    bool failed = !zeros;
    quint64 offset = 0;
    double passes = 0;
    while (!failed) {
        // The device's end plays the pass that writes nothing.
        const std::size_t n = std::size_t(std::min<quint64>(kZeroFillBlockBytes, length - offset));
        if (n > 0 && !raw.write(offset, zeros.get(), n)) {
            failed = true;
            break;
        }
        state->mibWritten += double(n) / kMiB;
        passes += 1;
        AdvanceSdProgress(passes, step, &threshold, &state->percent);
        pumpOnce(hooks);
        if (n == 0)
            break;
        offset += n;
    }
    if (!failed && !raw.flush())
        failed = true;
    // What follows on the same descriptor writes from buffers of any alignment.
    raw.setUncached(false);
    // Success needs every write and the flush to pass, and the percent to have reached 100.
    state->success = !failed && state->percent >= 100;
    state->done = TRUE;
}

void RunReadTest(const VolumeRef& volume, SdJobState* state, const SdJobHooks& hooks)
{
    state->done = FALSE;
    state->success = FALSE;
    ReadVolume reader;
    if (!openForReading(volume, hooks.roots, &reader)) {
        state->done = TRUE;
        return;
    }
    // Takes ownership of the descriptor, so it is closed on every return below.
    Descriptor keep(reader.fd);
    ClusterLayout layout;
    // The cluster layout comes from the mounted file system when possible, and from the boot
    // sector otherwise.
    if (!layoutFromMount(volume, &layout) && !layoutFromBootSector(reader, &layout)) {
        state->done = TRUE;
        return;
    }
    AlignedBuffer cluster = alignedBuffer(layout.bytes);
    if (!cluster) {
        state->done = TRUE;
        return;
    }
    const double step = double(layout.count) / 100.0;
    double threshold = step;
    state->clusterTotal = layout.count;
    state->readsSoFar = 0;
    int reads = 0;
    int slow = 0;
    bool failed = false;
    quint64 offset = 0;
    for (;;) {
        const qint64 t0 = nowMs(hooks);
        // Past the last short read the end of the volume answers the final read with nothing.
        const ssize_t n = offset >= reader.length ? 0 : readAt(reader, cluster.get(), layout.bytes, offset);
        const qint64 t = nowMs(hooks) - t0;
        if (n < 0) {
            failed = true;
            break;
        }
        // Each read is timed on its own; one taking longer than kSdSlowReadMs counts as slow, the
        // final empty read included.
        if (t > kSdSlowReadMs)
            ++slow;
        ++reads;
        state->readsSoFar = reads;
        AdvanceSdProgress(reads, step, &threshold, &state->percent);
        pumpOnce(hooks);
        if (n == 0)
            break;
        // A short read moves offset only by what it returned, so the next read starts where that
        // one stopped.
        offset += quint64(n);
    }
    // Stored even after a failed read, covering the reads made up to that point.
    SdReadTestStats.total = reads;
    SdReadTestStats.slow = slow;
    SdReadTestStats.slowPercent = SlowReadPercent(slow, reads);
    state->success = !failed && state->percent >= 100;
    state->done = TRUE;
}

void RunCardCheck(const VolumeRef& volume, SdJobState* state, const SdJobHooks& hooks)
{
    state->done = FALSE;
    state->success = FALSE;
    state->percent = 0;
    state->clusterTotal = 0;
    state->readsSoFar = 0;
    // The checker globals are cleared first, so a result from an earlier check cannot be reported
    // for this one.
    g_ChkdskResult = CHKDSK_RESULT_NONE;
    g_ChkdskDone = FALSE;
    g_ChkdskPercent = 0;

    QString path;
    if (volume.kind == VolumeRef::Kind::Image) {
        const QFileInfo info(volume.path);
        if (!info.isFile())
            return finishChkdsk(state, CHKDSK_RESULT_FAILED);
        // The image's writer holds its lock (as the format does): what the checker would read is
        // being changed.
        if (imageLockedByAnother(info.absoluteFilePath()))
            return finishChkdsk(state, CHKDSK_RESULT_BUSY);
        // An absolute path can never be taken for one of the checker's options.
        path = info.absoluteFilePath();
    } else if (volume.kind == VolumeRef::Kind::Device) {
        if (!CheckPinnedVolume(volume, hooks.roots).isEmpty())
            return finishChkdsk(state, CHKDSK_RESULT_FAILED);
        // An exclusive open fails while the volume is mounted or held by anything else.
        int fd = ::open(QFile::encodeName(volume.path).constData(), O_RDONLY | O_EXCL | O_CLOEXEC);
        if (fd < 0 && errno == EBUSY)
            return finishChkdsk(state, CHKDSK_RESULT_BUSY);
        // When permission is refused, the node is opened through the access helper, which reports
        // a busy volume separately.
        const bool refused = fd < 0 && (errno == EACCES || errno == EPERM);
        if (refused) {
            CardAccess::Result asked;
            fd = openPinnedThroughAccess(volume, false, false, O_EXCL, &asked, hooks.roots);
            if (fd < 0 && asked.status == CardAccess::Busy)
                return finishChkdsk(state, CHKDSK_RESULT_BUSY);
        }
        // Verifies that the node is a block device with the pinned device number. The probe is
        // closed when this branch ends, before the checker runs.
        const Descriptor probe(fd);
        struct stat st {};
        if (probe.get() < 0 || ::fstat(probe.get(), &st) != 0 || !S_ISBLK(st.st_mode) ||
            quint64(st.st_rdev) != volume.deviceNumber)
            return finishChkdsk(state, CHKDSK_RESULT_FAILED);
        if (refused) {
            // The checker could not open the node either: the disk service checks it instead.
            bool consistent = false;
            const CardAccess::Result checked = cardAccess()->check(volume, &consistent);
            if (!checked.ok())
                return finishChkdsk(state, CHKDSK_RESULT_FAILED);
            return finishChkdsk(state, consistent ? CHKDSK_RESULT_NONE : CHKDSK_RESULT_PROBLEMS);
        }
        path = volume.path;
    } else {
        return finishChkdsk(state, CHKDSK_RESULT_FAILED);
    }

    // A program given in the hooks is used in place of the configured or installed checker.
    const QString program = hooks.checkerProgram.isEmpty() ? FindCardChecker() : hooks.checkerProgram;
    if (program.isEmpty())
        return finishChkdsk(state, CHKDSK_RESULT_FAILED);
    // -n asks the checker not to change anything; the run is bounded by checkTimeLimitMs while
    // events keep being pumped.
    const ProcessOutcome outcome =
        RunProcessWhilePumping(program, {QStringLiteral("-n"), path}, hooks.checkTimeLimitMs, hooks.pump);
    int result = CHKDSK_RESULT_FAILED;
    // Exit code 0 means no problems and 1 means problems were found. Any other code, a timeout, a
    // crash or a failure to start counts as failed.
    if (outcome.started && !outcome.timedOut && !outcome.crashed) {
        if (outcome.exitCode == 0)
            result = CHKDSK_RESULT_NONE;
        else if (outcome.exitCode == 1)
            result = CHKDSK_RESULT_PROBLEMS;
    }
    finishChkdsk(state, result);
}

int SdJobEndCode(int mode, const SdJobState& state)
{
    // Reads and clears the checker result, so a second call returns 1. Problems give 2, busy gives
    // SD_JOB_END_CARD_BUSY, failed gives 3, and other jobs give 1 on success and 2 otherwise.
    if (mode == SD_JOB_CHKDSK) {
        const int result = g_ChkdskResult;
        g_ChkdskResult = CHKDSK_RESULT_NONE;
        if (result == CHKDSK_RESULT_PROBLEMS)
            return 2;
        if (result == CHKDSK_RESULT_BUSY)
            return SD_JOB_END_CARD_BUSY;
        return result == CHKDSK_RESULT_FAILED ? 3 : 1;
    }
    return state.success ? 1 : 2;
}

// A non-blank FsckProgram registry value, trimmed, is returned without checking that it exists.
// Otherwise the first executable of the two fixed paths is returned, or an empty string.
QString FindCardChecker()
{
    QString configured;
    if (RegGetString(QString::fromLatin1(kPlayerRegistryKey), QStringLiteral("FsckProgram"), configured) &&
        !configured.trimmed().isEmpty())
        return configured.trimmed();
    for (const char* candidate : {"/usr/sbin/fsck.fat", "/sbin/fsck.fat"}) {
        const QFileInfo info(QString::fromLatin1(candidate));
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    return QString();
}
