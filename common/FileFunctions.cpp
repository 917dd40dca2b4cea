#include "common/FileFunctions.h"

#include "common/ProgramState.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"
#include "platform/RemovableVolumes.h"
#include "platform/StandardFolders.h"
#include "platform/StringTable.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <algorithm>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// An existing path for the name as given, or the one that matches it in another case.
QString existingPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path))
        return path;
    return resolveExistingPath(path);
}

// Reads up to size bytes from the start of a file; false when it cannot be opened.
bool readHead(const QString& path, qsizetype size, QByteArray& head)
{
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    head = file.read(size);
    return true;
}

quint16 le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint16 be16(const QByteArray& b, int at)
{
    return qFromBigEndian<quint16>(b.constData() + at);
}

}  // namespace

void AppendBackslash(QString& path)
{
    // The file-system root is its own folder path; stripping its slash would make it relative.
    if (path == QLatin1String("/"))
        return;
    if (path.endsWith('/'))
        path.chop(1);
    if (!path.isEmpty() && !path.endsWith('/'))
        path += '/';
}

void SplitPath(const QString& path, QString& drive, QString& dir, QString& fname, QString& ext)
{
    constexpr qsizetype kMaxPart = 255;
    const qsizetype slash = path.lastIndexOf('/');
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    drive.clear();
    if (folder.size() > kMaxPart || base.size() > kMaxPart || extension.size() > kMaxPart) {
        dir.clear();
        fname.clear();
        ext.clear();
        return;
    }
    dir = folder;
    fname = base;
    ext = extension;
}

BOOL FileExists(const QString& path)
{
    return existingPath(path).isEmpty() ? FALSE : TRUE;
}

BOOL FolderExists(const QString& path)
{
    const QString found = existingPath(path);
    return !found.isEmpty() && QFileInfo(found).isDir() ? TRUE : FALSE;
}

BOOL DeleteFileOf(const QString& path)
{
    const QString found = existingPath(path);
    if (found.isEmpty() || QFileInfo(found).isDir())
        return FALSE;
    return QFile::remove(found) ? TRUE : FALSE;
}

void CreateFolderTree(const QString& path)
{
    // Folders that exist in another case are used, as they would be on the card's own file system.
    if (!path.isEmpty())
        QDir().mkpath(resolveCardPath(path));
}

BOOL CopyFileMakeFolder(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return FALSE;
    // An existing file or folder whose name differs only in case is the one meant.
    const QString to = resolveCardPath(target);
    const QString from = existingPath(source);
    if (from.isEmpty() || QFileInfo(from).isDir())
        return FALSE;
    // The folder is the target's parent; a bare name or a name directly under "/" needs none.
    QStringList made;
    const qsizetype slash = to.lastIndexOf('/');
    if (slash > 0) {
        const QString folder = to.left(slash);
        if (!FolderExists(folder))
            made = makeFolders(resolveCardPath(folder));
    }
    // Written beside the target and renamed over it, so a failed copy leaves an existing target whole
    // and no folder of its own; the copy keeps the source's modification time, as recordings are told
    // apart by it.
    if (copyFileAtomically(from, to))
        return TRUE;
    removeEmptyFolders(made);
    return FALSE;
}

void ListFilesRecursive(const QString& folder, QStringList& files)
{
    QDir dir(folder);
    QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const int c = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.fileName() < b.fileName();
    });
    for (const QFileInfo& entry : entries) {
        const QString full = folder + '/' + entry.fileName();
        if (entry.isDir()) {
            // A linked folder may point above itself; walking it could loop forever.
            if (!entry.isSymLink())
                ListFilesRecursive(full, files);
        } else if (entry.exists()) {
            files.append(full);
        }
    }
}

void GetDesktopFolder(QString& path)
{
    path = desktopFolder();
}

UINT GetDriveTypeOfPath(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return DRIVE_NO_ROOT_DIR;
    MountedVolume volume;
    if (!volumeOfPath(path, &volume))
        return DRIVE_FIXED;
    if (volume.removable)
        return DRIVE_REMOVABLE;
    static const QStringList remote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p"};
    static const QStringList optical = {"iso9660", "udf"};
    static const QStringList ram = {"tmpfs", "ramfs"};
    if (remote.contains(volume.fsType))
        return DRIVE_REMOTE;
    if (optical.contains(volume.fsType))
        return DRIVE_CDROM;
    if (ram.contains(volume.fsType))
        return DRIVE_RAMDISK;
    return DRIVE_FIXED;
}

BOOL DriveRootExists(const QString& path)
{
    return GetDriveTypeOfPath(path) != DRIVE_NO_ROOT_DIR ? TRUE : FALSE;
}

BOOL IsRemovableDrive(int index)
{
    const QList<MountedVolume> volumes = removableVolumes();
    return index >= 0 && index < volumes.size() ? TRUE : FALSE;
}

int GetRemovableDrives(QStringList& roots)
{
    const QList<MountedVolume> volumes = removableVolumes();
    int found = 0;
    for (const MountedVolume& volume : volumes)
        roots.insert(found++, volume.mountRoot);
    return found;
}

void GetDiskSpace(const QString& root, ULONGLONG& total, ULONGLONG& free, ULONGLONG& used)
{
    QString folder = root;
    AppendBackslash(folder);
    if (!DriveRootExists(folder))
        return;
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) {
        total = free = used = 0;
        return;
    }
    total = ULONGLONG(info.f_blocks) * info.f_frsize;
    // All free blocks, including those reserved for the superuser: the volume's free space, not the
    // caller's share of it.
    free = ULONGLONG(info.f_bfree) * info.f_frsize;
    used = total - free;
}

void GetVolumeDisplayName(const QString& drive, QString& name)
{
    MountedVolume volume;
    if (drive.isEmpty() || !QFileInfo(drive).isDir() || !volumeOfPath(drive, &volume)) {
        name.clear();
        return;
    }
    name = volumeDisplayName(volume);
}

QString GetVolumeLabel(const QString& drive)
{
    MountedVolume volume;
    if (drive.isEmpty() || !volumeOfPath(drive, &volume))
        return {};
    return volume.label;
}

void FormatBytesWithCommas(QString& text, ULONGLONG bytes)
{
    QString digits = QString::number(bytes);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, ',');
    text = digits + QLatin1String("Byte");
}

void FormatFileSize(LONGLONG bytes, QString& text)
{
    constexpr LONGLONG kKiB = 1024;
    constexpr LONGLONG kMiB = kKiB * 1024;
    constexpr LONGLONG kGiB = kMiB * 1024;
    if (bytes < 0) {
        // Taken through the unsigned type so that the most negative value has a magnitude too.
        FormatBytesWithCommas(text, ULONGLONG(0) - ULONGLONG(bytes));
        text.prepend('-');
        return;
    }
    if (bytes < kKiB) {
        FormatBytesWithCommas(text, ULONGLONG(bytes));
        return;
    }
    // QString::asprintf formats in the C locale whatever the user's locale is.
    if (bytes < kMiB)
        text = QString::asprintf("%0.2fKB", double(bytes) / double(kKiB));
    else if (bytes < kGiB)
        text = QString::asprintf("%0.2fMB", double(bytes) / double(kMiB));
    else
        text = QString::asprintf("%0.2fGB", double(bytes) / double(kGiB));
}

void GetAviFrameSize(const QString& path, int& width, int& height)
{
    QByteArray head;
    if (!readHead(path, 70, head) || head.size() < 70) {
        width = height = 0;
        return;
    }
    width = le16(head, 64);
    height = le16(head, 68);
}

void GetMp4FrameSize(const QString& path, int& width, int& height)
{
    QByteArray head;
    if (!readHead(path, 238, head) || head.size() < 238)
        return;
    width = be16(head, 232);
    height = be16(head, 236);
}

LONGLONG Int32ToInt64(const BYTE* p)
{
    return LONGLONG(qFromLittleEndian<qint32>(p));
}

BOOL IsAlphaNumeric(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) {
                           const char16_t u = c.unicode();
                           return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
                       })
               ? TRUE
               : FALSE;
}

BOOL IsDigitsOnly(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; })
               ? TRUE
               : FALSE;
}

void PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

MachineFacts currentMachineFacts()
{
    MachineFacts facts;
    facts.processors = int(::sysconf(_SC_NPROCESSORS_ONLN));
    struct sysinfo info {};
    if (::sysinfo(&info) == 0)
        facts.memoryGiB = double(info.totalram) * double(info.mem_unit) / double(1ULL << 30);
    return facts;
}

void GetPerformanceWarning(QString& text)
{
    GetPerformanceWarning(text, currentMachineFacts());
}

void GetPerformanceWarning(QString& text, const MachineFacts& facts)
{
    if (facts.processors == 1 || facts.memoryGiB < 1.5) {
        text = loadString(QStringLiteral("PerformanceWarning"));
    }
}
