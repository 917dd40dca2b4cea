/*
 * Reads FAT32 geometry from a boot sector, holds a volume's first FAT in memory, and builds the
 * directory entries and FSInfo updates that the formatter and the pre-allocation write.
 * readFatVolume checks the boot sector and derives the cluster count. loadFat builds on it, behind
 * a partition table when it finds one, and fills a LoadedFat whose bytes come from FatBytes. The
 * root-directory helpers walk the chain through walkRootDirectory, optionally against a kept FAT
 * whose changes are not yet on the volume.
 */
#include "sdcard/Fat32Layout.h"

#include "platform/LargePages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace fat32 {

// Mapped storage goes back through unmapLargePages with its recorded size and heap storage through
// free; the object ends empty either way, so a second release does nothing.
void FatBytes::release()
{
    if (m_mapped != 0)
        unmapLargePages(m_data, m_mapped);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}

// The old storage is released first, so after a throw the object is empty rather than holding its
// old bytes. Requests under kLargePageBytes use calloc; larger ones are mapped, and m_mapped keeps
// their size for release.
void FatBytes::assignZeros(std::size_t count)
{
    release();
    if (count == 0)
        return;
    if (count < kLargePageBytes) {
        m_data = static_cast<BYTE*>(std::calloc(count, 1));
        if (!m_data)
            throw std::bad_alloc();
        m_size = count;
        return;
    }
    m_data = static_cast<BYTE*>(mapLargePages(count));
    if (!m_data)
        throw std::bad_alloc();
    m_size = count;
    m_mapped = count;
}

bool readFatVolume(RawVolume& volume, FatVolume* fat, std::vector<BYTE>* bootSector, ULONGLONG base)
{
    RawVolume::Geometry geometry;
    if (!volume.queryGeometry(&geometry))
        return false;
    std::vector<BYTE>& b = *bootSector;
    b.assign(geometry.bytesPerSector, 0);
    // Rejects a missing 55 AA signature, a sector size other than the device's, a cluster size of
    // 0 or not a power of two, zero reserved sectors or FATs, nonzero 16-bit root-entry or
    // FAT-size fields (set only on older FAT types), no data area, or an end past the volume.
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
    // Example: 33554432 sectors, 32 reserved, 2×16369 FAT sectors and 16 per cluster give 2095103
    // clusters.
    fat->clusterCount = (total - metadata) / spc;
    return fat->validCluster(fat->rootCluster);
}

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
    // The FAT must hold an entry for every cluster plus the two reserved ones, and the count must
    // fit in 28 bits.
    if (!readFatVolume(volume, &fat, &boot, base) || fat.clusterCount > kMaxClusters ||
        fat.fatBytes() / 4 < fat.clusterCount + 2)
        return false;
    try {
        // Only the first FAT copy is read; a failed allocation is a plain false.
        loaded->bytes.assignZeros(fat.fatBytes());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return volume.read(fat.fatOffset(0), loaded->bytes.data(), loaded->bytes.size());
}

// The first cluster is split into a high half at 20 and a low half at 26; the other fields, such
// as the times, keep whatever p held.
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
    // Without an FSInfo sector inside the reserved area there is nothing to update, and that
    // counts as success.
    if (fat.fsInfoSector == 0 || fat.fsInfoSector >= fat.reservedSectors)
        return true;
    std::vector<BYTE> sector(fat.bytesPerSector);
    DWORD sectors[2] = {fat.fsInfoSector, fat.backupBootSector + fat.fsInfoSector};
    // The backup FSInfo sits at backupBootSector + fsInfoSector, e.g. 6 + 1 = 7, and is used only
    // when that lies inside the reserved area.
    const int copies = fat.backupBootSector != 0 && sectors[1] < fat.reservedSectors ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        const ULONGLONG at = fat.base + ULONGLONG(sectors[i]) * fat.bytesPerSector;
        if (!volume.read(at, sector.data(), sector.size()))
            return false;
        // A sector without both FSInfo signatures is skipped without failing.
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
                  bool* found, const LoadedFat* kept)
{
    *slot = 0;
    *found = false;
    return walkRootDirectory(
        volume, fat,
        [&](ULONGLONG offset, const std::vector<BYTE>& cluster) {
            for (std::size_t at = 0; at + kDirEntrySize <= cluster.size(); at += kDirEntrySize) {
                const BYTE first = cluster[at];
                if (first == 0 || first == kDeletedEntry) {
                    // A run must be entries consecutive free entries inside this one cluster; runs
                    // are never joined across clusters.
                    bool run = at + std::size_t(entries) * kDirEntrySize <= cluster.size();
                    for (int i = 1; run && i < entries; ++i) {
                        const BYTE next = cluster[at + std::size_t(i) * kDirEntrySize];
                        run = next == 0 || next == kDeletedEntry;
                    }
                    if (run && !*slot)
                        *slot = offset + at;
                    // At the end marker the walk stops once a slot is known; without one it goes
                    // on to the chain's next cluster.
                    if (first == 0)
                        return !*slot;
                    continue;
                }
                // A name match stops the walk, with slot set or still 0. The return value is the
                // walk's: false only on a failed read.
                if (cluster[at + 11] != kAttrLongName && std::memcmp(&cluster[at], name, 11) == 0) {
                    *found = true;
                    return false;
                }
            }
            return true;
        },
        kept);
}

BYTE shortNameChecksum(const char name[11])
{
    BYTE sum = 0;
    // Each step rotates the sum right by one bit and adds the next name byte.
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
    // Example: "Info" gives I, n, f, o, a 0 terminator and eight 0xFFFF; a 13-character name gets
    // no terminator. Bytes 12, 26 and 27 keep what p held.
    for (int i = 0; i < 13; ++i) {
        const DWORD unit = i < name.size() ? name.at(i).unicode() : i == name.size() ? 0 : 0xFFFF;
        put16(p + positions[i], unit);
    }
}

}  // namespace fat32
