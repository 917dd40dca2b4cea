/*
 * Gives raw sector access to a chosen volume, either a disk-image file or a block device described
 * by VolumeRef, and can change the volume's MBR partition type. open validates the reference; a
 * device is checked with CheckPinnedVolume before and after it is opened, and may be opened
 * through openPinnedThroughAccess when the node refuses the user. open records the length that
 * bounds every read and write. The later calls need the descriptor open. fail() stores a message
 * in m_error and returns false, and m_bytesWritten adds up the bytes written.
 */
#include "platform/RawVolume.h"

#include "platform/PartitionTable.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The geometry used for image files and for devices that report none.
constexpr DWORD kFallbackHeads = 255;
constexpr DWORD kFallbackSectorsPerTrack = 63;

// Loops until every byte has arrived, retrying EINTR. An early end of data fails with errno set to
// EIO.
bool readWhole(int fd, ULONGLONG offset, void* buffer, std::size_t bytes)
{
    auto* p = static_cast<char*>(buffer);
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, p, bytes, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        offset += ULONGLONG(n);
        bytes -= std::size_t(n);
    }
    return true;
}

// The counter grows with each chunk, so bytes written before a failure are still counted. A
// zero-byte write fails as ENOSPC.
bool writeWhole(int fd, ULONGLONG offset, const void* buffer, std::size_t bytes, ULONGLONG* counter)
{
    const auto* p = static_cast<const char*>(buffer);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(fd, p, bytes, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        offset += ULONGLONG(n);
        bytes -= std::size_t(n);
        *counter += ULONGLONG(n);
    }
    return true;
}

bool isValidSectorSize(DWORD size)
{
    // Accepts only 512, 1024, 2048 and 4096; a value such as 3000 fails the power-of-two test.
    return size >= 512 && size <= 4096 && (size & (size - 1)) == 0;
}

}  // namespace

RawVolume::~RawVolume()
{
    close();
}

bool RawVolume::fail(const QString& what, int err)
{
    // With err 0 the text stands alone; otherwise it reads "what: " followed by the system's
    // message.
    m_error = err ? QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))) : what;
    return false;
}

RawVolume::OpenResult RawVolume::open(const VolumeRef& ref, const DeviceRoots& roots)
{
    // Closing first and resetting every field means a failed open leaves no descriptor and no
    // stale length or error.
    close();
    m_ref = ref;
    m_roots = roots;
    m_error.clear();
    m_accessStatus = CardAccess::Done;
    m_bytesWritten = 0;
    m_length = 0;
    if (!ref.isValid()) {
        fail(QStringLiteral("no volume chosen"), 0);
        return OpenFailed;
    }
    const QByteArray path = QFile::encodeName(ref.path);

    if (ref.kind == VolumeRef::Kind::Image) {
        if (!isValidSectorSize(ref.imageSectorSize)) {
            fail(QStringLiteral("unsupported sector size %1").arg(ref.imageSectorSize), 0);
            return OpenFailed;
        }
        // The image is opened without O_EXCL; the lock below makes the use exclusive.
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            fail(ref.path, errno);
            return OpenFailed;
        }
        struct stat st {};
        // Only a regular file counts as an image: a device node must pass the guard instead.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fail(QStringLiteral("%1 is not a disk-image file").arg(ref.path), 0);
            return OpenFailed;
        }
        // A non-blocking exclusive lock: another holder gives VolumeBusy with status Busy, and any
        // other error gives OpenFailed.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            fail(QStringLiteral("%1 is in use").arg(ref.path), err);
            m_accessStatus = err == EWOULDBLOCK ? CardAccess::Busy : CardAccess::Failed;
            return err == EWOULDBLOCK ? VolumeBusy : OpenFailed;
        }
        m_fd = fd;
        m_length = ULONGLONG(st.st_size);
        return Opened;
    }

    // The device reference is checked before the node is opened.
    QString why = CheckPinnedVolume(ref, roots);
    if (!why.isEmpty()) {
        fail(why, 0);
        return OpenFailed;
    }
    // O_EXCL on a block device fails with EBUSY while it is mounted or claimed by anything else.
    int fd = ::open(path.constData(), O_RDWR | O_EXCL | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // A desktop user has no rights on the node; the disk service may open it for them.
        CardAccess::Result asked;
        // On refusal, the access result's status is kept, and Busy is reported as VolumeBusy.
        fd = openPinnedThroughAccess(ref, false, true, O_EXCL, &asked, roots);
        if (fd < 0) {
            m_accessStatus = asked.status;
            if (asked.status == CardAccess::ServiceMissing)
                fail(QStringLiteral(
                         "no write access to %1 (the user needs write permission on the device node)")
                         .arg(ref.path),
                     0);
            else
                fail(asked.detail.isEmpty() ? ref.path : asked.detail, 0);
            return asked.status == CardAccess::Busy ? VolumeBusy : OpenFailed;
        }
    } else if (fd < 0) {
        const int err = errno;
        if (err == EBUSY) {
            m_accessStatus = CardAccess::Busy;
            fail(QStringLiteral("%1 is mounted or in use").arg(ref.path), 0);
            return VolumeBusy;
        }
        m_accessStatus = CardAccess::Failed;
        fail(ref.path, err);
        return OpenFailed;
    }
    struct stat st {};
    quint64 bytes = 0;
    // Confirms that the open node is a block device with the recorded device number and size,
    // counted in 512-byte sectors. For example, 1024 sectors must be 524288 bytes. The reference
    // is then checked again, so a node that changed between the check and the open is refused.
    const bool same = ::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) &&
                      quint64(st.st_rdev) == ref.deviceNumber && ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 &&
                      bytes == ref.sizeSectors * 512;
    why = same ? CheckPinnedVolume(ref, roots)
               : QStringLiteral("%1 is no longer the chosen volume").arg(ref.path);
    if (!why.isEmpty()) {
        ::close(fd);
        fail(why, 0);
        return OpenFailed;
    }
    m_fd = fd;
    m_length = bytes;
    return Opened;
}

bool RawVolume::queryGeometry(Geometry* geometry)
{
    if (m_fd < 0)
        return fail(QStringLiteral("volume not open"), 0);
    if (m_ref.kind == VolumeRef::Kind::Image) {
        *geometry = {m_ref.imageSectorSize, kFallbackSectorsPerTrack, kFallbackHeads};
        return true;
    }
    int sectorSize = 0;
    if (::ioctl(m_fd, BLKSSZGET, &sectorSize) != 0 || !isValidSectorSize(DWORD(sectorSize)))
        return fail(QStringLiteral("sector size of %1").arg(m_ref.path), errno);
    hd_geometry geo{};
    // Zero heads or sectors count as no geometry, so the fallback values are used.
    const bool hasGeo = ::ioctl(m_fd, HDIO_GETGEO, &geo) == 0 && geo.heads != 0 && geo.sectors != 0;
    *geometry = {DWORD(sectorSize), hasGeo ? DWORD(geo.sectors) : kFallbackSectorsPerTrack,
                 hasGeo ? DWORD(geo.heads) : kFallbackHeads};
    return true;
}

bool RawVolume::queryPartition(PartitionInfo* info)
{
    if (m_fd < 0)
        return fail(QStringLiteral("volume not open"), 0);
    if (m_ref.kind == VolumeRef::Kind::Image) {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return fail(m_ref.path, errno);
        *info = {ULONGLONG(st.st_size), 0};
        return true;
    }
    Geometry geometry;
    quint64 bytes = 0;
    if (!queryGeometry(&geometry))
        return false;
    if (::ioctl(m_fd, BLKGETSIZE64, &bytes) != 0)
        return fail(QStringLiteral("size of %1").arg(m_ref.path), errno);
    *info = {bytes, DWORD(m_ref.startSector * 512 / geometry.bytesPerSector)};
    return true;
}

bool RawVolume::read(ULONGLONG offset, void* buffer, std::size_t bytes)
{
    if (m_fd < 0 || !buffer)
        return fail(QStringLiteral("volume not open"), 0);
    // Compares against the space left instead of adding, so offset + bytes cannot overflow. With
    // length 1000 and offset 900, 100 bytes pass and 101 fail.
    if (offset > m_length || bytes > m_length - offset)
        return fail(QStringLiteral("read past the end of the volume"), 0);
    // fail returns false, so a failed read returns false with its message recorded.
    return readWhole(m_fd, offset, buffer, bytes) || fail(m_ref.path, errno);
}

bool RawVolume::write(ULONGLONG offset, const void* buffer, std::size_t bytes)
{
    if (m_fd < 0 || !buffer)
        return fail(QStringLiteral("volume not open"), 0);
    // An image file would silently grow: nothing is written outside the volume.
    if (offset > m_length || bytes > m_length - offset)
        return fail(QStringLiteral("write past the end of the volume"), 0);
    return writeWhole(m_fd, offset, buffer, bytes, &m_bytesWritten) || fail(m_ref.path, errno);
}

int RawVolume::setPartitionType(BYTE type)
{
    if (m_fd < 0) {
        fail(QStringLiteral("volume not open"), 0);
        return -1;
    }
    // Returns 0 (nothing to change) for an image or for a volume that starts at sector 0.
    if (m_ref.kind != VolumeRef::Kind::Device || m_ref.startSector == 0)
        return 0;
    // Sector 0 of the whole disk holds the table, so the disk node under roots.dev is opened.
    const QString diskPath = m_roots.dev + QLatin1Char('/') + m_ref.diskName;
    int fd = ::open(QFile::encodeName(diskPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        CardAccess::Result asked;
        fd = openPinnedThroughAccess(m_ref, true, true, 0, &asked, m_roots);
        if (fd < 0) {
            fail(asked.detail.isEmpty() ? diskPath : asked.detail, asked.detail.isEmpty() ? EACCES : 0);
            return -1;
        }
    } else if (fd < 0) {
        fail(diskPath, errno);
        return -1;
    }
    int result = -1;
    struct stat st {};
    int sectorSize = 0;
    // The node must still be the block device recorded as the volume's disk.
    if (::fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode) || quint64(st.st_rdev) != m_ref.diskDeviceNumber) {
        fail(QStringLiteral("%1 is no longer the disk of the chosen volume").arg(diskPath), 0);
    } else if (::ioctl(fd, BLKSSZGET, &sectorSize) != 0 || !isValidSectorSize(DWORD(sectorSize))) {
        fail(QStringLiteral("sector size of %1").arg(diskPath), errno);
    } else {
        QByteArray sector(sectorSize, '\0');
        // Converts 512-byte counts into device sectors; for example, 4096-byte sectors give a unit
        // of 8.
        const quint64 unit = quint64(sectorSize) / 512;
        ULONGLONG ignored = 0;
        if (!readWhole(fd, 0, sector.data(), std::size_t(sector.size()))) {
            fail(diskPath, errno);
        } else {
            // The result is 1 when the type was changed, 0 when no change was needed and -1 on
            // failure.
            switch (SetMbrPartitionType(&sector, m_ref.startSector / unit, m_ref.sizeSectors / unit, type)) {
                case MbrTypeChange::Changed:
                    // fsync makes the new table reach the disk before success is reported.
                    if (writeWhole(fd, 0, sector.constData(), std::size_t(sector.size()), &ignored) &&
                        ::fsync(fd) == 0)
                        result = 1;
                    else
                        fail(diskPath, errno);
                    // The bytes of the table write are counted even when the write or the fsync
                    // failed.
                    m_bytesWritten += ignored;
                    break;
                case MbrTypeChange::AlreadySet:
                case MbrTypeChange::NotApplicable:
                    result = 0;
                    break;
            }
        }
    }
    ::close(fd);
    return result;
}

bool RawVolume::setUncached(bool uncached)
{
    if (m_fd < 0)
        return fail(QStringLiteral("volume not open"), 0);
    // For an image there is nothing to change, and the call succeeds.
    if (m_ref.kind != VolumeRef::Kind::Device)
        return true;
    const int flags = ::fcntl(m_fd, F_GETFL);
    // Toggles only O_DIRECT on the open descriptor and keeps its other flags.
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, uncached ? flags | O_DIRECT : flags & ~O_DIRECT) != 0)
        return fail(m_ref.path, errno);
    return true;
}

bool RawVolume::flush()
{
    if (m_fd < 0)
        return fail(QStringLiteral("volume not open"), 0);
    if (::fsync(m_fd) != 0)
        return fail(m_ref.path, errno);
    // Dropping the device's cached blocks needs CAP_SYS_ADMIN; after fsync the cache only holds
    // what is on the card, so a user without that right loses nothing.
    if (m_ref.kind == VolumeRef::Kind::Device && ::ioctl(m_fd, BLKFLSBUF, 0) != 0 && errno != EACCES &&
        errno != EPERM)
        return fail(m_ref.path, errno);
    return true;
}

bool RawVolume::close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // m_fd is cleared before close, so the object counts as closed even when close reports an
    // error.
    m_fd = -1;
    // Linux releases the descriptor even when close reports EINTR.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(m_ref.path, errno);
    return true;
}
