/*
 * Lists mounted block devices by parsing mountinfo, then asks sysfs whether each one's disk is
 * removable and the by-label folder for its label. All three source paths come from one
 * VolumeRoots kept under a mutex and copied out per call, so setVolumeRoots affects only calls
 * made after it. readMounts feeds both mountedVolumes and removableVolumes (whole file systems,
 * each device once) and volumeOfPath (every mount, for the longest matching root).
 */
#include "platform/RemovableVolumes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSet>

#include <algorithm>

namespace {

QMutex g_rootsLock;

VolumeRoots& roots()
{
    static VolumeRoots r;
    return r;
}

// A result of -1 makes the caller keep the escape as literal text.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString deviceBaseName(const QString& device)
{
    QString name = device;
    // A link such as /dev/disk/by-uuid/... or /dev/mapper/... names the node it points to.
    if (name.startsWith('/')) {
        // The canonical path is empty for a broken link; the name is then used as given.
        const QString real = QFileInfo(name).canonicalFilePath();
        if (!real.isEmpty())
            name = real;
    }
    // With no slash, lastIndexOf gives -1 and the whole name is kept: "/dev/sdb1" and "sdb1" both
    // give "sdb1".
    return name.mid(name.lastIndexOf('/') + 1);
}

QString readFirstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // trimmed() drops the newline, so a file holding "1\n" compares equal to "1".
    return QString::fromLatin1(file.readLine(64)).trimmed();
}

}  // namespace

void setVolumeRoots(const VolumeRoots& r)
{
    QMutexLocker lock(&g_rootsLock);
    roots() = r;
}

VolumeRoots volumeRoots()
{
    QMutexLocker lock(&g_rootsLock);
    return roots();
}

QString decodeMountInfoField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // The bound means three bytes follow the backslash; only three octal digits are decoded,
        // so "my\040card" becomes "my card" and any other backslash is copied unchanged.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3 &&
                      std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '7'; });
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    // The bytes are decoded as UTF-8 only at the end, so escaped bytes of one multi-byte character
    // join up again.
    return QString::fromUtf8(out);
}

QString decodeLabelName(const QString& name)
{
    QByteArray out;
    const QByteArray raw = name.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // For example "MY\x20CARD" decodes to "MY CARD"; an escape with a non-hex digit is copied
        // unchanged.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            const int hi = hexValue(QChar(raw[i + 2]));
            const int lo = hexValue(QChar(raw[i + 3]));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

bool isRemovableBlockDevice(const QString& deviceName)
{
    const QString name = deviceBaseName(deviceName);
    if (name.isEmpty())
        return false;
    const QString entry = volumeRoots().sysClassBlock + '/' + name;
    QString path = QFileInfo(entry).canonicalFilePath();
    // With no sysfs entry, only the name prefix can be judged.
    if (path.isEmpty())
        return name.startsWith(QLatin1String("mmcblk"));
    // A partition's own folder sits inside its disk's folder.
    if (QFileInfo::exists(path + QStringLiteral("/partition")))
        path = QFileInfo(path).path();
    const QString disk = path.mid(path.lastIndexOf('/') + 1);
    // An SD slot, but not soldered-on eMMC storage, which the same driver names alike.
    if (disk.startsWith(QLatin1String("mmcblk")))
        return readFirstLine(path + QStringLiteral("/device/type")) != QLatin1String("MMC");
    if (readFirstLine(path + QStringLiteral("/removable")) == QLatin1String("1"))
        return true;
    // The resolved sysfs path of a disk on a USB bus passes through a "/usb" folder.
    return path.contains(QLatin1String("/usb"));
}

QString volumeLabelOfDevice(const QString& device)
{
    const QString name = deviceBaseName(device);
    if (name.isEmpty())
        return {};
    const QDir dir(volumeRoots().byLabel);
    const QFileInfoList links =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString target = link.symLinkTarget();
        // Targets are usually relative, such as "../../sdb1", so only the part after the last
        // slash is compared.
        if (!target.isEmpty() && target.mid(target.lastIndexOf('/') + 1) == name)
            return decodeLabelName(link.fileName());
    }
    return {};
}

namespace {

// Every mount in mountinfo order. With wholeDevicesOnly, only block devices, each once, and only
// mounts of a whole file system (a bind mount of a folder has another root).
QList<MountedVolume> readMounts(bool wholeDevicesOnly)
{
    // The file is read anew on every call, so each call reflects the current mounts.
    QFile file(volumeRoots().mountInfo);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<MountedVolume> volumes;
    QSet<QString> seen;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        // Fields before the lone "-" are the IDs, major:minor, the root within the file system,
        // the mount point and options; after it come the type and the source. At least six must
        // come first.
        if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size())
            continue;
        const QString device = decodeMountInfoField(fields[dash + 2]);
        const bool block = device.startsWith(QLatin1String("/dev/"));
        // A root other than "/" marks a mount of a folder inside the file system.
        if (wholeDevicesOnly && (!block || fields[3] != "/" || seen.contains(device)))
            continue;
        seen.insert(device);
        MountedVolume volume;
        volume.device = device;
        volume.mountRoot = decodeMountInfoField(fields[4]);
        // The trailing slash makes prefix matching respect whole folder names: "/media/card/" is
        // not a prefix of "/media/card2/x/".
        if (!volume.mountRoot.endsWith('/'))
            volume.mountRoot += '/';
        volume.fsType = decodeMountInfoField(fields[dash + 1]);
        if (block) {
            volume.label = volumeLabelOfDevice(device);
            volume.removable = isRemovableBlockDevice(device);
        }
        volumes.append(volume);
    }
    return volumes;
}

}  // namespace

QList<MountedVolume> mountedVolumes()
{
    return readMounts(true);
}

QList<MountedVolume> removableVolumes()
{
    QList<MountedVolume> volumes = mountedVolumes();
    volumes.removeIf([](const MountedVolume& v) { return !v.removable; });
    std::sort(volumes.begin(), volumes.end(),
              [](const MountedVolume& a, const MountedVolume& b) { return a.mountRoot < b.mountRoot; });
    return volumes;
}

bool volumeOfPath(const QString& path, MountedVolume* volume)
{
    if (path.isEmpty())
        return false;
    // The path is made absolute and cleaned textually; links are not resolved and the path need
    // not exist.
    QString where = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!where.endsWith('/'))
        where += '/';
    const MountedVolume* best = nullptr;
    const QList<MountedVolume> volumes = readMounts(false);
    for (const MountedVolume& v : volumes) {
        // A later mount on the same root hides the earlier one.
        if (where.startsWith(v.mountRoot) && (!best || v.mountRoot.size() >= best->mountRoot.size()))
            best = &v;
    }
    if (!best)
        return false;
    // A null volume only asks whether any mount holds the path.
    if (volume)
        *volume = *best;
    return true;
}

QString volumeDisplayName(const MountedVolume& volume)
{
    const QString label = volume.label.isEmpty() ? QStringLiteral("Removable Disk") : volume.label;
    return label + QStringLiteral(" (") + volume.mountRoot + ')';
}
