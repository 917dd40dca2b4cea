/*
 * Tests the volume guard and RawVolume against a fake machine built under a temporary folder.
 * FakeMachine lays out sysfs-style block nodes, /proc/self/mountinfo, /proc/swaps and a /dev
 * folder, and its DeviceRoots point the code under test at that tree. Disks and partitions are
 * real folders, reached through symlinks in sys/class/block and sys/dev/block. Each test builds a
 * machine, usually the laptop from buildLaptop, and adds or changes entries. It then queries
 * IsFormattableVolume, PinVolume, CheckPinnedVolume, BlockDeviceOfMountRoot or RawVolume::open.
 */
#include "platform/VolumeGuard.h"

#include "platform/RawVolume.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// A machine described by a small sysfs, proc and /dev tree.
class FakeMachine {
public:
    // Every machine starts with the root file system on 8:1, which buildLaptop gives to sda1.
    FakeMachine()
    {
        roots.sys = dir.path() + "/sys";
        roots.proc = dir.path() + "/proc";
        roots.dev = dir.path() + "/dev";
        for (const char* d : {"/sys/class/block", "/sys/dev/block", "/proc/self", "/dev"})
            QDir().mkpath(dir.path() + d);
        mountinfo("1 0 8:1 / / rw - ext4 /dev/sda1 rw");
    }

    // The defaults describe a non-removable disk on a USB bus path, and the helpers below override
    // fields.
    struct Disk {
        QString removable = "0";
        QString type;  // mmc cards only: "SD" or "MMC"
        QString serial;
        // Value of the size attribute, which sysfs gives in 512-byte sectors.
        QString size = "62333952";
        QString bus = "pci0000:00/usb1/1-1/host6/target6:0:0/6:0:0:0";
    };

    // Creates the disk folder under its bus path and links it by name and by device number.
    // diskseq is fixed at 7, so a test can later mark the card as changed by writing another
    // value.
    QString addDisk(const QString& name, const QString& devno, const Disk& d)
    {
        const QString node = dir.path() + "/sys/devices/" + d.bus + "/block/" + name;
        put(node + "/dev", devno);
        put(node + "/removable", d.removable);
        put(node + "/size", d.size);
        put(node + "/diskseq", "7");
        put(node + "/device/vendor", "Generic");
        put(node + "/device/model", "Card Reader");
        // The type and serial files are written only when set, so a disk can lack them.
        if (!d.type.isEmpty())
            put(node + "/device/type", d.type);
        if (!d.serial.isEmpty())
            put(node + "/device/serial", d.serial);
        QDir().mkpath(node + "/holders");
        QDir().mkpath(node + "/slaves");
        link(node, name, devno);
        return node;
    }

    // Nests the partition inside the disk's real folder, found by resolving the class/block
    // symlink, so the disk must be added first. start and size are in sectors.
    QString addPartition(const QString& disk, const QString& name, const QString& devno, quint64 start,
                         quint64 size)
    {
        const QString node =
            QFileInfo(dir.path() + "/sys/class/block/" + disk).canonicalFilePath() + "/" + name;
        put(node + "/dev", devno);
        put(node + "/partition", "1");
        put(node + "/start", QString::number(start));
        put(node + "/size", QString::number(size));
        QDir().mkpath(node + "/holders");
        link(node, name, devno);
        return node;
    }

    // Virtual devices live under devices/virtual. Each slave becomes an empty file in slaves/ that
    // names the device underneath.
    QString addVirtual(const QString& name, const QString& devno, const QStringList& slaves = {})
    {
        const QString node = dir.path() + "/sys/devices/virtual/block/" + name;
        put(node + "/dev", devno);
        put(node + "/removable", "0");
        put(node + "/size", "1000");
        QDir().mkpath(node + "/holders");
        for (const QString& s : slaves)
            put(node + "/slaves/" + s, "");
        link(node, name, devno);
        return node;
    }

    // Marks name as held by holderName, like a partition claimed by a mapped device.
    void holder(const QString& name, const QString& holderName)
    {
        put(QFileInfo(dir.path() + "/sys/class/block/" + name).canonicalFilePath() + "/holders/" + holderName,
            "");
    }

    void mountinfo(const QString& line) { append(dir.path() + "/proc/self/mountinfo", line); }
    // Writes the column header only on the first call, then one partition line per swap.
    void swap(const QString& file)
    {
        const QString path = dir.path() + "/proc/swaps";
        if (!QFile::exists(path))
            append(path, "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority");
        append(path, file + "                               partition\t8388604\t\t0\t\t-2");
    }

    // Overwrites an attribute file, creating its parent folders. The trailing newline matches how
    // sysfs files read.
    void put(const QString& path, const QString& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8() + "\n");
    }

    kcvtest::TempDir dir;
    DeviceRoots roots;

private:
    // Two symlinks per device: one by name and one by major:minor.
    void link(const QString& node, const QString& name, const QString& devno)
    {
        QFile::link(node, dir.path() + "/sys/class/block/" + name);
        QFile::link(node, dir.path() + "/sys/dev/block/" + devno);
    }
    void append(const QString& path, const QString& line)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(line.toUtf8() + "\n");
    }
};

// A removable USB reader with a serial, used for most cards.
FakeMachine::Disk usbReader()
{
    FakeMachine::Disk d;
    d.removable = "1";
    d.serial = "000000264001";
    return d;
}

// An mmc device on an mmc host path. It stays non-removable, so only type tells an SD card from
// soldered eMMC.
FakeMachine::Disk mmcSlot(const QString& type)
{
    FakeMachine::Disk d;
    d.type = type;
    d.bus = "pci0000:00/0000:00:14.5/mmc_host/mmc0/mmc0:aaaa";
    return d;
}

// A laptop (fixed SATA disk holding /), a USB card reader and a built-in SD slot with a card each.
void buildLaptop(FakeMachine& m)
{
    FakeMachine::Disk sata;
    sata.bus = "pci0000:00/ata1/host0/target0:0:0/0:0:0:0";
    m.addDisk("sda", "8:0", sata);
    // sda1 is 8:1, the root file system in the constructor's mountinfo.
    m.addPartition("sda", "sda1", "8:1", 2048, 500000000);
    m.addDisk("sdb", "8:16", usbReader());
    // sdb1 starts at sector 8192 and spans 62325760 sectors, the values PinVolume is checked
    // against below.
    m.addPartition("sdb", "sdb1", "8:17", 8192, 62325760);
    m.addDisk("mmcblk0", "179:0", mmcSlot("SD"));
    m.addPartition("mmcblk0", "mmcblk0p1", "179:1", 8192, 31108096);
}

}  // namespace

TEST(VolumeGuard, OffersRemovableCardsOnly)
{
    FakeMachine m;
    buildLaptop(m);
    m.addDisk("mmcblk1", "179:8", mmcSlot("MMC"));  // eMMC soldered on the board
    m.addPartition("mmcblk1", "mmcblk1p1", "179:9", 2048, 100000);
    FakeMachine::Disk stick = usbReader();
    stick.serial = "SYSTEMSTICK";
    m.addDisk("sdc", "8:32", stick);  // a USB stick the system runs from
    m.addPartition("sdc", "sdc1", "8:33", 2048, 1000000);
    m.addPartition("sdc", "sdc2", "8:34", 1002048, 1000000);
    // Mounts sdc1, so sdc2 is refused through its disk.
    m.mountinfo("30 1 8:33 / /home rw - ext4 /dev/sdc1 rw");
    m.addDisk("sdd", "8:48", usbReader());  // a card that is part of a mapped device
    m.addPartition("sdd", "sdd1", "8:49", 2048, 1000000);
    m.holder("sdd1", "dm-1");
    m.addDisk("sde", "8:64", usbReader());  // a card holding active swap
    m.addPartition("sde", "sde1", "8:65", 2048, 1000000);
    m.addPartition("sde", "sde2", "8:66", 1002048, 1000000);
    m.swap("/dev/sde2");
    m.addDisk("sdf", "8:80", usbReader());  // root on a volume group over a removable disk
    m.addPartition("sdf", "sdf1", "8:81", 2048, 1000000);
    m.addPartition("sdf", "sdf2", "8:82", 1002048, 1000000);
    // dm-0 is built on sdf2 and mounted below, so sdf1 is refused through the disk they share.
    m.addVirtual("dm-0", "253:0", {"sdf2"});
    m.put(m.dir.path() + "/sys/devices/virtual/block/dm-0/dm/name", "vg-root");
    m.mountinfo("31 1 253:0 / /var rw - ext4 /dev/mapper/vg-root rw");
    // No partitions: the whole disk holds the file system, so the whole disk is offered.
    m.addDisk("sdg", "8:96", usbReader());  // a card formatted without a partition table
    m.addVirtual("loop0", "7:0");

    const struct {
        const char* name;
        bool offered;
    } cases[] = {
        {"sdb1", true},    {"mmcblk0p1", true},
        {"sdg", true},     {"sdb", false},        // whole disk of a partitioned card
        {"sda1", false},                          // fixed laptop disk
        {"sda", false},    {"mmcblk1p1", false},  // eMMC
        {"sdc2", false},                          // its disk holds /home
        {"sdd1", false},                          // held
        {"sde1", false},                          // its disk holds swap
        {"sdf1", false},                          // its disk is under the root volume group
        {"loop0", false},  {"dm-0", false},
        {"nosuch", false}, {"../sdb1", false},
    };
    // The refusal text is printed when a case fails, to show which rule decided.
    for (const auto& c : cases)
        EXPECT_EQ(IsFormattableVolume(c.name, m.roots), c.offered)
            << c.name << ": " << FormatRefusal(c.name, m.roots).toStdString();
}

TEST(VolumeGuard, PinRefusesAChangedCard)
{
    const struct {
        const char* what;
        // Each change edits the fake tree after pinning: disk is sdb's real folder and part is its
        // sdb1 folder.
        void (*change)(FakeMachine&, const QString& disk, const QString& part);
    } changes[] = {
        {"nothing", [](FakeMachine&, const QString&, const QString&) {}},
        {"size", [](FakeMachine& m, const QString&, const QString& p) { m.put(p + "/size", "62325761"); }},
        {"start", [](FakeMachine& m, const QString&, const QString& p) { m.put(p + "/start", "2048"); }},
        {"serial",
         [](FakeMachine& m, const QString& d, const QString&) { m.put(d + "/device/serial", "OTHER"); }},
        {"media", [](FakeMachine& m, const QString& d, const QString&) { m.put(d + "/diskseq", "8"); }},
        {"device number",
         [](FakeMachine& m, const QString&, const QString& p) { m.put(p + "/dev", "8:33"); }},
        {"now mounted as /", [](FakeMachine& m, const QString&,
                                const QString&) { m.mountinfo("40 1 8:17 / / rw - vfat /dev/sdb1 rw"); }},
    };
    // A fresh machine for each change, so changes do not accumulate.
    for (const auto& c : changes) {
        FakeMachine m;
        buildLaptop(m);
        VolumeRef ref;
        QString why;
        ASSERT_TRUE(PinVolume("sdb1", &ref, &why, m.roots)) << why.toStdString();
        EXPECT_EQ(ref.kind, VolumeRef::Kind::Device);
        EXPECT_EQ(ref.path, m.roots.dev + "/sdb1");
        EXPECT_EQ(ref.diskName, "sdb");
        EXPECT_EQ(ref.startSector, 8192u);
        EXPECT_EQ(ref.sizeSectors, 62325760u);
        const QString disk = QFileInfo(m.roots.sys + "/class/block/sdb").canonicalFilePath();
        c.change(m, disk, disk + "/sdb1");
        // Only the unchanged case passes the check. Every edit, including a new mount of the card
        // as /, must be detected.
        EXPECT_EQ(CheckPinnedVolume(ref, m.roots).isEmpty(), QString(c.what) == "nothing") << c.what;
    }
}

TEST(VolumeGuard, FindsTheDeviceOfAMountRoot)
{
    FakeMachine m;
    buildLaptop(m);
    // mountinfo escapes the space in the mount point as \040, and the lookup must unescape it to
    // match.
    m.mountinfo("36 25 8:17 / /media/u/MY\\040CARD rw,nosuid shared:1 - vfat /dev/sdb1 rw,uid=1000");
    // A FUSE mount on a device number that has no block device behind it.
    m.mountinfo("37 25 0:45 / /media/u/share rw - fuse.sshfs host:/x rw");
    EXPECT_EQ(BlockDeviceOfMountRoot("/media/u/MY CARD/", m.roots), "sdb1");
    EXPECT_EQ(BlockDeviceOfMountRoot("/media/u/MY CARD", m.roots), "sdb1");
    // A non-block mount and an unknown path both give an empty name.
    EXPECT_EQ(BlockDeviceOfMountRoot("/media/u/share/", m.roots), QString());
    EXPECT_EQ(BlockDeviceOfMountRoot("/media/u/none/", m.roots), QString());
}

// A pinned device is written only through a block device with the pinned number: a node that
// is anything else, or a card that changed, is refused before a byte is written.
TEST(VolumeGuard, RawVolumeChecksThePinBeforeAndAfterOpening)
{
    FakeMachine m;
    buildLaptop(m);
    VolumeRef ref;
    ASSERT_TRUE(PinVolume("sdb1", &ref, nullptr, m.roots));
    // dev/sdb1 is a regular file here, not a block device, so open must refuse it.
    QFile node(m.roots.dev + "/sdb1");
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.write(QByteArray(8192, 'c'));
    node.close();

    RawVolume volume;
    EXPECT_EQ(volume.open(ref, m.roots), RawVolume::OpenFailed);
    EXPECT_FALSE(volume.isOpen());

    // Shrinks sdb1's size in sysfs, so the pin no longer matches.
    m.put(QFileInfo(m.roots.sys + "/class/block/sdb1").canonicalFilePath() + "/size", "100");
    EXPECT_EQ(volume.open(ref, m.roots), RawVolume::OpenFailed);
    EXPECT_TRUE(volume.errorString().contains("changed")) << volume.errorString().toStdString();
    // Neither refusal touched the node's 8192 bytes.
    EXPECT_EQ(kcvtest::readAll(m.roots.dev + "/sdb1"), QByteArray(8192, 'c'));
}
