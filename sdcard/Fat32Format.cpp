/*
 * Formats a raw volume as an empty FAT32 file system, and reads or rewrites the label of an
 * existing one. Both FormatVolume overloads and FormatVolumeKeepingFats run format. It reads the
 * geometry and partition length, sizes the clusters and FATs, clears the metadata area, and writes
 * the boot sector, FSInfo and their backups. It then writes the first sector of each FAT, or with
 * keepFats stores the whole FAT in m_keptFat. After a kept format, the pre-allocation extends that
 * FAT and WriteKeptFats must run before the volume holds a sound file system. Every failing step
 * records its code through failWith and returns -1.
 */
#include "sdcard/Fat32Format.h"

#include "common/ProgramState.h"
#include "sdcard/Fat32Layout.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using namespace fat32;

int g_Fat32Error = 0;

namespace {

// Hands StateReset a lambda that sets g_Fat32Error back to 0.
const StateReset reset([] { g_Fat32Error = 0; });

// The fixed layout: the boot sector at 0, FSInfo at 1, their backups at 6 and 7, all inside 32
// reserved sectors, then two FATs, then the root directory from cluster 2, the first data cluster.
constexpr DWORD kReservedSectors = 32;
constexpr DWORD kFatCount = 2;
constexpr DWORD kFsInfoSector = 1;
constexpr DWORD kBackupBootSector = 6;
constexpr DWORD kRootCluster = 2;
// Volumes under 65536 sectors fail with -5 and those above 0xFFFFFFFE with -6, which keeps the
// count within the boot sector's 32-bit field.
constexpr DWORD kMinTotalSectors = 65536;
constexpr ULONGLONG kMaxTotalSectors = 0xFFFFFFFE;
constexpr ULONGLONG kMinClusters = 65536;
// Zeroing writes at most 128 sectors per call, 64 KiB with 512-byte sectors.
constexpr DWORD kZeroChunkSectors = 128;
constexpr BYTE kPartitionTypeFat32Lba = 0x0C;

// Records the failing step's code and yields the -1 that every public entry returns on failure.
int failWith(int code)
{
    g_Fat32Error = code;
    return -1;
}

// b must arrive zeroed and at least 512 bytes long; every byte not set here stays 0. The signature
// goes at 510 and again at the sector's end, which differ only for sectors larger than 512 bytes.
// Heads and sectors per track are cut to 16 bits.
void fillBootSector(std::vector<BYTE>& b, DWORD bytesPerSector, DWORD sectorsPerCluster,
                    const RawVolume::Geometry& geometry, DWORD hiddenSectors, DWORD totalSectors,
                    DWORD fatSectors, DWORD serial)
{
    BYTE* p = b.data();
    p[0] = 0xEB;
    p[1] = 0x5A;
    p[2] = 0x90;
    std::memcpy(p + 3, "MSWIN4.1", 8);
    put16(p + 11, bytesPerSector);
    p[13] = BYTE(sectorsPerCluster);
    put16(p + 14, kReservedSectors);
    p[16] = BYTE(kFatCount);
    p[21] = 0xF8;
    put16(p + 24, geometry.sectorsPerTrack & 0xFFFF);
    put16(p + 26, geometry.heads & 0xFFFF);
    put32(p + 28, hiddenSectors);
    put32(p + 32, totalSectors);
    put32(p + 36, fatSectors);
    put32(p + 44, kRootCluster);
    put16(p + 48, kFsInfoSector);
    put16(p + 50, kBackupBootSector);
    p[64] = 0x80;
    p[66] = 0x29;
    put32(p + 67, serial);
    // The label field starts as the no-name placeholder; WriteVolumeLabel later replaces it at the
    // same offset 71.
    std::memcpy(p + 71, kNoName, 11);
    std::memcpy(p + 82, "FAT32   ", 8);
    p[510] = 0x55;
    p[511] = 0xAA;
    p[bytesPerSector - 2] = 0x55;
    p[bytesPerSector - 1] = 0xAA;
}

}  // namespace

CFat32Format::CFat32Format() : m_clock([] { return QDateTime::currentDateTime(); }) {}

CFat32Format::CFat32Format(Clock clock) : m_clock(std::move(clock)) {}

// The low word adds day, month×256, hundredths of a second and second×256; the high word adds
// minute, hour×256 and year; each wraps at 65536.
DWORD CFat32Format::VolumeSerial(const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    const DWORD low = DWORD(d.day() + d.month() * 256 + t.msec() / 10 + t.second() * 256) % 65536;
    const DWORD high = DWORD(t.minute() + t.hour() * 256 + d.year()) % 65536;
    return high * 65536 + low;
}

// The cluster size follows the volume size in whole MiB: above 32768 gives 32 KiB, above 16384
// gives 16 KiB, above 8192 gives 8 KiB, above 512 gives 4 KiB, and anything smaller gives one
// sector. Example: 16 GiB is exactly 16384 MiB, not above it, so the cluster is 8 KiB, which is 16
// sectors of 512 bytes. A sector size of 0 gives 1, and so does a cluster smaller than a sector.
BYTE CFat32Format::GetSectorsPerCluster(DWORD bytesPerSector, LONGLONG volumeBytes)
{
    const LONGLONG mib = volumeBytes / 1048576;
    DWORD clusterBytes = 0;
    if (mib > 32768)
        clusterBytes = 32768;
    else if (mib > 16384)
        clusterBytes = 16384;
    else if (mib > 8192)
        clusterBytes = 8192;
    else if (mib > 512)
        clusterBytes = 4096;
    if (clusterBytes == 0 || bytesPerSector == 0)
        return 1;
    return BYTE(std::max<DWORD>(1, clusterBytes / bytesPerSector));
}

int CFat32Format::FormatVolume(const VolumeRef& volumeRef, const int* sectorsPerCluster,
                               BOOL rootFourClusters, const DeviceRoots& roots)
{
    RawVolume volume;
    // A volume in use gives -2 and any other open failure -1.
    switch (volume.open(volumeRef, roots)) {
        case RawVolume::Opened:
            break;
        case RawVolume::VolumeBusy:
            return failWith(-2);
        case RawVolume::OpenFailed:
            return failWith(-1);
    }
    // format has already recorded its step, so no failWith here; a failed close gives -17.
    if (FormatVolume(volume, sectorsPerCluster, rootFourClusters) != 0)
        return -1;
    if (!volume.close())
        return failWith(-17);
    return 0;
}

int CFat32Format::FormatVolume(RawVolume& volume, const int* sectorsPerCluster, BOOL rootFourClusters)
{
    // Drops any earlier kept FAT, so a plain format never leaves one behind for WriteKeptFats.
    m_keptFat.reset();
    return format(volume, sectorsPerCluster, rootFourClusters, false);
}

int CFat32Format::FormatVolumeKeepingFats(RawVolume& volume, const int* sectorsPerCluster,
                                          BOOL rootFourClusters)
{
    m_keptFat.reset();
    return format(volume, sectorsPerCluster, rootFourClusters, true);
}

int CFat32Format::WriteKeptFats(RawVolume& volume)
{
    // Moving the FAT out means nothing is kept after this call, whether the writes succeed or
    // fail; a second call fails with -1.
    const std::shared_ptr<LoadedFat> kept = std::move(m_keptFat);
    if (!kept || !volume.isOpen())
        return failWith(-1);
    const FatVolume& fat = kept->fat;
    // Every copy is written whole from the one image, so the FATs end identical.
    for (DWORD copy = 0; copy < fat.fatCount; ++copy)
        if (!volume.write(fat.fatOffset(copy), kept->bytes.data(), kept->bytes.size()))
            return failWith(-14);
    if (!writeFreeCount(volume, fat, kept->freeClusters()))
        return failWith(-13);
    if (!volume.flush())
        return failWith(-16);
    return 0;
}

int CFat32Format::format(RawVolume& volume, const int* sectorsPerCluster, BOOL rootFourClusters,
                         bool keepFats)
{
    // The clock is read before any check, even for a volume that is not open.
    const DWORD serial = VolumeSerial(m_clock());
    if (!volume.isOpen())
        return failWith(-1);

    RawVolume::Geometry geometry;
    if (!volume.queryGeometry(&geometry))
        return failWith(-3);
    RawVolume::PartitionInfo partition;
    if (!volume.queryPartition(&partition))
        return failWith(-4);

    const DWORD bytes = geometry.bytesPerSector;
    // The sector count comes from the partition length, and a tail shorter than a sector is
    // dropped.
    const ULONGLONG total = partition.lengthBytes / bytes;
    if (total < kMinTotalSectors)
        return failWith(-5);
    if (total > kMaxTotalSectors)
        return failWith(-6);

    std::vector<BYTE> boot, fsInfo, firstFat;
    try {
        boot.assign(bytes, 0);
        fsInfo.assign(bytes, 0);
        firstFat.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return failWith(-7);
    }

    // A null pointer or 0 picks the size rule; any other value is used as given, without checking
    // it against the cluster limits.
    const int requested = sectorsPerCluster ? *sectorsPerCluster : 0;
    const ULONGLONG perCluster = requested != 0
                                     ? ULONGLONG(DWORD(requested))
                                     : GetSectorsPerCluster(bytes, LONGLONG(partition.lengthBytes));
    // Each cluster costs perCluster×bytes data bytes plus 8 FAT bytes over the two copies, so one
    // FAT needs about 4×(total−32)/(perCluster×bytes+8) sectors. Example: 16 GiB with 512-byte
    // sectors and 16 per cluster gives total 33554432 and 4×33554400/8200 = 16368 exactly, so
    // fatSectors is 16369.
    ULONGLONG fatSectors = 4 * (total - 32) / (perCluster * bytes + 8) + 1;
    ULONGLONG clusters = 0;
    // The FAT must hold an entry for every cluster plus the two reserved entries; where the estimate
    // leaves it a few entries short, one more sector per FAT makes room.
    for (int grown = 0;; ++grown) {
        // The example continues: (33554432−32−2×16369)/16 gives 2095103 clusters, and 16369×128 =
        // 2095232 entries cover the 2095105 needed, so the loop ends at once.
        clusters = (total - kReservedSectors - kFatCount * fatSectors) / perCluster;
        if (clusters > kMaxClusters)
            return failWith(-8);
        if (clusters < kMinClusters)
            return failWith(-9);
        if (fatSectors * bytes / 4 >= clusters + 2)
            break;
        // At most two sectors are added per FAT; a FAT still too short after that fails with -10.
        if (grown == 2)
            return failWith(-10);
        ++fatSectors;
    }

    const DWORD rootClusters = rootFourClusters ? 4 : 1;
    fillBootSector(boot, bytes, DWORD(perCluster), geometry, partition.hiddenSectors, DWORD(total),
                   DWORD(fatSectors), serial);

    put32(&fsInfo[0], 0x41615252);
    put32(&fsInfo[484], 0x61417272);
    // The free count leaves out the root directory's clusters: 2095103 − 1 = 2095102 with a
    // one-cluster root.
    put32(&fsInfo[488], DWORD(clusters - rootClusters));
    put32(&fsInfo[492], 3);
    put32(&fsInfo[508], 0xAA550000);

    // Entries 0 and 1 are reserved. A four-cluster root chains 2→3→4→5→end. All of these entries
    // lie in the FAT's first sector, the only FAT sector written here; the rest of each FAT comes
    // from the zeroing.
    put32(&firstFat[0], 0x0FFFFFF8);
    put32(&firstFat[4], kEndOfChain);
    for (DWORD i = 0; i < rootClusters; ++i) {
        const DWORD cluster = kRootCluster + i;
        put32(&firstFat[cluster * 4], i + 1 == rootClusters ? kEndOfChain : cluster + 1);
    }

    // Every root directory cluster is cleared, so stale bytes never read as directory entries.
    const DWORD zeroCount = DWORD(kReservedSectors + kFatCount * fatSectors + rootClusters * perCluster);
    std::shared_ptr<LoadedFat> kept;
    if (keepFats) {
        // The FAT regions are left to WriteKeptFats: the reserved area and the root are cleared here.
        try {
            kept = std::make_shared<LoadedFat>();
            // The kept image is one whole zeroed FAT with its first sector copied from firstFat.
            // The layout fields let WriteKeptFats and the pre-allocation find the FAT copies and
            // the clusters.
            kept->bytes.assignZeros(std::size_t(fatSectors) * bytes);
        } catch (const std::bad_alloc&) {
            return failWith(-7);
        }
        std::copy(firstFat.begin(), firstFat.end(), kept->bytes.begin());
        FatVolume& fat = kept->fat;
        fat.bytesPerSector = bytes;
        fat.sectorsPerCluster = DWORD(perCluster);
        fat.reservedSectors = kReservedSectors;
        fat.fatCount = kFatCount;
        fat.fatSectors = DWORD(fatSectors);
        fat.rootCluster = kRootCluster;
        fat.backupBootSector = kBackupBootSector;
        fat.clusterCount = clusters;
        fat.extendedBoot = true;
        fat.fsInfoSector = kFsInfoSector;
        const DWORD rootSectors = DWORD(rootClusters * perCluster);
        // The zeroing skips both FATs, which WriteKeptFats later overwrites whole.
        if (ZeroSectors(volume, kReservedSectors, bytes) != 0 ||
            ZeroSectorsAt(volume, DWORD(kReservedSectors + kFatCount * fatSectors), rootSectors, bytes) != 0)
            return failWith(-11);
    } else if (ZeroSectors(volume, zeroCount, bytes) != 0) {
        return failWith(-11);
    }

    // These writes come after the zeroing, which covers their sectors too.
    if (WriteSector(volume, 0, bytes, boot.data()) != 0)
        return failWith(-12);
    if (WriteSector(volume, kFsInfoSector, bytes, fsInfo.data()) != 0)
        return failWith(-13);
    if (WriteSector(volume, kBackupBootSector, bytes, boot.data()) != 0)
        return failWith(-12);
    // The FSInfo backup sits right after the backup boot sector, at sector 7.
    if (WriteSector(volume, kBackupBootSector + 1, bytes, fsInfo.data()) != 0)
        return failWith(-13);

    if (!keepFats && (WriteSector(volume, kReservedSectors, bytes, firstFat.data()) != 0 ||
                      WriteSector(volume, DWORD(kReservedSectors + fatSectors), bytes, firstFat.data()) != 0))
        return failWith(-14);

    // A volume without a partition table (no hidden sectors) has no type byte to set.
    if (volume.setPartitionType(kPartitionTypeFat32Lba) < 0 && partition.hiddenSectors != 0)
        return failWith(-15);

    // Nothing is flushed on this path; WriteKeptFats flushes once the FATs are written.
    if (keepFats) {
        // base stays 0: the formatter writes the volume it was given from its first byte.
        m_keptFat = std::move(kept);
        return 0;
    }
    if (!volume.flush())
        return failWith(-16);
    return 0;
}

// The byte offset is the sector index times the sector size. Failure gives -1 and leaves
// g_Fat32Error alone.
int CFat32Format::WriteSector(RawVolume& volume, DWORD sectorIndex, DWORD bytesPerSector, const void* buffer)
{
    return volume.write(ULONGLONG(sectorIndex) * bytesPerSector, buffer, bytesPerSector) ? 0 : -1;
}

int CFat32Format::ZeroSectors(RawVolume& volume, DWORD count, DWORD bytesPerSector)
{
    return ZeroSectorsAt(volume, 0, count, bytesPerSector);
}

// One zero buffer of up to 128 sectors serves every chunk, so 300 sectors go as writes of 128, 128
// and 44. A count of 0 writes nothing and returns 0.
int CFat32Format::ZeroSectorsAt(RawVolume& volume, DWORD first, DWORD count, DWORD bytesPerSector)
{
    std::vector<BYTE> zeros;
    try {
        zeros.assign(std::size_t(std::min(count, kZeroChunkSectors)) * bytesPerSector, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (DWORD done = 0; done < count;) {
        const DWORD chunk = std::min(count - done, kZeroChunkSectors);
        if (!volume.write(ULONGLONG(first + done) * bytesPerSector, zeros.data(),
                          std::size_t(chunk) * bytesPerSector))
            return -1;
        done += chunk;
    }
    return 0;
}

// The sector number is multiplied by 512 whatever the volume's sector size. A closed volume, a
// null buffer or a negative number gives -1 without touching the volume.
int CFat32Format::ReadSectors(RawVolume& volume, int firstSector, int count, void* buffer)
{
    if (!volume.isOpen() || !buffer || firstSector < 0 || count < 0)
        return -1;
    return volume.read(ULONGLONG(firstSector) * 512, buffer, std::size_t(count) * 512) ? 0 : -1;
}

int CFat32Format::WriteSectors(RawVolume& volume, int firstSector, int count, const void* buffer)
{
    if (!volume.isOpen() || !buffer || firstSector < 0 || count < 0)
        return -1;
    return volume.write(ULONGLONG(firstSector) * 512, buffer, std::size_t(count) * 512) ? 0 : -1;
}

// Takes the first entry, in chain order, that has the volume-id bit and is neither deleted nor a
// long-name entry. A first byte of 0 marks the directory's end. -1 comes only from a volume
// without FAT32 or from a failed read; a directory without a label still returns 0 with an empty
// label.
int CFat32Format::ReadVolumeLabel(RawVolume& volume, QByteArray* label)
{
    FatVolume fat;
    std::vector<BYTE> boot;
    if (!volume.isOpen() || !readFatVolume(volume, &fat, &boot))
        return -1;
    QByteArray found;
    const bool ok = walkRootDirectory(volume, fat, [&](ULONGLONG, const std::vector<BYTE>& cluster) {
        for (std::size_t at = 0; at + kDirEntrySize <= cluster.size(); at += kDirEntrySize) {
            const BYTE first = cluster[at];
            const BYTE attr = cluster[at + 11];
            if (first == 0)
                return false;
            if (first == kDeletedEntry || attr == kAttrLongName || !(attr & kAttrVolumeId))
                continue;
            found = QByteArray(reinterpret_cast<const char*>(&cluster[at]), 11);
            return false;
        }
        return true;
    });
    if (!ok)
        return -1;
    while (found.endsWith(' '))
        found.chop(1);
    *label = found;
    return 0;
}

int CFat32Format::WriteVolumeLabel(RawVolume& volume, const QByteArray& label)
{
    FatVolume fat;
    std::vector<BYTE> boot;
    if (!volume.isOpen() || label.size() > 11 || !readFatVolume(volume, &fat, &boot))
        return -1;
    // Trailing blanks are dropped first, so a label of blanks only counts as removal; the rest is
    // padded with blanks to 11 bytes.
    QByteArray name = label;
    while (name.endsWith(' '))
        name.chop(1);
    const bool removing = name.isEmpty();
    name = name.leftJustified(11, ' ');

    // The existing label entry, else the first free entry of the root directory.
    ULONGLONG labelAt = 0, freeAt = 0;
    const bool ok = walkRootDirectory(volume, fat, [&](ULONGLONG offset, const std::vector<BYTE>& cluster) {
        for (std::size_t at = 0; at + kDirEntrySize <= cluster.size(); at += kDirEntrySize) {
            const BYTE first = cluster[at];
            const BYTE attr = cluster[at + 11];
            // The first deleted or end entry is remembered as the free slot, but the walk goes on
            // past deleted entries. That way a label entry further on is still found, and it is
            // reused in preference.
            if (first == 0 || first == kDeletedEntry) {
                if (!freeAt)
                    freeAt = offset + at;
                if (first == 0)
                    return false;
                continue;
            }
            if (attr != kAttrLongName && (attr & kAttrVolumeId)) {
                labelAt = offset + at;
                return false;
            }
        }
        return true;
    });
    if (!ok)
        return -1;

    // Offset 0 means none was found: it is the boot sector and never a directory entry.
    BYTE entry[kDirEntrySize] = {};
    if (removing) {
        // Removal marks only the first byte as deleted; without a label entry the directory stays
        // as it was.
        if (labelAt) {
            entry[0] = kDeletedEntry;
            if (!volume.write(labelAt, entry, 1))
                return -1;
        }
    } else {
        const ULONGLONG at = labelAt ? labelAt : freeAt;
        if (!at)
            return -1;
        // The other fields of the entry (times, cluster, size) are written as zeros.
        std::memcpy(entry, name.constData(), 11);
        entry[11] = kAttrVolumeId;
        if (!volume.write(at, entry, sizeof entry))
            return -1;
    }

    // Only an extended boot sector carries a label; removal writes the no-name placeholder there.
    // The offsets assume the boot sector at byte 0, and the backup is written only when it lies
    // inside the reserved area.
    if (fat.extendedBoot) {
        const QByteArray bootLabel = removing ? QByteArray(kNoName, 11) : name;
        if (!volume.write(71, bootLabel.constData(), 11))
            return -1;
        if (fat.backupBootSector != 0 && fat.backupBootSector < fat.reservedSectors &&
            !volume.write(ULONGLONG(fat.backupBootSector) * fat.bytesPerSector + 71, bootLabel.constData(),
                          11))
            return -1;
    }
    return volume.flush() ? 0 : -1;
}

ULONGLONG CFat32Format::FileSystemBytes(RawVolume& volume)
{
    FatVolume fat;
    std::vector<BYTE> boot;
    if (!volume.isOpen() || !readFatVolume(volume, &fat, &boot))
        return 0;
    // Example: 2095103 clusters of 8192 bytes. A volume without FAT32 gives 0.
    return fat.clusterCount * fat.clusterBytes();
}
