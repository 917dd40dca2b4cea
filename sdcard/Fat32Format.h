#pragma once
// Writes an empty FAT32 file system straight onto a raw volume: the reserved area with boot sector,
// FSInfo and their backups, both FATs and the root directory clusters; the data area is not touched,
// so a card of any size is formatted in seconds. Failures leave their step in g_Fat32Error.
//
// One class in several files by concern: Fat32Format.cpp formats and reaches sectors and the label,
// Fat32Preallocate.cpp fills a fresh volume with recording files, Fat32RecordSizes.cpp picks their
// sizes; Fat32Layout.h is the FAT32 layout they share.

#include "platform/RawVolume.h"
#include "platform/VolumeRef.h"
#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

#include <functional>
#include <memory>

// The formatter's last failing step.
extern int g_Fat32Error;

namespace fat32 {
struct LoadedFat;
}

class CFat32Format {
public:
    using Clock = std::function<QDateTime()>;

    CFat32Format();
    explicit CFat32Format(Clock clock);

    // Opens the pinned volume exclusively, formats it and closes it. 0, or -1 with g_Fat32Error set.
    // sectorsPerCluster may point to 0 (or be null) for the cluster-size rule.
    int FormatVolume(const VolumeRef& volume, const int* sectorsPerCluster, BOOL rootFourClusters,
                     const DeviceRoots& roots = DeviceRoots());
    // The same on a volume the caller keeps open, so that more raw work can follow in one exclusive
    // session; everything written is flushed, closing is the caller's.
    int FormatVolume(RawVolume& volume, const int* sectorsPerCluster, BOOL rootFourClusters);
    // The same, with both FATs kept in memory instead of written and nothing flushed: the
    // pre-allocation and the "Info" folder then add their chains to the kept FAT, and WriteKeptFats
    // writes every FAT sector once. Until then the volume holds no sound file system.
    int FormatVolumeKeepingFats(RawVolume& volume, const int* sectorsPerCluster, BOOL rootFourClusters);
    // Writes the kept FAT to both copies and FSInfo's free count to match, flushes, and keeps nothing
    // more. 0, or -1 with g_Fat32Error set (-14 a FAT, -13 FSInfo, -16 the flush, -1 nothing kept).
    int WriteKeptFats(RawVolume& volume);

    static BYTE GetSectorsPerCluster(DWORD bytesPerSector, LONGLONG volumeBytes);
    static DWORD VolumeSerial(const QDateTime& localTime);

    int WriteSector(RawVolume& volume, DWORD sectorIndex, DWORD bytesPerSector, const void* buffer);
    int ZeroSectors(RawVolume& volume, DWORD count, DWORD bytesPerSector);
    // count zeroed sectors from sector first.
    int ZeroSectorsAt(RawVolume& volume, DWORD first, DWORD count, DWORD bytesPerSector);
    // Fixed 512-byte sectors from a signed sector number.
    int ReadSectors(RawVolume& volume, int firstSector, int count, void* buffer);
    int WriteSectors(RawVolume& volume, int firstSector, int count, const void* buffer);

    // The recording-file sizes in bytes for the open device (element 0 the single or front file,
    // element 1 the rear file), from the program-wide model state and its settings file; what the
    // model's rule does not cover is left as it was.
    static void GetRecordFileSizes(DWORD sizes[2]);

    // Fill a freshly formatted volume, kept open by the caller, with hidden contiguous recording files
    // by writing only their FAT chains and directory entries. Sizes in bytes. The two VIDEO variants
    // leave their failing step in g_Fat32Error; every variant writes the true free count to FSInfo.
    // After FormatVolumeKeepingFats the chains go into the kept FAT (left as it was on a failure) and
    // neither the FATs nor FSInfo are written here.
    BOOL PreallocateRootFiles(RawVolume& volume, const DWORD* fileSize);
    BOOL PreallocateVideoFiles(RawVolume& volume, const DWORD* fileSize, BOOL tmpNames);
    // Front files, then (unless sizes[1] is 0) the rear files after all front files.
    BOOL PreallocateVideoFiles2Ch(const DWORD sizes[2], RawVolume& volume);

    // Creates the root folder "Info" on an unmounted FAT32 volume; an existing one is no error.
    BOOL CreateInfoFolder(RawVolume& volume);

    // The data area of the volume's FAT32 file system (clusters x cluster size), 0 when it has none.
    static ULONGLONG FileSystemBytes(RawVolume& volume);

    // The label of an unmounted FAT32 volume, as its root directory's label entry holds it (up to 11
    // bytes in the card's code page, trailing blanks dropped; empty when there is none). 0 or -1.
    int ReadVolumeLabel(RawVolume& volume, QByteArray* label);
    // Writes the label into the root directory's label entry and the boot sector and its backup; an
    // empty label removes it. 0, or -1 when the volume is no FAT32 volume, the label is longer than
    // 11 bytes or the root directory has no free entry.
    int WriteVolumeLabel(RawVolume& volume, const QByteArray& label);

private:
    int format(RawVolume& volume, const int* sectorsPerCluster, BOOL rootFourClusters, bool keepFats);

    Clock m_clock;
    // The FAT FormatVolumeKeepingFats left to be written.
    std::shared_ptr<fat32::LoadedFat> m_keptFat;
};
