#pragma once
// The rule that decides which block devices may be offered for a raw format and written at all:
// only what the desktop would call a removable drive (a disk with the removable flag, or an SD card
// in an MMC slot), never a virtual, stacked or system disk, never the whole disk of a partitioned
// card. The roots of sysfs, proc and /dev are injectable so that canned trees can stand in.

#include "platform/VolumeRef.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

struct DeviceRoots {
    QString sys = QStringLiteral("/sys");
    QString proc = QStringLiteral("/proc");
    QString dev = QStringLiteral("/dev");
};

// Empty when the block device `name` ("sdb1", "mmcblk0p1", "sdc") may be written; else the reason.
QString FormatRefusal(const QString& name, const DeviceRoots& roots = DeviceRoots());

inline bool IsFormattableVolume(const QString& name, const DeviceRoots& roots = DeviceRoots())
{
    return FormatRefusal(name, roots).isEmpty();
}

// Pins the identity of a volume the guard accepts. False (with the reason) when it refuses.
bool PinVolume(const QString& name, VolumeRef* ref, QString* why = nullptr,
               const DeviceRoots& roots = DeviceRoots());

// Empty when the pinned device is still accepted and still the same volume; else the reason.
// Image references are always accepted here: they are checked when opened.
QString CheckPinnedVolume(const VolumeRef& ref, const DeviceRoots& roots = DeviceRoots());

// The kernel name of the block device mounted at mountRoot ("/media/u/CARD" or "/media/u/CARD/"),
// or empty when nothing with a block device is mounted there.
QString BlockDeviceOfMountRoot(const QString& mountRoot, const DeviceRoots& roots = DeviceRoots());
