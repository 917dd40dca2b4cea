#include "sdcard/Fat32Format.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "platform/PathResolver.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr DWORD kReservedSectors = 32;
constexpr DWORD kFatCount = 2;
constexpr DWORD kFsInfoSector = 1;
constexpr DWORD kBackupBootSector = 6;
constexpr DWORD kRootCluster = 2;
constexpr DWORD kMinTotalSectors = 65536;
constexpr ULONGLONG kMaxTotalSectors = 0xFFFFFFFE;
constexpr ULONGLONG kMinClusters = 65536;
constexpr ULONGLONG kMaxClusters = 0x0FFFFFFF;
constexpr DWORD kEndOfChain = 0x0FFFFFFF;
constexpr DWORD kZeroChunkSectors = 128;
constexpr BYTE kPartitionTypeFat32Lba = 0x0C;
constexpr int kDirEntrySize = 32;
constexpr BYTE kAttrVolumeId = 0x08;
constexpr BYTE kAttrLongName = 0x0F;
constexpr BYTE kDeletedEntry = 0xE5;
const char kNoName[] = "NO NAME    ";

void put16(BYTE* p, DWORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

void put32(BYTE* p, DWORD v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

DWORD get16(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8;
}

DWORD get32(const BYTE* p)
{
    return get16(p) | get16(p + 2) << 16;
}

int failWith(int code)
{
    g_Fat32Error = code;
    return -1;
}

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
    std::memcpy(p + 71, kNoName, 11);
    std::memcpy(p + 82, "FAT32   ", 8);
    p[510] = 0x55;
    p[511] = 0xAA;
    p[bytesPerSector - 2] = 0x55;
    p[bytesPerSector - 1] = 0xAA;
}

// What the label routines need of an existing FAT32 volume.
struct FatVolume {
    DWORD bytesPerSector = 0;
    DWORD sectorsPerCluster = 0;
    DWORD reservedSectors = 0;
    DWORD fatCount = 0;
    DWORD fatSectors = 0;
    DWORD rootCluster = 0;
    DWORD backupBootSector = 0;
    ULONGLONG clusterCount = 0;
    bool extendedBoot = false;
    DWORD fsInfoSector = 0;
    ULONGLONG base = 0;  // byte position of the boot sector on the volume

    ULONGLONG clusterOffset(DWORD cluster) const
    {
        const ULONGLONG dataStart = ULONGLONG(reservedSectors) + ULONGLONG(fatCount) * fatSectors;
        return base + (dataStart + ULONGLONG(cluster - 2) * sectorsPerCluster) * bytesPerSector;
    }
    ULONGLONG fatOffset(DWORD copy) const
    {
        return base + (ULONGLONG(reservedSectors) + ULONGLONG(copy) * fatSectors) * bytesPerSector;
    }
    ULONGLONG fatBytes() const { return ULONGLONG(fatSectors) * bytesPerSector; }
    bool validCluster(ULONGLONG cluster) const { return cluster >= 2 && cluster < clusterCount + 2; }
    DWORD clusterBytes() const { return sectorsPerCluster * bytesPerSector; }
};

bool readFatVolume(RawVolume& volume, FatVolume* fat, std::vector<BYTE>* bootSector, ULONGLONG base = 0)
{
    RawVolume::Geometry geometry;
    if (!volume.queryGeometry(&geometry))
        return false;
    std::vector<BYTE>& b = *bootSector;
    b.assign(geometry.bytesPerSector, 0);
    if (!volume.read(base, b.data(), b.size()) || b[510] != 0x55 || b[511] != 0xAA)
        return false;
    fat->base = base;
    fat->bytesPerSector = get16(&b[11]);
    fat->sectorsPerCluster = b[13];
    fat->reservedSectors = get16(&b[14]);
    fat->fatCount = b[16];
    fat->fatSectors = get32(&b[36]);
    fat->rootCluster = get32(&b[44]);
    fat->backupBootSector = get16(&b[50]);
    fat->extendedBoot = b[66] == 0x29;
    fat->fsInfoSector = get16(&b[48]);
    const DWORD spc = fat->sectorsPerCluster;
    const ULONGLONG total = get32(&b[32]);
    const ULONGLONG metadata = ULONGLONG(fat->reservedSectors) + ULONGLONG(fat->fatCount) * fat->fatSectors;
    if (fat->bytesPerSector != geometry.bytesPerSector || spc == 0 || (spc & (spc - 1)) != 0 ||
        fat->reservedSectors == 0 || fat->fatCount == 0 || get16(&b[17]) != 0 || get16(&b[22]) != 0 ||
        fat->fatSectors == 0 || total <= metadata || base + total * fat->bytesPerSector > volume.length())
        return false;
    fat->clusterCount = (total - metadata) / spc;
    return fat->validCluster(fat->rootCluster);
}

// Visits the root directory's clusters in chain order until visit returns false.
template <typename Visit>
bool walkRootDirectory(RawVolume& volume, const FatVolume& fat, Visit visit)
{
    std::vector<BYTE> cluster(fat.clusterBytes());
    DWORD current = fat.rootCluster;
    for (ULONGLONG steps = 0; steps < fat.clusterCount; ++steps) {
        const ULONGLONG offset = fat.clusterOffset(current);
        if (!volume.read(offset, cluster.data(), cluster.size()))
            return false;
        if (!visit(offset, cluster))
            return true;
        BYTE entry[4];
        if (!volume.read(fat.fatOffset(0) + ULONGLONG(current) * 4, entry, 4))
            return false;
        const DWORD next = get32(entry) & 0x0FFFFFFF;
        if (next < 2 || next >= fat.clusterCount + 2)
            return true;
        current = next;
    }
    return true;
}

constexpr BYTE kAttrHidden = 0x02;
constexpr BYTE kAttrDirectory = 0x10;
constexpr DWORD kMiB = 1048576;
constexpr ULONGLONG kRootReserve = 157286400;
constexpr ULONGLONG kVideoReserve = 209715200;
constexpr ULONGLONG kDirBytesPerFile = 120;
// "tmp_%04d" fills the 8-byte short name up to index 9999; more files per kind would not fit it.
constexpr LONGLONG kMaxFilesPerKind = 10000;
constexpr DWORD kFirstEndOfChain = 0x0FFFFFF8;

// A FAT32 volume with its first FAT in memory, as the pre-allocation changes it.
struct LoadedFat {
    FatVolume fat;
    std::vector<BYTE> bytes;

    DWORD entry(ULONGLONG cluster) const { return get32(&bytes[cluster * 4]) & 0x0FFFFFFF; }
    // The top four bits of an entry are reserved and kept.
    void set(ULONGLONG cluster, DWORD value)
    {
        BYTE* p = &bytes[cluster * 4];
        put32(p, (get32(p) & 0xF0000000) | (value & 0x0FFFFFFF));
    }
    ULONGLONG freeClusters() const
    {
        ULONGLONG count = 0;
        for (ULONGLONG c = 2; c < fat.clusterCount + 2; ++c)
            count += entry(c) == 0;
        return count;
    }
};

bool loadFat(RawVolume& volume, LoadedFat* loaded)
{
    RawVolume::Geometry geometry;
    BYTE first[512];
    if (!volume.isOpen() || !volume.queryGeometry(&geometry) || !volume.read(0, first, sizeof first))
        return false;
    // An active first entry marks a partition table in front of the file system.
    const ULONGLONG base = first[446] == 0x80 ? ULONGLONG(get32(first + 454)) * geometry.bytesPerSector : 0;
    std::vector<BYTE> boot;
    FatVolume& fat = loaded->fat;
    if (!readFatVolume(volume, &fat, &boot, base) || fat.clusterCount > kMaxClusters ||
        fat.fatBytes() / 4 < fat.clusterCount + 2)
        return false;
    try {
        loaded->bytes.assign(fat.fatBytes(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return volume.read(fat.fatOffset(0), loaded->bytes.data(), loaded->bytes.size());
}

bool chainOf(const LoadedFat& loaded, DWORD start, std::vector<DWORD>* chain)
{
    for (DWORD cluster = start;;) {
        if (!loaded.fat.validCluster(cluster) || chain->size() > loaded.fat.clusterCount)
            return false;
        chain->push_back(cluster);
        const DWORD next = loaded.entry(cluster);
        if (next >= kFirstEndOfChain)
            return true;
        cluster = next;
    }
}

void setChain(LoadedFat& loaded, ULONGLONG start, ULONGLONG length)
{
    for (ULONGLONG i = 0; i < length; ++i)
        loaded.set(start + i, i + 1 < length ? DWORD(start + i + 1) : kEndOfChain);
}

void putShortEntry(BYTE* p, const char name[11], BYTE attr, DWORD cluster, DWORD size)
{
    std::memcpy(p, name, 11);
    p[11] = attr;
    put16(p + 20, cluster >> 16);
    put16(p + 26, cluster & 0xFFFF);
    put32(p + 28, size);
}

// Keeps FSInfo (and its backup, where the volume has one) true to the FAT; the next-free hint stays.
bool writeFreeCount(RawVolume& volume, const FatVolume& fat, ULONGLONG freeClusters)
{
    if (fat.fsInfoSector == 0 || fat.fsInfoSector >= fat.reservedSectors)
        return true;
    std::vector<BYTE> sector(fat.bytesPerSector);
    DWORD sectors[2] = {fat.fsInfoSector, fat.backupBootSector + fat.fsInfoSector};
    const int copies = fat.backupBootSector != 0 && sectors[1] < fat.reservedSectors ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        const ULONGLONG at = fat.base + ULONGLONG(sectors[i]) * fat.bytesPerSector;
        if (!volume.read(at, sector.data(), sector.size()))
            return false;
        if (get32(&sector[0]) != 0x41615252 || get32(&sector[484]) != 0x61417272)
            continue;
        put32(&sector[488], DWORD(freeClusters));
        if (!volume.write(at, sector.data(), sector.size()))
            return false;
    }
    return true;
}

// The root directory's first free entry, or a run of two in one cluster; 0 when there is none.
// found is set when an entry with the short name exists.
bool findRootSlot(RawVolume& volume, const FatVolume& fat, int entries, const char* name, ULONGLONG* slot,
                  bool* found)
{
    *slot = 0;
    *found = false;
    return walkRootDirectory(volume, fat, [&](ULONGLONG offset, const std::vector<BYTE>& cluster) {
        for (std::size_t at = 0; at + kDirEntrySize <= cluster.size(); at += kDirEntrySize) {
            const BYTE first = cluster[at];
            if (first == 0 || first == kDeletedEntry) {
                bool run = at + std::size_t(entries) * kDirEntrySize <= cluster.size();
                for (int i = 1; run && i < entries; ++i) {
                    const BYTE next = cluster[at + std::size_t(i) * kDirEntrySize];
                    run = next == 0 || next == kDeletedEntry;
                }
                if (run && !*slot)
                    *slot = offset + at;
                if (first == 0)
                    return !*slot;
                continue;
            }
            if (cluster[at + 11] != kAttrLongName && std::memcmp(&cluster[at], name, 11) == 0) {
                *found = true;
                return false;
            }
        }
        return true;
    });
}

struct PreallocKind {
    bool inVideo;
    DWORD frontSize;
    DWORD rearSize;
    const char* prefix;
    const char* frontExt;
    const char* rearExt;
};

// 0, or the code of the step that failed.
int preallocate(RawVolume& volume, const PreallocKind& kind)
{
    if (!volume.isOpen())
        return 1;
    LoadedFat loaded;
    if (!loadFat(volume, &loaded))
        return 2;
    const FatVolume& fat = loaded.fat;
    const ULONGLONG clusterBytes = fat.clusterBytes();
    std::vector<DWORD> root;
    if (!chainOf(loaded, fat.rootCluster, &root))
        return 2;

    ULONGLONG freeClusters = loaded.freeClusters();
    ULONGLONG start = 0;
    if (kind.inVideo) {
        // The folder starts right after the root directory's chain, so that a root of several
        // clusters is never overwritten; the folder's own cluster is taken before the count.
        start = ULONGLONG(*std::max_element(root.begin(), root.end())) + 1;
        if (freeClusters == 0)
            return 2;
        --freeClusters;
    } else {
        for (DWORD cluster : root)
            loaded.set(cluster, 0);
        start = fat.rootCluster;
    }

    const ULONGLONG reserve = kind.inVideo ? kVideoReserve : kRootReserve;
    const ULONGLONG size = ULONGLONG(kind.frontSize) + kind.rearSize;
    LONGLONG n = 0;
    if (kind.frontSize != 0)
        n = (LONGLONG(freeClusters * clusterBytes) - LONGLONG(reserve)) / LONGLONG(size);
    n = std::clamp<LONGLONG>(n, 0, kMaxFilesPerKind);
    const ULONGLONG count = ULONGLONG(n);
    const ULONGLONG kf = (ULONGLONG(kind.frontSize) + clusterBytes - 1) / clusterBytes;
    const ULONGLONG kr = (ULONGLONG(kind.rearSize) + clusterBytes - 1) / clusterBytes;
    const ULONGLONG d = std::max<ULONGLONG>(1, (kDirBytesPerFile * count + clusterBytes - 1) / clusterBytes);
    const ULONGLONG files = start + d;
    const ULONGLONG end = files + count * (kf + kr);
    if (end > fat.clusterCount + 2)
        return 2;
    for (ULONGLONG c = start; c < end; ++c)
        if (loaded.entry(c) != 0)
            return 2;

    setChain(loaded, start, d);
    for (ULONGLONG i = 0; i < count; ++i)
        setChain(loaded, files + i * kf, kf);
    for (ULONGLONG i = 0; kr != 0 && i < count; ++i)
        setChain(loaded, files + count * kf + i * kr, kr);

    std::vector<BYTE> dir;
    try {
        dir.assign(d * clusterBytes, 0);
    } catch (const std::bad_alloc&) {
        return 6;
    }
    std::size_t used = 0;
    auto add = [&](const char name[11], BYTE attr, ULONGLONG cluster, DWORD bytes) {
        if (used + kDirEntrySize > dir.size())
            return false;
        putShortEntry(&dir[used], name, attr, DWORD(cluster), bytes);
        used += kDirEntrySize;
        return true;
    };
    auto fileName = [&](ULONGLONG index, const char* ext) {
        char name[13];
        std::snprintf(name, sizeof name, "%s%04u%s", kind.prefix, unsigned(index), ext);
        return QByteArray(name, 11);
    };
    bool fits = true;
    if (kind.inVideo)
        fits = add(".          ", kAttrDirectory, start, 0) && add("..         ", kAttrDirectory, 0, 0);
    for (ULONGLONG i = 0; fits && i < count; ++i)
        fits = add(fileName(i, kind.frontExt).constData(), kAttrHidden, files + i * kf, kind.frontSize);
    for (ULONGLONG i = 0; fits && kr != 0 && i < count; ++i)
        fits = add(fileName(i, kind.rearExt).constData(), kAttrHidden, files + count * kf + i * kr,
                   kind.rearSize);
    if (!fits)
        return 6;

    for (DWORD copy = 0; copy < fat.fatCount; ++copy)
        if (!volume.write(fat.fatOffset(copy), loaded.bytes.data(), loaded.bytes.size()))
            return copy == 0 ? 4 : 5;
    if (!volume.write(fat.clusterOffset(DWORD(start)), dir.data(), dir.size()))
        return 6;
    if (kind.inVideo) {
        ULONGLONG slot = 0;
        bool exists = false;
        if (!findRootSlot(volume, fat, 1, "VIDEO      ", &slot, &exists) || exists || !slot)
            return 6;
        BYTE entry[kDirEntrySize] = {};
        putShortEntry(entry, "VIDEO      ", kAttrDirectory, DWORD(start), 0);
        if (!volume.write(slot, entry, sizeof entry))
            return 6;
    }
    if (!writeFreeCount(volume, fat, loaded.freeClusters()) || !volume.flush())
        return 7;
    return 0;
}

BYTE shortNameChecksum(const char name[11])
{
    BYTE sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = BYTE(((sum & 1) ? 0x80 : 0) + (sum >> 1) + BYTE(name[i]));
    return sum;
}

// The long-name entry of a name of at most 13 characters.
void putLongNameEntry(BYTE* p, const QString& name, BYTE checksum)
{
    static const int positions[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    p[0] = 0x41;  // the first and last entry of the name
    p[11] = kAttrLongName;
    p[13] = checksum;
    for (int i = 0; i < 13; ++i) {
        const DWORD unit = i < name.size() ? name.at(i).unicode() : i == name.size() ? 0 : 0xFFFF;
        put16(p + positions[i], unit);
    }
}

// Up to count bytes from the start of an existing settings file into buffer, which is left cleared
// past what the file holds. False when the file is missing or cannot be opened or read.
bool readSettingsBytes(const QString& path, char* buffer, qint64 count)
{
    if (path.isEmpty() || !FileExists(path))
        return false;
    QString found = resolveExistingPath(path);
    QFile file(found.isEmpty() ? path : found);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    return file.read(buffer, count) >= 0;
}

}  // namespace

CFat32Format::CFat32Format() : m_clock([] { return QDateTime::currentDateTime(); }) {}

CFat32Format::CFat32Format(Clock clock) : m_clock(std::move(clock)) {}

DWORD CFat32Format::VolumeSerial(const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    const DWORD low = DWORD(d.day() + d.month() * 256 + t.msec() / 10 + t.second() * 256) % 65536;
    const DWORD high = DWORD(t.minute() + t.hour() * 256 + d.year()) % 65536;
    return high * 65536 + low;
}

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
    switch (volume.open(volumeRef, roots)) {
        case RawVolume::Opened:
            break;
        case RawVolume::VolumeBusy:
            return failWith(-2);
        case RawVolume::OpenFailed:
            return failWith(-1);
    }
    if (FormatVolume(volume, sectorsPerCluster, rootFourClusters) != 0)
        return -1;
    if (!volume.close())
        return failWith(-17);
    return 0;
}

int CFat32Format::FormatVolume(RawVolume& volume, const int* sectorsPerCluster, BOOL rootFourClusters)
{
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

    const int requested = sectorsPerCluster ? *sectorsPerCluster : 0;
    const ULONGLONG perCluster = requested != 0
                                     ? ULONGLONG(DWORD(requested))
                                     : GetSectorsPerCluster(bytes, LONGLONG(partition.lengthBytes));
    ULONGLONG fatSectors = 4 * (total - 32) / (perCluster * bytes + 8) + 1;
    ULONGLONG clusters = 0;
    // The FAT must hold an entry for every cluster plus the two reserved entries; where the estimate
    // leaves it a few entries short, one more sector per FAT makes room.
    for (int grown = 0;; ++grown) {
        clusters = (total - kReservedSectors - kFatCount * fatSectors) / perCluster;
        if (clusters > kMaxClusters)
            return failWith(-8);
        if (clusters < kMinClusters)
            return failWith(-9);
        if (fatSectors * bytes / 4 >= clusters + 2)
            break;
        if (grown == 2)
            return failWith(-10);
        ++fatSectors;
    }

    const DWORD rootClusters = rootFourClusters ? 4 : 1;
    fillBootSector(boot, bytes, DWORD(perCluster), geometry, partition.hiddenSectors, DWORD(total),
                   DWORD(fatSectors), serial);

    put32(&fsInfo[0], 0x41615252);
    put32(&fsInfo[484], 0x61417272);
    put32(&fsInfo[488], DWORD(clusters - rootClusters));
    put32(&fsInfo[492], 3);
    put32(&fsInfo[508], 0xAA550000);

    put32(&firstFat[0], 0x0FFFFFF8);
    put32(&firstFat[4], kEndOfChain);
    for (DWORD i = 0; i < rootClusters; ++i) {
        const DWORD cluster = kRootCluster + i;
        put32(&firstFat[cluster * 4], i + 1 == rootClusters ? kEndOfChain : cluster + 1);
    }

    // Every root directory cluster is cleared, so stale bytes never read as directory entries.
    const DWORD zeroCount = DWORD(kReservedSectors + kFatCount * fatSectors + rootClusters * perCluster);
    if (ZeroSectors(volume, zeroCount, bytes) != 0)
        return failWith(-11);

    if (WriteSector(volume, 0, bytes, boot.data()) != 0)
        return failWith(-12);
    if (WriteSector(volume, kFsInfoSector, bytes, fsInfo.data()) != 0)
        return failWith(-13);
    if (WriteSector(volume, kBackupBootSector, bytes, boot.data()) != 0)
        return failWith(-12);
    if (WriteSector(volume, kBackupBootSector + 1, bytes, fsInfo.data()) != 0)
        return failWith(-13);

    if (WriteSector(volume, kReservedSectors, bytes, firstFat.data()) != 0 ||
        WriteSector(volume, DWORD(kReservedSectors + fatSectors), bytes, firstFat.data()) != 0)
        return failWith(-14);

    // A volume without a partition table (no hidden sectors) has no type byte to set.
    if (volume.setPartitionType(kPartitionTypeFat32Lba) < 0 && partition.hiddenSectors != 0)
        return failWith(-15);

    if (!volume.flush())
        return failWith(-16);
    return 0;
}

int CFat32Format::WriteSector(RawVolume& volume, DWORD sectorIndex, DWORD bytesPerSector, const void* buffer)
{
    return volume.write(ULONGLONG(sectorIndex) * bytesPerSector, buffer, bytesPerSector) ? 0 : -1;
}

int CFat32Format::ZeroSectors(RawVolume& volume, DWORD count, DWORD bytesPerSector)
{
    std::vector<BYTE> zeros;
    try {
        zeros.assign(std::size_t(std::min(count, kZeroChunkSectors)) * bytesPerSector, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (DWORD done = 0; done < count;) {
        const DWORD chunk = std::min(count - done, kZeroChunkSectors);
        if (!volume.write(ULONGLONG(done) * bytesPerSector, zeros.data(),
                          std::size_t(chunk) * bytesPerSector))
            return -1;
        done += chunk;
    }
    return 0;
}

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

    BYTE entry[kDirEntrySize] = {};
    if (removing) {
        if (labelAt) {
            entry[0] = kDeletedEntry;
            if (!volume.write(labelAt, entry, 1))
                return -1;
        }
    } else {
        const ULONGLONG at = labelAt ? labelAt : freeAt;
        if (!at)
            return -1;
        std::memcpy(entry, name.constData(), 11);
        entry[11] = kAttrVolumeId;
        if (!volume.write(at, entry, sizeof entry))
            return -1;
    }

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

void CFat32Format::GetRecordFileSizes(DWORD sizes[2])
{
    const bool timeLapseOrInfo = g_TimeLapseMode || g_InfoFolderFound;
    char buffer[256] = {};
    auto at = [&](int offset) { return BYTE(buffer[offset]); };

    if (g_ModelCode == 302 && g_FirmwareNumber >= 209) {
        DWORD mib = 50;
        if (readSettingsBytes(g_SetupPath, buffer, 179)) {
            if (at(7) == 0 && at(2) == 1)
                mib = 66;
            else if (at(7) == 1 && at(2) == 0)
                mib = 38;
        }
        sizes[0] = mib * kMiB;
        return;
    }

    if ((g_ModelCode == 304 || timeLapseOrInfo) && g_FirmwareNumber >= 200) {
        if (!readSettingsBytes(timeLapseOrInfo ? g_LocalSetupPath : g_SetupPath, buffer, 89)) {
            sizes[0] = (timeLapseOrInfo ? 130 : 68) * kMiB;
            return;
        }
        const bool second = at(30) != 0;
        auto pick = [&](DWORD first, DWORD other) { return (second ? other : first) * kMiB; };
        const BYTE mode = at(7);
        const BYTE interval = at(79);
        if (!timeLapseOrInfo) {
            switch (mode) {
                case 1:
                    sizes[0] = pick(32, 34);
                    break;
                case 2:
                    sizes[0] = pick(40, 42);
                    break;
                case 3:
                    sizes[0] = pick(20, 21);
                    break;
                default:
                    sizes[0] = pick(64, 68);
                    break;
            }
        } else if (mode <= 1) {
            sizes[0] = interval == 1 ? pick(62, 65) : interval == 2 ? pick(31, 33) : pick(124, 130);
        } else if (mode <= 3) {
            sizes[0] = interval == 1 ? pick(34, 36) : interval == 2 ? pick(17, 18) : pick(68, 72);
        } else {
            sizes[0] = pick(124, 130);
        }
        return;
    }

    if (g_ModelCode == 305) {
        DWORD front = 64, rear = 36;
        if (readSettingsBytes(g_SetupPath, buffer, 88)) {
            if (at(2) != 0) {
                front = 32;
                rear = 18;
            }
            if (at(40) != 0)
                rear = 0;
        }
        sizes[0] = front * kMiB;
        sizes[1] = rear * kMiB;
    } else if (g_ModelCode == 306 && !g_IsQhdModel) {
        sizes[0] = 75 * kMiB;
    } else if (g_ModelCode == 306) {
        DWORD front = 180, rear = 115;
        if (readSettingsBytes(g_SetupPath, buffer, 88)) {
            if (at(7) == 1) {
                front = 145;
                rear = 95;
            } else if (at(7) == 2) {
                front = 110;
                rear = 75;
            }
            if (at(40) != 0)
                rear = 0;
        }
        sizes[0] = front * kMiB;
        sizes[1] = rear * kMiB;
    }
}

BOOL CFat32Format::PreallocateRootFiles(RawVolume& volume, const DWORD* fileSize)
{
    if (!fileSize)
        return FALSE;
    return preallocate(volume, {false, *fileSize, 0, "tmp_", "tmp", ""}) == 0 ? TRUE : FALSE;
}

BOOL CFat32Format::PreallocateVideoFiles(RawVolume& volume, const DWORD* fileSize, BOOL tmpNames)
{
    const int code =
        fileSize ? preallocate(volume, {true, *fileSize, 0, tmpNames ? "tmp_" : "tml_", "TMP", ""}) : 2;
    if (code != 0)
        g_Fat32Error = code;
    return code == 0 ? TRUE : FALSE;
}

BOOL CFat32Format::PreallocateVideoFiles2Ch(const DWORD sizes[2], RawVolume& volume)
{
    const int code = sizes ? preallocate(volume, {true, sizes[0], sizes[1], "tmp_", "TMF", "TMR"}) : 2;
    if (code != 0)
        g_Fat32Error = code;
    return code == 0 ? TRUE : FALSE;
}

BOOL CFat32Format::CreateInfoFolder(RawVolume& volume)
{
    static const char kShortName[] = "INFO       ";
    LoadedFat loaded;
    if (!loadFat(volume, &loaded))
        return FALSE;
    const FatVolume& fat = loaded.fat;
    ULONGLONG slot = 0;
    bool exists = false;
    if (!findRootSlot(volume, fat, 2, kShortName, &slot, &exists))
        return FALSE;
    if (exists)
        return TRUE;
    if (!slot)
        return FALSE;

    ULONGLONG cluster = 2;
    while (cluster < fat.clusterCount + 2 && loaded.entry(cluster) != 0)
        ++cluster;
    if (cluster == fat.clusterCount + 2)
        return FALSE;
    loaded.set(cluster, kEndOfChain);

    std::vector<BYTE> contents(fat.clusterBytes(), 0);
    putShortEntry(&contents[0], ".          ", kAttrDirectory, DWORD(cluster), 0);
    putShortEntry(&contents[kDirEntrySize], "..         ", kAttrDirectory, 0, 0);
    if (!volume.write(fat.clusterOffset(DWORD(cluster)), contents.data(), contents.size()))
        return FALSE;

    const ULONGLONG sectorAt = cluster * 4 / fat.bytesPerSector * fat.bytesPerSector;
    for (DWORD copy = 0; copy < fat.fatCount; ++copy)
        if (!volume.write(fat.fatOffset(copy) + sectorAt, &loaded.bytes[sectorAt], fat.bytesPerSector))
            return FALSE;

    BYTE entries[2 * kDirEntrySize] = {};
    putLongNameEntry(entries, QStringLiteral("Info"), shortNameChecksum(kShortName));
    putShortEntry(entries + kDirEntrySize, kShortName, kAttrDirectory, DWORD(cluster), 0);
    if (!volume.write(slot, entries, sizeof entries))
        return FALSE;
    return writeFreeCount(volume, fat, loaded.freeClusters()) && volume.flush() ? TRUE : FALSE;
}

ULONGLONG CFat32Format::FileSystemBytes(RawVolume& volume)
{
    FatVolume fat;
    std::vector<BYTE> boot;
    if (!volume.isOpen() || !readFatVolume(volume, &fat, &boot))
        return 0;
    return fat.clusterCount * fat.clusterBytes();
}
