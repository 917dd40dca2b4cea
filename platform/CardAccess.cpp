/*
 * Holds the installed CardAccess in a plain global pointer without locking. It checks a descriptor
 * the access hands back as strictly as one opened here: first its kind, device number and, for a
 * volume, its size, then the guard's own check.
 */
#include "platform/CardAccess.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
CardAccess* g_access = nullptr;
}

CardAccess* cardAccess()
{
    return g_access;
}

void setCardAccess(CardAccess* access)
{
    g_access = access;
}

int openPinnedThroughAccess(const VolumeRef& ref, bool wholeDisk, bool write, int extraFlags,
                            CardAccess::Result* result, const DeviceRoots& roots)
{
    CardAccess* access = cardAccess();
    if (!access || ref.kind != VolumeRef::Kind::Device) {
        *result = {CardAccess::ServiceMissing, QString()};
        return -1;
    }
    const quint64 number = wholeDisk ? ref.diskDeviceNumber : ref.deviceNumber;
    int fd = -1;
    *result = access->openDevice(number, write, extraFlags, &fd);
    if (!result->ok())
        return -1;
    // Whatever the service passed must be the device we pinned, as if we had opened it ourselves.
    struct stat st {};
    quint64 bytes = 0;
    // A volume's size is compared in bytes at 512 bytes a sector, so a pinned size of 2048 sectors
    // must read back as 1048576 bytes.
    bool same = ::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && quint64(st.st_rdev) == number;
    if (same && !wholeDisk)
        same = ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 && bytes == ref.sizeSectors * 512;
    const QString why = same
                            ? CheckPinnedVolume(ref, roots)
                            : QStringLiteral("the disk service passed something other than %1").arg(ref.path);
    // Every refusal closes the descriptor first, so the caller never ends up owning one that
    // failed a check.
    if (!why.isEmpty()) {
        ::close(fd);
        *result = {CardAccess::Failed, why};
        return -1;
    }
    return fd;
}
