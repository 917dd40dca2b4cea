#pragma once
// Paths, files, drives, sizes, recording-file probes, text checks, the message pump and the start-up
// performance warning. Paths use '/'. There are no drive letters: a "drive" or "root" is the mount root
// of a volume (ending in '/') or a path on it, and removable drives are indexed in the sorted list of
// removable mount roots.

#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// Paths
void AppendBackslash(QString& path);
void SplitPath(const QString& path, QString& drive, QString& dir, QString& fname, QString& ext);

// Existence and deletion (names on a card match in any case)
BOOL FileExists(const QString& path);
BOOL FolderExists(const QString& path);
BOOL DeleteFileOf(const QString& path);

// Folders and copies
void CreateFolderTree(const QString& path);
BOOL CopyFileMakeFolder(const QString& source, const QString& target);
void ListFilesRecursive(const QString& folder, QStringList& files);
void GetDesktopFolder(QString& path);

// Drives and volumes
UINT GetDriveTypeOfPath(const QString& path);
BOOL DriveRootExists(const QString& path);
BOOL IsRemovableDrive(int index);
int GetRemovableDrives(QStringList& roots);
void GetDiskSpace(const QString& root, ULONGLONG& total, ULONGLONG& free, ULONGLONG& used);
void GetVolumeDisplayName(const QString& drive, QString& name);
QString GetVolumeLabel(const QString& drive);

// Sizes
void FormatBytesWithCommas(QString& text, ULONGLONG bytes);
void FormatFileSize(LONGLONG bytes, QString& text);

// Recording-file probes (whether an AVI is whole: common/WholeAviIndex.h)
void GetAviFrameSize(const QString& path, int& width, int& height);
void GetMp4FrameSize(const QString& path, int& width, int& height);
LONGLONG Int32ToInt64(const BYTE* p);

// Text checks
BOOL IsAlphaNumeric(const QString& text);
BOOL IsDigitsOnly(const QString& text);

// Serves every event waiting on the calling thread, then returns; never waits.
void PumpMessages();

// Start-up performance warning
struct MachineFacts {
    int processors = 0;
    double memoryGiB = 0;  // total physical memory in GiB
};
MachineFacts currentMachineFacts();
void GetPerformanceWarning(QString& text);
void GetPerformanceWarning(QString& text, const MachineFacts& facts);
