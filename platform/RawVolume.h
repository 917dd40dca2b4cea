#pragma once
// Exclusive raw access to a volume: a removable block device opened O_EXCL (which fails while it is
// mounted or held), or a disk-image file under an exclusive flock. A device is opened only when the
// guard still accepts it and it still has the identity pinned when it was chosen. A node the user
// has no rights on is asked of the installed card access and checked the same way.

#include "platform/CardAccess.h"
#include "platform/VolumeGuard.h"
#include "platform/VolumeRef.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <cstddef>

class RawVolume {
public:
    enum OpenResult { Opened = 0, OpenFailed = -1, VolumeBusy = -2 };

    struct Geometry {
        DWORD bytesPerSector = 0;
        DWORD sectorsPerTrack = 0;
        DWORD heads = 0;
    };
    struct PartitionInfo {
        ULONGLONG lengthBytes = 0;
        DWORD hiddenSectors = 0;  // partition start in sectors of bytesPerSector
    };

    RawVolume() = default;
    ~RawVolume();
    RawVolume(const RawVolume&) = delete;
    RawVolume& operator=(const RawVolume&) = delete;

    OpenResult open(const VolumeRef& ref, const DeviceRoots& roots = DeviceRoots());
    bool isOpen() const { return m_fd >= 0; }
    const VolumeRef& ref() const { return m_ref; }
    QString errorString() const { return m_error; }
    // Why the last open failed, as the card access sees it (Done after a successful open).
    CardAccess::Status accessStatus() const { return m_accessStatus; }

    bool queryGeometry(Geometry* geometry);
    bool queryPartition(PartitionInfo* info);

    // Whole transfers at 64-bit byte positions; short transfers are continued.
    bool read(ULONGLONG offset, void* buffer, std::size_t bytes);
    bool write(ULONGLONG offset, const void* buffer, std::size_t bytes);

    // Sets the type byte of the volume's primary entry in the parent disk's partition table.
    // 1 changed, 0 nothing to change (image, no table, GPT, logical partition), -1 failed.
    int setPartitionType(BYTE type);

    // From now on a block device's transfers bypass the page cache, so progress follows the card
    // instead of stalling at the next flush; buffers, positions and sizes must then be aligned to
    // the sector size. An image stays cached. False when the device refuses. With false, transfers go
    // through the cache again (any buffer then does).
    bool setUncached(bool uncached = true);

    bool flush();
    bool close();

    ULONGLONG bytesWritten() const { return m_bytesWritten; }
    ULONGLONG length() const { return m_length; }

private:
    bool fail(const QString& what, int err);

    int m_fd = -1;
    VolumeRef m_ref;
    DeviceRoots m_roots;
    QString m_error;
    CardAccess::Status m_accessStatus = CardAccess::Done;
    ULONGLONG m_bytesWritten = 0;
    ULONGLONG m_length = 0;
};
