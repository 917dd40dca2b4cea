#pragma once
// A machine with two removable cards for the SD card dialog's tests: sdb1 ("CARD_A") and mmcblk0p1
// ("CARD_B") mounted at temp folders, sparse images behind them, and an empty desktop folder. The
// images are big enough for a FAT32 file system of 64 KiB clusters (the mount roots are temp folders
// on a big disk, so a format takes them for big cards).

#include "FatImage.h"
#include "support/FakeCardAccess.h"
#include "support/FakeVolumes.h"
#include "support/TempDir.h"

#include <QtCore/QDir>

namespace kcvtest {

class CardMachine {
public:
    explicit CardMachine(qint64 imageBytes = 4608LL << 20)
    {
        rootA = mounts.file("CARD_A") + "/";
        rootB = mounts.file("CARD_B") + "/";
        QDir().mkpath(rootA);
        QDir().mkpath(rootB);
        volumes.addDisk("devices/pci0/usb1/1-1/block", "sdb", true, {"sdb1"});
        volumes.addDisk("devices/platform/mmc0/block", "mmcblk0", false, {"mmcblk0p1"});
        volumes.write("sys/devices/platform/mmc0/block/mmcblk0/device/type", "SD\n");
        volumes.addLabel("CARD_A", "sdb1");
        volumes.addLabel("CARD_B", "mmcblk0p1");
        volumes.setMountInfo(("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                              "2 1 8:17 / " +
                              rootA.chopped(1) +
                              " rw - vfat /dev/sdb1 rw\n"
                              "3 1 179:1 / " +
                              rootB.chopped(1) + " rw - vfat /dev/mmcblk0p1 rw\n")
                                 .toUtf8());
        volumes.install();
        imageA = fatimage::makeSparse(images, "a.img", imageBytes);
        imageB = fatimage::makeSparse(images, "b.img", imageBytes);
        access.addCard("sdb1", imageA, rootA);
        access.addCard("mmcblk0p1", imageB, rootB);
        desktop = home.path();
    }

    TempDir mounts, images, home;
    FakeVolumes volumes;
    FakeCardAccess access;
    QString rootA, rootB, imageA, imageB, desktop;
};

}  // namespace kcvtest
