#pragma once
// The FAT32 layout as CFat32Format's files share it: field access in little-endian bytes, the volume
// geometry read from a boot sector, the root directory walk, the first FAT held in memory and the
// directory entries the formatter and the pre-allocation write. Private to sdcard/.

#include "platform/RawVolume.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace fat32 {

constexpr DWORD kEndOfChain = 0x0FFFFFFF;
constexpr DWORD kFirstEndOfChain = 0x0FFFFFF8;
constexpr ULONGLONG kMaxClusters = 0x0FFFFFFF;
constexpr int kDirEntrySize = 32;
constexpr BYTE kAttrHidden = 0x02;
constexpr BYTE kAttrVolumeId = 0x08;
constexpr BYTE kAttrDirectory = 0x10;
constexpr BYTE kAttrLongName = 0x0F;
constexpr BYTE kDeletedEntry = 0xE5;
inline constexpr char kNoName[] = "NO NAME    ";

inline DWORD get16(const BYTE* p)
{
    return qFromLittleEndian<quint16>(p);
}

inline DWORD get32(const BYTE* p)
{
    return qFromLittleEndian<quint32>(p);
}

inline void put16(BYTE* p, DWORD v)
{
    qToLittleEndian<quint16>(quint16(v), p);
}

inline void put32(BYTE* p, DWORD v)
{
    qToLittleEndian<quint32>(v, p);
}

// An existing FAT32 volume as its boot sector describes it.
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

// Reads the boot sector at base and checks that it describes a FAT32 file system that fits the volume.
bool readFatVolume(RawVolume& volume, FatVolume* fat, std::vector<BYTE>* bootSector, ULONGLONG base = 0);

// Storage for a whole FAT, megabytes on a large card: fresh pages from the system, which come zeroed,
// so nothing is cleared byte by byte in any build. From 2 MiB on they are asked for in large pages
// where the system offers them, a few page faults in place of one per 4 KiB; smaller ones come from
// the heap, cleared in one call.
class FatBytes {
public:
    FatBytes() = default;
    ~FatBytes() { release(); }
    FatBytes(const FatBytes&) = delete;
    FatBytes& operator=(const FatBytes&) = delete;
    FatBytes(FatBytes&& other) noexcept { swap(other); }
    FatBytes& operator=(FatBytes&& other) noexcept
    {
        if (this != &other) {
            release();
            swap(other);
        }
        return *this;
    }

    // count zero bytes in place of what was held; throws std::bad_alloc when there is no room.
    void assignZeros(std::size_t count);

    BYTE* data() { return m_data; }
    const BYTE* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    BYTE* begin() { return m_data; }
    BYTE& operator[](std::size_t at) { return m_data[at]; }
    const BYTE& operator[](std::size_t at) const { return m_data[at]; }

private:
    void release();
    void swap(FatBytes& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_mapped, other.m_mapped);
    }

    BYTE* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;  // the bytes given to mapLargePages for m_data; 0 for heap storage
};

// A FAT32 volume with its first FAT in memory, as the pre-allocation changes it.
struct LoadedFat {
    FatVolume fat;
    FatBytes bytes;

    DWORD entry(ULONGLONG cluster) const { return get32(&bytes[cluster * 4]) & 0x0FFFFFFF; }
    // The top four bits of an entry are reserved and kept.
    void set(ULONGLONG cluster, DWORD value)
    {
        BYTE* p = &bytes[cluster * 4];
        put32(p, (get32(p) & 0xF0000000) | (value & 0x0FFFFFFF));
    }
    ULONGLONG freeClusters() const
    {
        // Plain words counted in blocks, which the compiler turns into vector code: a card's FAT has
        // a million entries and more.
        const ULONGLONG end = fat.clusterCount + 2;
        ULONGLONG count = 0;
        for (ULONGLONG c = 2; c < end;) {
            const ULONGLONG blockEnd = std::min<ULONGLONG>(end, c + 65536);
            DWORD blockCount = 0;
            for (; c < blockEnd; ++c) {
                DWORD word;
                std::memcpy(&word, &bytes[c * 4], 4);
                blockCount += (qFromLittleEndian(word) & 0x0FFFFFFF) == 0;
            }
            count += blockCount;
        }
        return count;
    }
};

// Visits the root directory's clusters in chain order until visit returns false. The chain is read
// from the FAT on the volume, or from kept where the FAT is still held in memory, not yet written.
template <typename Visit>
bool walkRootDirectory(RawVolume& volume, const FatVolume& fat, Visit visit, const LoadedFat* kept = nullptr)
{
    std::vector<BYTE> cluster(fat.clusterBytes());
    DWORD current = fat.rootCluster;
    for (ULONGLONG steps = 0; steps < fat.clusterCount; ++steps) {
        const ULONGLONG offset = fat.clusterOffset(current);
        if (!volume.read(offset, cluster.data(), cluster.size()))
            return false;
        if (!visit(offset, cluster))
            return true;
        DWORD next = 0;
        if (kept) {
            next = kept->entry(current);
        } else {
            BYTE entry[4];
            if (!volume.read(fat.fatOffset(0) + ULONGLONG(current) * 4, entry, 4))
                return false;
            next = get32(entry) & 0x0FFFFFFF;
        }
        if (next < 2 || next >= fat.clusterCount + 2)
            return true;
        current = next;
    }
    return true;
}

// The file system of the volume (behind a partition table when one is in front) with its first FAT.
bool loadFat(RawVolume& volume, LoadedFat* loaded);

void putShortEntry(BYTE* p, const char name[11], BYTE attr, DWORD cluster, DWORD size);
// Keeps FSInfo (and its backup, where the volume has one) true to the FAT; the next-free hint stays.
bool writeFreeCount(RawVolume& volume, const FatVolume& fat, ULONGLONG freeClusters);
// The root directory's first free entry, or a run of two in one cluster; 0 when there is none.
// found is set when an entry with the short name exists. kept: the FAT in memory, as for
// walkRootDirectory.
bool findRootSlot(RawVolume& volume, const FatVolume& fat, int entries, const char* name, ULONGLONG* slot,
                  bool* found, const LoadedFat* kept = nullptr);

BYTE shortNameChecksum(const char name[11]);
// The long-name entry of a name of at most 13 characters.
void putLongNameEntry(BYTE* p, const QString& name, BYTE checksum);

}  // namespace fat32
