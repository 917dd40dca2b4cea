#pragma once
// A volume to be written raw: a disk-image file, or a block device together with the identity it had
// when the user chose it. A card swapped or re-partitioned since then no longer matches its pin.

#include "platform/WinTypes.h"

#include <QtCore/QString>

struct VolumeRef {
    enum class Kind { None, Image, Device };

    Kind kind = Kind::None;
    QString path;  // image file, or the device node ("/dev/sdb1")
    DWORD imageSectorSize = 512;

    // Pinned identity of a block device, read from sysfs when the volume was chosen.
    QString name;              // kernel name ("sdb1", "mmcblk0p1", or a whole disk "sdb")
    QString diskName;          // the disk holding it ("sdb", "mmcblk0")
    quint64 deviceNumber = 0;  // dev_t of the volume
    quint64 diskDeviceNumber = 0;
    QString diskIdentity;     // card and reader identity strings, media sequence number, disk size
    quint64 startSector = 0;  // partition start in 512-byte units (0: no partition table)
    quint64 sizeSectors = 0;  // volume size in 512-byte units

    bool isValid() const { return kind != Kind::None && !path.isEmpty(); }

    static VolumeRef image(const QString& path, DWORD sectorSize = 512)
    {
        VolumeRef ref;
        ref.kind = Kind::Image;
        ref.path = path;
        ref.imageSectorSize = sectorSize;
        return ref;
    }

    friend bool operator==(const VolumeRef&, const VolumeRef&) = default;
};
