/*
 * Builds a fake machine layout inside a temporary folder for the volume code. The constructor
 * fixes the mountinfo, sysfs block and by-label root paths and creates the last two folders.
 * addDisk writes removable and partition flag files under a sysfs device path and links each disk
 * and partition from the class block folder. addLabel adds relative label links, and install hands
 * the collected roots to setVolumeRoots.
 */
#pragma once
// A small machine description for the volume code: mountinfo, sysfs block folders and by-label links
// inside a temporary folder.

#include "platform/RemovableVolumes.h"
#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace kcvtest {

class FakeVolumes {
public:
    FakeVolumes()
    {
        roots_.mountInfo = dir_.file("proc/self/mountinfo");
        roots_.sysClassBlock = dir_.file("sys/class/block");
        roots_.byLabel = dir_.file("dev/disk/by-label");
        QDir().mkpath(roots_.sysClassBlock);
        QDir().mkpath(roots_.byLabel);
    }

    // A disk under the given sysfs device path ("devices/pci0/usb1/1-1/block"), with partitions.
    void addDisk(const QString& parent, const QString& disk, bool removableFlag,
                 const QStringList& partitions)
    {
        // For parent "devices/pci0/usb1/1-1/block" and disk "sdb", the disk folder is
        // sys/devices/pci0/usb1/1-1/block/sdb, and each partition becomes a subfolder of it
        // holding a partition file.
        const QString diskDir = "sys/" + parent + "/" + disk;
        dir_.write(diskDir + "/removable", removableFlag ? "1\n" : "0\n");
        // link takes (at, target), the reverse order of QFile::link, so this makes
        // sys/class/block/<disk> point at the disk folder.
        link(roots_.sysClassBlock + "/" + disk, dir_.file(diskDir));
        for (const QString& part : partitions) {
            dir_.write(diskDir + "/" + part + "/partition", "1\n");
            link(roots_.sysClassBlock + "/" + part, dir_.file(diskDir + "/" + part));
        }
    }

    void addLabel(const QString& encodedName, const QString& device)
    {
        // The target is relative to dev/disk/by-label, so "../../sdb1" resolves to dev/sdb1 inside
        // the temporary folder; nothing needs to exist there for the link to be made.
        QFile::link("../../" + device, roots_.byLabel + "/" + encodedName);
    }

    void write(const QString& name, const QByteArray& bytes) { dir_.write(name, bytes); }

    void setMountInfo(const QByteArray& text) { dir_.write("proc/self/mountinfo", text); }

    void install() const { setVolumeRoots(roots_); }
    QString path() const { return dir_.path(); }

private:
    static void link(const QString& at, const QString& target) { QFile::link(target, at); }

    TempDir dir_;
    VolumeRoots roots_;
};

}  // namespace kcvtest
