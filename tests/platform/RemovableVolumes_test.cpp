/*
 * Tests the mount and removable-disk functions on a made-up machine that FakeVolumes builds from
 * sysfs device paths, disk labels and a mountinfo text and installs before any call. They cover
 * which mounts are listed and in what order, the rule that marks a block device removable, the
 * mount a path belongs to, the decoding of escaped names, and a missing mountinfo.
 */
#include "support/FakeVolumes.h"

#include <gtest/gtest.h>

namespace {

// A laptop with a SATA disk, a USB card reader, an SD slot, an internal reader flagged removable, a
// second mount of the USB card, a bind mount of one of its folders and a tmpfs.
void describeMachine(kcvtest::FakeVolumes& fake)
{
    // addDisk takes the device's sysfs folder, its name, its removable flag and its partitions;
    // only sdc is flagged, so sdb and mmcblk0 must be found removable through their USB and SD
    // paths.
    fake.addDisk("devices/pci0000:00/ata1/host0/block", "sda", false, {"sda1", "sda2"});
    fake.addDisk("devices/pci0000:00/usb1/1-1/host6/block", "sdb", false, {"sdb1"});
    fake.addDisk("devices/platform/mmc0/mmc0:0001/block", "mmcblk0", false, {"mmcblk0p1"});
    fake.addDisk("devices/pci0000:00/ata2/host1/block", "sdc", true, {"sdc1"});
    fake.addDisk("devices/platform/mmc1/mmc1:0001/block", "mmcblk1", false, {"mmcblk1p1"});
    // mmcblk1's type is MMC and mmcblk0's is SD; only the SD one counts as removable.
    fake.write("sys/devices/platform/mmc1/mmc1:0001/block/mmcblk1/device/type", "MMC\n");
    fake.write("sys/devices/platform/mmc0/mmc0:0001/block/mmcblk0/device/type", "SD\n");
    fake.addLabel("MY\\x20CARD", "sdb1");
    fake.addLabel("SD", "mmcblk0p1");
    fake.addLabel("ROOT", "sda2");
    // Mount 33 mounts sdb1 a second time, 34 mounts its DCIM folder, 35 is a tmpfs, and the last
    // line cannot be parsed and must be skipped.
    fake.setMountInfo(
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "30 22 8:17 / /media/me/MY\\040CARD rw,nosuid shared:2 - vfat /dev/sdb1 rw\n"
        "31 22 179:1 / /media/me/SD rw - exfat /dev/mmcblk0p1 rw\n"
        "32 22 8:33 / /mnt/reader rw - vfat /dev/sdc1 rw\n"
        "33 22 8:17 / /srv/again rw - vfat /dev/sdb1 rw\n"
        "34 22 8:17 /DCIM /srv/dcim rw - vfat /dev/sdb1 rw\n"
        "35 22 0:40 / /tmp rw,nosuid - tmpfs tmpfs rw\n"
        "garbage line\n");
    fake.install();
}

}  // namespace

TEST(RemovableVolumes, ListsRemovableMountsSortedWithLabels)
{
    kcvtest::FakeVolumes fake;
    describeMachine(fake);

    const QList<MountedVolume> all = mountedVolumes();
    QStringList roots;
    for (const MountedVolume& v : all)
        roots << v.mountRoot;
    // Only device mounts of a filesystem root are listed, each device once with its first mount,
    // so /srv/again, /srv/dcim and /tmp are left out; \040 becomes a blank and each root ends in
    // '/'.
    EXPECT_EQ(roots, QStringList({"/", "/media/me/MY CARD/", "/media/me/SD/", "/mnt/reader/"}));

    const QList<MountedVolume> removable = removableVolumes();
    // The ATA disk sda2 is the only listed mount that is not removable.
    ASSERT_EQ(removable.size(), 3);
    EXPECT_EQ(removable[0].mountRoot, "/media/me/MY CARD/");
    EXPECT_EQ(removable[0].device, "/dev/sdb1");
    EXPECT_EQ(removable[0].label, "MY CARD");
    EXPECT_EQ(removable[0].fsType, "vfat");
    EXPECT_EQ(removable[1].label, "SD");
    EXPECT_EQ(removable[2].label, "");
    EXPECT_EQ(volumeDisplayName(removable[0]), "MY CARD (/media/me/MY CARD/)");
    // sdc1 has no label, so the display name falls back to "Removable Disk".
    EXPECT_EQ(volumeDisplayName(removable[2]), "Removable Disk (/mnt/reader/)");
}

TEST(RemovableVolumes, RemovableRule)
{
    kcvtest::FakeVolumes fake;
    describeMachine(fake);
    // A name is accepted with or without /dev/ and as a whole disk; mmcblk7 is not described and
    // still counts as removable, while an NVMe partition, the MMC partition and an empty name do
    // not.
    const std::pair<const char*, bool> cases[] = {
        {"sdb1", true},       {"/dev/sdb1", true},  {"sdb", true},   {"mmcblk0p1", true},
        {"mmcblk7", true},    {"sdc1", true},       {"sda2", false}, {"/dev/sda", false},
        {"nvme0n1p1", false}, {"mmcblk1p1", false}, {"", false},
    };
    for (const auto& [device, removable] : cases)
        EXPECT_EQ(isRemovableBlockDevice(QString::fromLatin1(device)), removable) << device;
}

TEST(RemovableVolumes, VolumeOfPathTakesTheDeepestMount)
{
    kcvtest::FakeVolumes fake;
    describeMachine(fake);
    // Unlike the list, this search uses every mount, bind and tmpfs included, and takes the
    // longest root the path lies in; a path equal to a root without its slash still matches.
    const std::pair<const char*, const char*> cases[] = {
        {"/media/me/MY CARD/VIDEO/a.avi", "/media/me/MY CARD/"},
        {"/media/me/MY CARD", "/media/me/MY CARD/"},
        {"/srv/dcim/100/x.jpg", "/srv/dcim/"},
        {"/tmp/x", "/tmp/"},
        {"/home/me", "/"},
    };
    for (const auto& [path, root] : cases) {
        MountedVolume v;
        ASSERT_TRUE(volumeOfPath(QString::fromUtf8(path), &v)) << path;
        EXPECT_EQ(v.mountRoot, QString::fromUtf8(root)) << path;
    }
    MountedVolume tmp;
    volumeOfPath("/tmp/x", &tmp);
    EXPECT_EQ(tmp.fsType, "tmpfs");
    EXPECT_FALSE(tmp.removable);
}

TEST(RemovableVolumes, EscapesAreDecoded)
{
    // Escapes are three octal digits; "\\04" is too short and stays as written, and three escaped
    // bytes together form one UTF-8 character.
    EXPECT_EQ(decodeMountInfoField("a\\040b\\011c\\134d\\012e"), "a b\tc\\d\ne");
    EXPECT_EQ(decodeMountInfoField("end\\04"), "end\\04");
    EXPECT_EQ(decodeMountInfoField("\\355\\225\\234"), QString::fromUtf8("한"));
    EXPECT_EQ(decodeLabelName("MY\\x20CARD\\x2fX"), "MY CARD/X");
    // Bad or short hex escapes in a label stay as written.
    EXPECT_EQ(decodeLabelName("\\xzz\\x2"), "\\xzz\\x2");
}

TEST(RemovableVolumes, MissingMountInfoMeansNoVolumes)
{
    VolumeRoots roots;
    roots.mountInfo = "/nonexistent/mountinfo";
    setVolumeRoots(roots);
    EXPECT_TRUE(mountedVolumes().isEmpty());
    // With no mountinfo file no volume is known, and volumeOfPath accepts a null output here.
    EXPECT_FALSE(volumeOfPath("/", nullptr));
}
