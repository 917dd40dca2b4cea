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
#include <cstring>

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

// The AVI byte tests the index check below shares.
qint64 aviLe32(const char* p)
{
    return qint64(qFromLittleEndian<quint32>(p));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool tagIs(const char* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// The stream types ("vids", "auds"...) the header list's strh chunks declare, in stream order.
QList<QByteArray> streamTypes(const QByteArray& hdrl)
{
    QList<QByteArray> types;
    const auto walk = [&](const auto& self, qint64 from, qint64 to, int depth) -> void {
        for (qint64 at = from; at + 8 <= to && depth < 4;) {
            const char* e = hdrl.constData() + at;
            const qint64 size = aviLe32(e + 4);
            if (tagIs(e, "LIST") && at + 12 <= to && tagIs(e + 8, "strl"))
                self(self, at + 12, std::min(to, at + 8 + size), depth + 1);
            else if (tagIs(e, "strh") && at + 12 <= to)
                types.append(QByteArray(e + 8, 4));
            at += 8 + size + (size & 1);
        }
    };
    walk(walk, 0, hdrl.size(), 0);
    return types;
}

// Whether an idx1 entry names a chunk of one of the streams (any stream's when none are known).
bool isStreamChunkId(const char* id, const QList<QByteArray>& types)
{
    if (tagIs(id, "rec "))
        return true;
    if (!isDigit(id[0]) || !isDigit(id[1]))
        return false;
    const auto is = [id](const char* two) { return id[2] == two[0] && id[3] == two[1]; };
    const int stream = (id[0] - '0') * 10 + (id[1] - '0');
    if (types.isEmpty())
        return id[2] >= 'a' && id[2] <= 'z' && id[3] >= 'a' && id[3] <= 'z';
    if (stream >= types.size())
        return false;
    if (types[stream] == "vids")
        return is("dc") || is("db") || is("pc");
    if (types[stream] == "auds")
        return is("wb");
    return id[2] >= 'a' && id[2] <= 'z' && id[3] >= 'a' && id[3] <= 'z';
}

// The check reads the file through one buffer of this size: however large a header says the index
// is, or however many parts follow, it holds no more and reads each byte at most once where the
// elements lie close together.
constexpr qint64 kCheckPiece = 64 << 10;

// Reads a file forward in pieces of kCheckPiece bytes.
class PieceReader {
public:
    explicit PieceReader(QFile& file) : m_file(file), m_size(file.size()), m_piece(kCheckPiece, '\0') {}

    // The n bytes (at most kCheckPiece) at pos, or nullptr where the file cannot give them all.
    const char* at(qint64 pos, qint64 n)
    {
        if (pos < 0 || n > kCheckPiece || pos + n > m_size)
            return nullptr;
        if (pos < m_start || pos + n > m_start + m_valid) {
            m_start = pos;
            m_valid = 0;
            if (!m_file.seek(pos))
                return nullptr;
            const qint64 got = m_file.read(m_piece.data(), std::min(kCheckPiece, m_size - pos));
            if (got < n)
                return nullptr;
            m_valid = got;
        }
        return m_piece.constData() + (pos - m_start);
    }

private:
    QFile& m_file;
    qint64 m_size;
    QByteArray m_piece;
    qint64 m_start = 0;
    qint64 m_valid = 0;
};

// Whether every idx1 entry (count of them from at) names a chunk of the file's streams that lies
// inside the movi list whose FourCC is at movi (size bytes from there). Offsets count from the movi
// FourCC, or from the start of the file where the first one lies behind it. The entries are read
// piece by piece, and the first that fails ends the reading.
bool entriesAreWhole(PieceReader& reader, qint64 at, qint64 count, const QList<QByteArray>& types,
                     qint64 movi, qint64 size)
{
    qint64 base = movi;
    for (qint64 e = 0; e < count;) {
        const qint64 n = std::min(count - e, kCheckPiece / 16);
        const char* piece = reader.at(at + e * 16, n * 16);
        if (!piece)
            return false;
        if (e == 0 && aviLe32(piece + 8) >= movi)
            base = 0;
        for (qint64 k = 0; k < n; ++k) {
            const char* entry = piece + k * 16;
            const qint64 chunk = base + aviLe32(entry + 8);
            if (!isStreamChunkId(entry, types) || chunk < movi + 4 ||
                chunk + 8 + aviLe32(entry + 12) > movi + size)
                return false;
        }
        e += n;
    }
    return true;
}

// Whether the RIFF parts an OpenDML file continues with from at lie whole in the file, each with its
// movi list inside it.
bool partsAreWhole(PieceReader& reader, qint64 size, qint64 at)
{
    while (at + 8 <= size) {
        char h[24] = {};
        const qint64 n = std::min<qint64>(24, size - at);
        const char* read = reader.at(at, n);
        if (!read)
            return false;
        std::memcpy(h, read, size_t(n));
        if (!tagIs(h, "RIFF"))
            return true;
        const qint64 length = aviLe32(h + 4);
        if (at + 24 > size || !tagIs(h + 8, "AVIX") || at + 8 + length > size)
            return false;
        if (!tagIs(h + 12, "LIST") || !tagIs(h + 20, "movi") || 12 + aviLe32(h + 16) > length)
            return false;
        at += 8 + length + (length & 1);
    }
    return true;
}

// Whether the movi list of an open AVI is closed by a whole index (or an OpenDML part) inside riffEnd
// and the file, and every OpenDML part behind it is whole. A file without an index and without a
// video stream is whole: some writers make sound-only files so. Only headers and the index are read,
// never the movi list.
bool indexIsWhole(QFile& file, qint64 riffEnd)
{
    const qint64 size = file.size();
    const qint64 end = std::min(size, riffEnd);
    PieceReader reader(file);
    const auto readAt = [&reader](qint64 pos, char* out, qint64 n) {
        const char* p = reader.at(pos, n);
        if (p)
            std::memcpy(out, p, size_t(n));
        return p != nullptr;
    };
    // The top-level elements from header to header up to the movi list; the few a recording has
    // before it are stepped over by their sizes.
    constexpr int kElementsBeforeMovi = 16;
    constexpr int kElementsBehindMovi = 4;
    constexpr qint64 kMaxHeaderList = 1 << 20;
    QList<QByteArray> types;
    qint64 pos = 12;
    for (int n = 0; n < kElementsBeforeMovi; ++n) {
        char h[12];
        if (!readAt(pos, h, 12))
            return true;
        const qint64 length = aviLe32(h + 4);
        if (tagIs(h, "LIST") && tagIs(h + 8, "hdrl") && length >= 4) {
            file.seek(pos + 12);
            types = streamTypes(file.read(std::min(length - 4, kMaxHeaderList)));
        }
        if (!tagIs(h, "LIST") || !tagIs(h + 8, "movi")) {
            pos += 8 + length + (length & 1);
            continue;
        }
        if (length < 4)
            return false;
        const bool video = types.isEmpty() || types.contains("vids");
        // Behind the movi list: the index (JUNK may lie between), or the next RIFF part of an
        // OpenDML file, which has indexes of its own.
        qint64 at = pos + 8 + length + (length & 1);
        for (int k = 0; k < kElementsBehindMovi; ++k) {
            char e[8] = {};
            if (at + 8 > size || !readAt(at, e, 8))
                return !video;
            const qint64 bytes = aviLe32(e + 4);
            if (tagIs(e, "idx1")) {
                if (bytes % 16 != 0 || at + 8 + bytes > end)
                    return false;
                if (!entriesAreWhole(reader, at + 8, bytes / 16, types, pos + 8, length))
                    return false;
                return partsAreWhole(reader, size, at + 8 + bytes + (bytes & 1));
            }
            if (tagIs(e, "RIFF"))
                return partsAreWhole(reader, size, at);
            if (!tagIs(e, "JUNK"))
                return !video;
            at += 8 + bytes + (bytes & 1);
        }
        return false;
    }
    // No movi list among the first elements: the header alone is judged.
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

BOOL IsAviFile(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return FALSE;
    QByteArray head = file.read(512);
    head.append(QByteArray(512 - head.size(), '\0'));
    const bool riff = head.startsWith("RIFF");
    const bool sized = le16(head, 4) != 0 || le16(head, 6) != 0;  // the u32 RIFF size
    const bool avi = head.mid(8, 4) == "AVI ";
    if (!riff || !sized || !avi)
        return FALSE;
    return indexIsWhole(file, 8 + qint64(qFromLittleEndian<quint32>(head.constData() + 4))) ? TRUE : FALSE;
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
