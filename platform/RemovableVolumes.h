#pragma once
// Mounted volumes read from mountinfo, sysfs and the by-label links. The roots are injectable so that
// tests can describe a machine with a small fake tree.

#include <QtCore/QList>
#include <QtCore/QString>

struct VolumeRoots {
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString sysClassBlock = QStringLiteral("/sys/class/block");
    QString byLabel = QStringLiteral("/dev/disk/by-label");
};
void setVolumeRoots(const VolumeRoots& roots);
VolumeRoots volumeRoots();

struct MountedVolume {
    QString device;     // as mountinfo names it, e.g. "/dev/sdb1"
    QString mountRoot;  // ends in '/'
    QString fsType;
    QString label;  // empty when the volume has none
    bool removable = false;
};

// Every mount of a block device (bind mounts of part of a file system and later mounts of a device
// already listed are left out), in mountinfo order.
QList<MountedVolume> mountedVolumes();
// The removable ones, sorted by mount root.
QList<MountedVolume> removableVolumes();
// The mount that holds path (the longest mount root that is a prefix of it; of equal ones the last
// mounted), whatever its kind, if any.
bool volumeOfPath(const QString& path, MountedVolume* volume);

// The one rule for "this block device is removable": its disk has removable=1 in sysfs, is an
// mmcblk device other than built-in eMMC, or sits on a USB bus. Takes "sdb1", "sdb" or "/dev/sdb1".
bool isRemovableBlockDevice(const QString& deviceName);

// The label of a device from the by-label links ("\x20" decoded), or an empty text.
QString volumeLabelOfDevice(const QString& device);

// "LABEL (mount root)"; a volume without a label shows "Removable Disk" in its place.
QString volumeDisplayName(const MountedVolume& volume);

// Decoding of the escapes used by mountinfo (\040) and by the by-label names (\x20).
QString decodeMountInfoField(const QByteArray& field);
QString decodeLabelName(const QString& name);
