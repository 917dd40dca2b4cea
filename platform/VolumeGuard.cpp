/*
 * Decides from sysfs and proc, read under the roots in DeviceRoots, whether a kernel block device
 * may be written raw, and records and rechecks the identity of an accepted one. FormatRefusal
 * resolves the name to its sysfs node and the node of its disk. It then refuses, in order, virtual
 * devices, disks without the removable or SD mark, anything with holders, a whole disk that has
 * partitions, and any disk under a system mount or swap. systemDisks finds those disks by parsing
 * mountinfo and swaps and following slaves down to the base disks. PinVolume repeats the refusal
 * checks before it records numbers, identity, start and size, and CheckPinnedVolume pins again and
 * compares.
 */
#include "platform/VolumeGuard.h"

#include "platform/RemovableVolumes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <sys/sysmacros.h>

namespace {

// Compared with exact, slash-trimmed mount points: a disk holding "/home" counts, one holding only
// "/home/u/x" does not.
const QStringList kSystemMounts = {QStringLiteral("/"),         QStringLiteral("/boot"),
                                   QStringLiteral("/boot/efi"), QStringLiteral("/usr"),
                                   QStringLiteral("/var"),      QStringLiteral("/home")};

// Tested as prefixes of the disk name, so "loop0", "dm-3" and a partition such as "loop0p1" of
// such a disk are all refused.
const QStringList kVirtualPrefixes = {QStringLiteral("loop"), QStringLiteral("dm-"),  QStringLiteral("md"),
                                      QStringLiteral("nbd"),  QStringLiteral("zram"), QStringLiteral("sr"),
                                      QStringLiteral("ram")};

// One read of at most 512 bytes, trimmed. A missing file and an empty file both give an empty
// string, so callers compare against exact values.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QString();
    char buffer[512];
    const qint64 n = f.read(buffer, sizeof buffer);
    return n > 0 ? QString::fromUtf8(buffer, n).trimmed() : QString();
}

struct MountEntry {
    QString devNumber;  // "maj:min"
    QString mountPoint;
    QString source;
};

// In a mountinfo line such as "36 35 8:17 / /media/u/CARD rw - vfat /dev/sdb1 rw", index 2 is
// "8:17", index 4 the mount point, and the lone "-" at index 6 puts the source at index 8. Lines
// with too few fields, no separator or no source are skipped, and an unreadable file gives an
// empty list.
QList<MountEntry> readMounts(const DeviceRoots& roots)
{
    QList<MountEntry> mounts;
    QFile f(roots.proc + QStringLiteral("/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return mounts;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
            continue;
        mounts.append({QString::fromLatin1(fields[2]), decodeMountInfoField(fields[4]),
                       decodeMountInfoField(fields[dash + 2])});
    }
    return mounts;
}

// "/media/u/CARD//" becomes "/media/u/CARD", while "/" and "///" both end as "/".
QString cleanMountPoint(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// The sysfs node of a block device by kernel name, with symlinks resolved; empty when unknown.
QString nodeOfName(const QString& name, const DeviceRoots& roots)
{
    // Rejecting '/' and a leading '.' keeps names such as "../x" from leaving class/block.
    // canonicalFilePath is empty when the path does not exist.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
        return QString();
    return QFileInfo(roots.sys + QStringLiteral("/class/block/") + name).canonicalFilePath();
}

// Empty when the "maj:min" number has no link, for example a mount with no block device behind it.
QString nodeOfDevNumber(const QString& devNumber, const DeviceRoots& roots)
{
    return QFileInfo(roots.sys + QStringLiteral("/dev/block/") + devNumber).canonicalFilePath();
}

bool isPartitionNode(const QString& node)
{
    return QFileInfo::exists(node + QStringLiteral("/partition"));
}

// A partition's sysfs directory sits inside its disk's directory: ".../block/sdb/sdb1" gives
// ".../block/sdb".
QString diskNodeOf(const QString& node)
{
    return isPartitionNode(node) ? QFileInfo(node).path() : node;
}

QStringList entriesOf(const QString& dir)
{
    // QDir::System also lists symlinks that point nowhere, so a dangling slaves or holders link
    // still counts. A missing directory lists nothing.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

// The physical disks under a node: through the slaves of device-mapper and md devices.
void collectBaseDisks(const QString& node, const DeviceRoots& roots, QSet<QString>* disks, int depth = 0)
{
    // The depth bound ends descent through cycles. An empty node, that is an unresolved slave,
    // adds nothing.
    if (node.isEmpty() || depth > 16)
        return;
    const QStringList slaves = entriesOf(node + QStringLiteral("/slaves"));
    if (slaves.isEmpty()) {
        // A node with no slaves is a leaf, and its partition maps to its disk: dm-0 over sda2 adds
        // "sda".
        disks->insert(QFileInfo(diskNodeOf(node)).fileName());
        return;
    }
    for (const QString& slave : slaves)
        collectBaseDisks(nodeOfName(slave, roots), roots, disks, depth + 1);
}

QString nameOfDevPath(const QString& devPath, const DeviceRoots& roots)
{
    if (!devPath.startsWith(QStringLiteral("/dev/")))
        return QString();
    // "/dev/sdb1" gives "sdb1". Any other path under /dev gives its last component, and a path
    // outside /dev gives an empty string.
    const QString rest = devPath.mid(5);
    if (rest.startsWith(QStringLiteral("mapper/"))) {
        const QString dmName = rest.mid(7);
        // "/dev/mapper/NAME" is matched by scanning the dm-* devices for one whose dm/name equals
        // NAME.
        for (const QString& name : entriesOf(roots.sys + QStringLiteral("/class/block"))) {
            if (name.startsWith(QStringLiteral("dm-")) &&
                readText(nodeOfName(name, roots) + QStringLiteral("/dm/name")) == dmName)
                return name;
        }
        return QString();
    }
    return QFileInfo(rest).fileName();
}

QString nodeOfMount(const MountEntry& m, const DeviceRoots& roots)
{
    QString node = nodeOfDevNumber(m.devNumber, roots);
    // The source path is used only when the device number has no sysfs link.
    if (node.isEmpty())
        node = nodeOfName(nameOfDevPath(m.source, roots), roots);
    return node;
}

// Disks that hold a system mount or active swap.
QSet<QString> systemDisks(const DeviceRoots& roots)
{
    QSet<QString> disks;
    const QList<MountEntry> mounts = readMounts(roots);
    for (const MountEntry& m : mounts) {
        if (kSystemMounts.contains(cleanMountPoint(m.mountPoint)))
            collectBaseDisks(nodeOfMount(m, roots), roots, &disks);
    }
    QFile swaps(roots.proc + QStringLiteral("/swaps"));
    if (swaps.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = swaps.readAll().split('\n');
        // Index 0 is the header line of the swaps file.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList fields = QString::fromUtf8(lines[i]).split(u' ', Qt::SkipEmptyParts);
            if (fields.isEmpty())
                continue;
            const QString file = decodeMountInfoField(fields[0].toUtf8());
            if (file.startsWith(QStringLiteral("/dev/"))) {
                collectBaseDisks(nodeOfName(nameOfDevPath(file, roots), roots), roots, &disks);
                continue;
            }
            // A swap file: the disk of the file system it lives on.
            const MountEntry* best = nullptr;
            for (const MountEntry& m : mounts) {
                const QString point = cleanMountPoint(m.mountPoint);
                const bool under = point == QStringLiteral("/") || file == point ||
                                   file.startsWith(point + QLatin1Char('/'));
                if (under && (!best || point.size() > cleanMountPoint(best->mountPoint).size()))
                    best = &m;
            }
            // A swap file with no enclosing mount adds no disk.
            if (best)
                collectBaseDisks(nodeOfMount(*best, roots), roots, &disks);
        }
    }
    return disks;
}

bool isRemovableDisk(const QString& diskName, const QString& diskNode)
{
    // MMC disks are judged by their card type and not by the removable flag, so an eMMC reports a
    // different type and is refused.
    if (diskName.startsWith(QStringLiteral("mmcblk")))
        return readText(diskNode + QStringLiteral("/device/type")) == QStringLiteral("SD");
    return readText(diskNode + QStringLiteral("/removable")) == QStringLiteral("1");
}

quint64 parseDevNumber(const QString& text)
{
    // "8:17" gives makedev(8, 17). Text without exactly one colon gives 0, which PinVolume
    // refuses.
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return 0;
    return makedev(parts[0].toUInt(), parts[1].toUInt());
}

QString diskIdentityOf(const QString& diskNode)
{
    QStringList parts;
    // Missing attributes read empty but keep their place, so the string always has seven slots. A
    // change in any of them makes the pin differ.
    for (const char* file :
         {"device/cid", "device/serial", "device/wwid", "device/vendor", "device/model", "diskseq", "size"})
        parts << readText(diskNode + QLatin1Char('/') + QLatin1String(file));
    return parts.join(u'|');
}

}  // namespace

QString FormatRefusal(const QString& name, const DeviceRoots& roots)
{
    const QString node = nodeOfName(name, roots);
    if (node.isEmpty())
        return QStringLiteral("%1 is not a block device").arg(name);
    const QString diskNode = diskNodeOf(node);
    const QString diskName = QFileInfo(diskNode).fileName();
    for (const QString& prefix : kVirtualPrefixes) {
        if (diskName.startsWith(prefix))
            return QStringLiteral("%1 is a virtual or stacked device").arg(name);
    }
    // Devices under the virtual tree are refused even when no prefix matched.
    if (diskNode.contains(QStringLiteral("/devices/virtual/")))
        return QStringLiteral("%1 is a virtual device").arg(name);
    if (!isRemovableDisk(diskName, diskNode))
        return QStringLiteral("%1 is not on a removable disk").arg(name);
    // A holder on the partition or on its disk means some block device is stacked on it.
    if (!entriesOf(node + QStringLiteral("/holders")).isEmpty() ||
        !entriesOf(diskNode + QStringLiteral("/holders")).isEmpty())
        return QStringLiteral("%1 is in use by another block device").arg(name);
    // A whole disk is accepted only when none of its sysfs children is a partition.
    if (node == diskNode) {
        for (const QString& child : entriesOf(diskNode)) {
            if (isPartitionNode(diskNode + QLatin1Char('/') + child))
                return QStringLiteral("%1 is a partitioned disk; choose its partition").arg(name);
        }
    }
    // This check runs last because it reads mountinfo and swaps and walks the slaves.
    if (systemDisks(roots).contains(diskName))
        return QStringLiteral("%1 is on a disk that holds the system or swap").arg(name);
    return QString();
}

bool PinVolume(const QString& name, VolumeRef* ref, QString* why, const DeviceRoots& roots)
{
    const QString refusal = FormatRefusal(name, roots);
    if (!refusal.isEmpty()) {
        if (why)
            *why = refusal;
        return false;
    }
    const QString node = nodeOfName(name, roots);
    const QString diskNode = diskNodeOf(node);
    VolumeRef pinned;
    pinned.kind = VolumeRef::Kind::Device;
    pinned.name = name;
    pinned.path = roots.dev + QLatin1Char('/') + name;
    pinned.diskName = QFileInfo(diskNode).fileName();
    pinned.deviceNumber = parseDevNumber(readText(node + QStringLiteral("/dev")));
    pinned.diskDeviceNumber = parseDevNumber(readText(diskNode + QStringLiteral("/dev")));
    pinned.diskIdentity = diskIdentityOf(diskNode);
    // A whole disk starts at 0; a partition's start comes from its sysfs "start".
    pinned.startSector = node == diskNode ? 0 : readText(node + QStringLiteral("/start")).toULongLong();
    pinned.sizeSectors = readText(node + QStringLiteral("/size")).toULongLong();
    // A zero device number comes from unparseable "dev" text. Refusing it and a zero size keeps
    // both out of any pin.
    if (pinned.deviceNumber == 0 || pinned.sizeSectors == 0) {
        if (why)
            *why = QStringLiteral("%1 reports no device number or size").arg(name);
        return false;
    }
    *ref = pinned;
    return true;
}

QString CheckPinnedVolume(const VolumeRef& ref, const DeviceRoots& roots)
{
    if (ref.kind == VolumeRef::Kind::Image)
        return QString();
    if (ref.kind != VolumeRef::Kind::Device)
        return QStringLiteral("no volume chosen");
    VolumeRef now;
    QString why;
    // Re-pinning reruns every refusal check, so a card that has since been mounted as swap fails
    // with that reason.
    if (!PinVolume(ref.name, &now, &why, roots))
        return why;
    // Every identity field except kind and imageSectorSize is compared. A different card in the
    // same slot keeps the name "sdb1" but differs in diskIdentity.
    if (now.path != ref.path || now.diskName != ref.diskName || now.deviceNumber != ref.deviceNumber ||
        now.diskDeviceNumber != ref.diskDeviceNumber || now.diskIdentity != ref.diskIdentity ||
        now.startSector != ref.startSector || now.sizeSectors != ref.sizeSectors)
        return QStringLiteral("the card in %1 changed since it was chosen").arg(ref.name);
    return QString();
}

QString BlockDeviceOfMountRoot(const QString& mountRoot, const DeviceRoots& roots)
{
    const QString wanted = cleanMountPoint(mountRoot);
    const QList<MountEntry> mounts = readMounts(roots);
    // The last mount on a point hides the earlier ones.
    for (qsizetype i = mounts.size() - 1; i >= 0; --i) {
        if (cleanMountPoint(mounts[i].mountPoint) != wanted)
            continue;
        const QString node = nodeOfMount(mounts[i], roots);
        return node.isEmpty() ? QString() : QFileInfo(node).fileName();
    }
    return QString();
}
