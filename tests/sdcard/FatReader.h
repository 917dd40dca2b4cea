/*
 * Reads a FAT32 image straight from its file. readVolume takes the layout from the boot sector,
 * loads the first FAT into memory, compares it byte for byte with the second, and reads the FSInfo
 * free count and hint. Volume then answers cluster offsets, FAT entries, free counts and chains
 * from that loaded copy. listDirectory walks a directory's chain and reads each of its clusters
 * from the file again. readVolume must have succeeded before any Volume method is used, because
 * entry and chain index the loaded FAT.
 */
#pragma once
// An independent reader of FAT32 images for the tests: boot sector, both FATs, FSInfo, directory
// entries with their long names, and cluster chains. Kept apart from the code under test.

#include "FatImage.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

namespace fatreader {

using fatimage::le16;
using fatimage::le32;
using fatimage::readAt;

struct Volume {
    std::uint64_t sectorBytes = 0, perCluster = 0, reserved = 0, fats = 0, fatSectors = 0;
    std::uint64_t rootCluster = 0, clusters = 0;
    std::uint32_t fsInfoFree = 0, fsInfoHint = 0;
    bool fatsEqual = false;
    std::vector<std::uint32_t> fat;
    QString path;

    std::uint64_t clusterBytes() const { return sectorBytes * perCluster; }
    std::uint64_t clusterOffset(std::uint64_t c) const
    {
        // The data area starts after the reserved sectors and every FAT, and cluster numbers start
        // at 2. For example, with 32 reserved sectors, 2 FATs of 1000 sectors and 64 sectors per
        // cluster, cluster 3 starts at sector 32 + 2000 + 64 = 2096.
        return (reserved + fats * fatSectors + (c - 2) * perCluster) * sectorBytes;
    }
    // The top four bits of a FAT32 entry are masked off, so only the 28-bit cluster value is
    // compared.
    std::uint32_t entry(std::uint64_t c) const { return fat[c] & 0x0FFFFFFF; }
    std::uint64_t freeClusters() const
    {
        std::uint64_t n = 0;
        // Only data clusters 2 to clusters+1 are counted. The two reserved entries and any FAT
        // tail past the data area are ignored.
        for (std::uint64_t c = 2; c < clusters + 2; ++c)
            n += entry(c) == 0;
        return n;
    }
    // The clusters of a chain; ends is set when it ends in an end-of-chain mark.
    std::vector<std::uint64_t> chain(std::uint64_t start, bool* ends = nullptr) const
    {
        std::vector<std::uint64_t> out;
        std::uint64_t c = start;
        // A value of 0, 1 or any cluster outside the data area leaves the loop with ends false.
        // The size bound stops a chain that loops back on itself after clusters+1 steps.
        while (c >= 2 && c < clusters + 2 && out.size() <= clusters) {
            out.push_back(c);
            const std::uint32_t next = entry(c);
            // Values from 0x0FFFFFF8 upward mark the end of a chain.
            if (next >= 0x0FFFFFF8) {
                if (ends)
                    *ends = true;
                return out;
            }
            c = next;
        }
        if (ends)
            *ends = false;
        return out;
    }
};

inline bool readVolume(const QString& path, Volume* v)
{
    const QByteArray boot = readAt(path, 0, 512);
    if (boot.size() != 512)
        return false;
    v->path = path;
    v->sectorBytes = le16(boot, 11);
    v->perCluster = std::uint8_t(boot[13]);
    v->reserved = le16(boot, 14);
    v->fats = std::uint8_t(boot[16]);
    v->fatSectors = le32(boot, 36);
    v->rootCluster = le32(boot, 44);
    const std::uint64_t total = le32(boot, 32);
    if (!v->sectorBytes || !v->perCluster)
        return false;
    // The cluster count is the total less the reserved sectors and the FATs, divided by
    // sectorsPerCluster and rounded down. Any leftover sectors at the end belong to no cluster.
    v->clusters = (total - v->reserved - v->fats * v->fatSectors) / v->perCluster;
    const qint64 fatBytes = qint64(v->fatSectors * v->sectorBytes);
    const QByteArray first = readAt(path, qint64(v->reserved * v->sectorBytes), fatBytes);
    const QByteArray second = readAt(path, qint64((v->reserved + v->fatSectors) * v->sectorBytes), fatBytes);
    // Only the first FAT's length is checked. A short or missing second copy makes fatsEqual false
    // without failing the read.
    if (first.size() != fatBytes)
        return false;
    v->fatsEqual = first == second;
    v->fat.resize(std::size_t(fatBytes / 4));
    for (std::size_t i = 0; i < v->fat.size(); ++i)
        v->fat[i] = le32(first, int(i * 4));
    // The FSInfo sector number sits at boot-sector offset 48. Within that sector, the free count
    // is at 488 and the next-free hint at 492.
    const QByteArray info = readAt(path, qint64(le16(boot, 48) * v->sectorBytes), 512);
    v->fsInfoFree = le32(info, 488);
    v->fsInfoHint = le32(info, 492);
    return true;
}

struct Entry {
    QByteArray shortName;  // 11 bytes as stored
    QString longName;
    std::uint8_t attr = 0;
    std::uint64_t cluster = 0;
    std::uint32_t size = 0;
};

// Every entry of the directory starting at cluster (volume labels and deleted entries left out).
inline std::vector<Entry> listDirectory(const Volume& v, std::uint64_t start)
{
    std::vector<Entry> out;
    QString pendingLong;
    for (std::uint64_t c : v.chain(start)) {
        const QByteArray data = readAt(v.path, qint64(v.clusterOffset(c)), qint64(v.clusterBytes()));
        for (int at = 0; at + 32 <= data.size(); at += 32) {
            const std::uint8_t first = std::uint8_t(data[at]);
            const std::uint8_t attr = std::uint8_t(data[at + 11]);
            // A first byte of 0 marks the end of the directory, so any later entries or clusters
            // are not read.
            if (first == 0)
                return out;
            if (first == 0xE5)
                continue;
            // Attribute 0x0F marks a long-name entry that holds 13 UTF-16 units at these offsets.
            // A 0 terminator or 0xFFFF padding ends the part early. The parts are stored last part
            // first, so each part is put in front of what has been gathered.
            if (attr == 0x0F) {
                static const int pos[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
                QString part;
                for (int p : pos) {
                    const char16_t u = char16_t(le16(data, at + p));
                    if (u == 0 || u == 0xFFFF)
                        break;
                    part += QChar(u);
                }
                pendingLong = part + pendingLong;
                continue;
            }
            if (attr & 0x08)
                continue;
            Entry e;
            e.shortName = data.mid(at, 11);
            // The gathered long name belongs to the next short entry and is then cleared. A short
            // entry with no long entries before it gets an empty longName.
            e.longName = pendingLong;
            pendingLong.clear();
            e.attr = attr;
            // The first cluster is split into a high half at offset 20 and a low half at offset
            // 26.
            e.cluster = std::uint64_t(le16(data, at + 20)) << 16 | le16(data, at + 26);
            e.size = le32(data, at + 28);
            out.push_back(e);
        }
    }
    return out;
}

}  // namespace fatreader
