#include "common/FileFunctions.h"

#include <QtCore/QCoreApplication>

void AppendBackslash(QString&) {}
void SplitPath(const QString&, QString& drive, QString& dir, QString& fname, QString& ext)
{
    drive.clear(); dir.clear(); fname.clear(); ext.clear();
}
BOOL FileExists(const QString&) { return FALSE; }
BOOL FolderExists(const QString&) { return FALSE; }
BOOL DeleteFileOf(const QString&) { return FALSE; }
void CreateFolderTree(const QString&) {}
BOOL CopyFileMakeFolder(const QString&, const QString&) { return FALSE; }
void ListFilesRecursive(const QString&, QStringList&) {}
void GetDesktopFolder(QString&) {}
UINT GetDriveTypeOfPath(const QString&) { return DRIVE_NO_ROOT_DIR; }
BOOL DriveRootExists(const QString&) { return FALSE; }
BOOL IsRemovableDrive(int) { return FALSE; }
int GetRemovableDrives(QStringList&) { return 0; }
void GetDiskSpace(const QString&, ULONGLONG&, ULONGLONG&, ULONGLONG&) {}
void GetVolumeDisplayName(const QString&, QString& name) { name.clear(); }
QString GetVolumeLabel(const QString&) { return {}; }
void FormatBytesWithCommas(QString& text, ULONGLONG bytes) { text = QString::number(bytes) + "Byte"; }
void FormatFileSize(LONGLONG bytes, QString& text) { text = QString::number(bytes) + "Byte"; }
BOOL IsAviFile(const QString&) { return FALSE; }
void GetAviFrameSize(const QString&, int& width, int& height) { width = height = 0; }
void GetMp4FrameSize(const QString&, int&, int&) {}
LONGLONG Int32ToInt64(const BYTE* p) { return qint32(p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24); }
BOOL IsAlphaNumeric(const QString&) { return TRUE; }
BOOL IsDigitsOnly(const QString&) { return TRUE; }
void PumpMessages() { QCoreApplication::processEvents(); }
MachineFacts currentMachineFacts() { return {}; }
void GetPerformanceWarning(QString& text) { GetPerformanceWarning(text, currentMachineFacts()); }
void GetPerformanceWarning(QString&, const MachineFacts&) {}
