/*
 * Lays out hidden, fully allocated files of one size on a FAT32 volume, either in place of the
 * root directory or in a new VIDEO folder, and adds an Info folder to the root. The preallocate
 * helper follows the root chain and sizes the file count from free space. It then checks that one
 * contiguous run of entries is free, and chains a directory run followed by every front file and
 * then every rear file. When CFat32Format holds a kept FAT, the chains go only into that in-memory
 * table, and KeptFatChanges undoes them unless the run reaches its end. Otherwise the FAT copies,
 * the directory clusters and the free count are written to the volume and flushed.
 */
#include "sdcard/Fat32Format.h"

#include "common/ProgramState.h"
#include "sdcard/Fat32Layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

using namespace fat32;

namespace {

// Bytes of free space left unallocated when root files are sized: the file count is free bytes
// minus this, divided by the size of one file.
constexpr ULONGLONG kRootReserve = 157286400;
// The same margin, for files placed in the VIDEO folder.
constexpr ULONGLONG kVideoReserve = 209715200;
// Directory bytes budgeted for each file. The directory gets count times this, rounded up to whole
// clusters, and never less than one cluster.
constexpr ULONGLONG kDirBytesPerFile = 120;
// "tmp_%04d" fills the 8-byte short name up to index 9999; more files per kind would not fit it.
constexpr LONGLONG kMaxFilesPerKind = 10000;

// Collects the clusters of the chain from start, in order. It fails on a cluster outside the valid
// range, or once the chain has more links than the volume has clusters, which only a loop can
// cause. It succeeds on reaching an end-of-chain mark.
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

// Links length consecutive entries into one chain. For start 100 and length 3, entry 100 holds
// 101, entry 101 holds 102, and entry 102 gets the end-of-chain mark; a length of 1 writes only
// the mark.
void setChain(LoadedFat& loaded, ULONGLONG start, ULONGLONG length)
{
    if (length == 0)
        return;
    // One pass over the entries of a whole card: plain 32-bit words, the reserved top bits kept.
    BYTE* p = &loaded.bytes[start * 4];
    // Stops one short of length, because the last entry gets its mark through set() below.
    for (ULONGLONG i = 0; i + 1 < length; ++i, p += 4) {
        DWORD word;
        std::memcpy(&word, p, 4);
        word = (word & qToLittleEndian<DWORD>(0xF0000000)) |
               qToLittleEndian<DWORD>(DWORD(start + i + 1) & 0x0FFFFFFF);
        std::memcpy(p, &word, 4);
    }
    loaded.set(start + length - 1, kEndOfChain);
}

// Whether every entry from start up to end is free (the reserved top bits aside).
bool allFree(const LoadedFat& loaded, ULONGLONG start, ULONGLONG end)
{
    // ORs every word together so that a single test at the end covers the whole range. An empty
    // range, with start equal to end, counts as free.
    DWORD used = 0;
    const BYTE* p = loaded.bytes.data() + start * 4;
    for (ULONGLONG c = start; c < end; ++c, p += 4) {
        DWORD word;
        std::memcpy(&word, p, 4);
        used |= word;
    }
    return (qFromLittleEndian<DWORD>(used) & 0x0FFFFFFF) == 0;
}

// The chains a pre-allocation put into a FAT it was given, taken out again unless it succeeded, so
// that the FAT stays true to what is on the volume: the new chains (all on entries that were free)
// and the root directory's entries, which the root files take over.
class KeptFatChanges {
public:
    explicit KeptFatChanges(LoadedFat* kept) : m_kept(kept) {}
    KeptFatChanges(const KeptFatChanges&) = delete;
    KeptFatChanges& operator=(const KeptFatChanges&) = delete;
    // Runs on every return from preallocate. Without a kept FAT there is nothing to undo, and
    // after keep() the changes stand.
    ~KeptFatChanges()
    {
        if (!m_kept || m_done)
            return;
        // The chain range is zeroed before the root entries are restored. For root files the range
        // begins at the old root cluster, so the reverse order would wipe the restored value.
        for (ULONGLONG c = m_chainStart; c < m_chainEnd; ++c)
            m_kept->set(c, 0);
        for (auto it = m_root.rbegin(); it != m_root.rend(); ++it)
            m_kept->set(it->first, it->second);
    }

    // Saves each root entry's value before freeing it, so that the destructor can put the chain
    // back.
    void clearRoot(LoadedFat& loaded, const std::vector<DWORD>& root)
    {
        for (DWORD cluster : root) {
            m_root.emplace_back(cluster, loaded.entry(cluster));
            loaded.set(cluster, 0);
        }
    }
    // Called only once the range has been checked free, so the destructor zeroes only entries that
    // were free or that it restores afterwards.
    void chains(ULONGLONG start, ULONGLONG end)
    {
        m_chainStart = start;
        m_chainEnd = end;
    }
    void keep() { m_done = true; }

private:
    LoadedFat* const m_kept;
    bool m_done = false;
    std::vector<std::pair<DWORD, DWORD>> m_root;
    ULONGLONG m_chainStart = 0;
    ULONGLONG m_chainEnd = 0;
};

// One kind of pre-allocation: whether the files go into a new VIDEO folder, the byte size of each
// front and rear file (a rear size of 0 means no rear files), the name prefix, and the front and
// rear extensions.
struct PreallocKind {
    bool inVideo;
    DWORD frontSize;
    DWORD rearSize;
    const char* prefix;
    const char* frontExt;
    const char* rearExt;
};

// 0, or the code of the step that failed. With kept (the FAT a format left in memory) the chains go
// into it, where they stay only on success, and neither the FATs nor FSInfo are written or flushed
// here.
int preallocate(RawVolume& volume, const PreallocKind& kind, LoadedFat* kept)
{
    // Codes: 1 volume not open; 2 FAT unreadable or no room; 4 or 5 writing the first or a later
    // FAT copy; 6 directory memory, space or writes; 7 free count or flush.
    if (!volume.isOpen())
        return 1;
    LoadedFat own;
    if (!kept && !loadFat(volume, &own))
        return 2;
    LoadedFat& loaded = kept ? *kept : own;
    // Declared before loaded changes, so that every early return below undoes the changes in a
    // kept FAT.
    KeptFatChanges changes(kept);
    const FatVolume& fat = loaded.fat;
    const ULONGLONG clusterBytes = fat.clusterBytes();
    std::vector<DWORD> root;
    if (!chainOf(loaded, fat.rootCluster, &root))
        return 2;

    // Counted before clearRoot, so for root files the freed root clusters are not included in the
    // count.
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
        // Root files replace the root directory: its chain is freed and the new directory run
        // begins at the root cluster, which the volume's root still points at.
        changes.clearRoot(loaded, root);
        start = fat.rootCluster;
    }

    const ULONGLONG reserve = kind.inVideo ? kVideoReserve : kRootReserve;
    const ULONGLONG size = ULONGLONG(kind.frontSize) + kind.rearSize;
    LONGLONG n = 0;
    // With free bytes equal to the margin plus three file sizes, n is 3. Fewer free bytes than the
    // margin give a negative n, which the clamp raises to 0, and a front size of 0 leaves n at 0.
    if (kind.frontSize != 0)
        n = (LONGLONG(freeClusters * clusterBytes) - LONGLONG(reserve)) / LONGLONG(size);
    n = std::clamp<LONGLONG>(n, 0, kMaxFilesPerKind);
    const ULONGLONG count = ULONGLONG(n);
    // Clusters per file, rounded up: a 67108864-byte file on 32768-byte clusters takes 2048
    // clusters.
    const ULONGLONG kf = (ULONGLONG(kind.frontSize) + clusterBytes - 1) / clusterBytes;
    const ULONGLONG kr = (ULONGLONG(kind.rearSize) + clusterBytes - 1) / clusterBytes;
    // For example, 10000 files on 32768-byte clusters need 1200000 bytes, which is 37 clusters.
    const ULONGLONG d = std::max<ULONGLONG>(1, (kDirBytesPerFile * count + clusterBytes - 1) / clusterBytes);
    const ULONGLONG files = start + d;
    // The run is d directory clusters, then count front chains, then count rear chains, all
    // adjacent. For start 2, d 1, count 3 and kf 2048, the front files begin at 3, 2051 and 4099,
    // and end is 6147.
    const ULONGLONG end = files + count * (kf + kr);
    // Cluster numbers begin at 2, so clusterCount + 2 is one past the last cluster.
    if (end > fat.clusterCount + 2)
        return 2;
    if (!allFree(loaded, start, end))
        return 2;

    changes.chains(start, end);
    // The directory is one contiguous run, which lets a single write below place all d clusters at
    // start's offset.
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
    // Appends one short entry, and returns false once the next entry would pass the end of the d
    // clusters.
    auto add = [&](const char name[11], BYTE attr, ULONGLONG cluster, DWORD bytes) {
        if (used + kDirEntrySize > dir.size())
            return false;
        putShortEntry(&dir[used], name, attr, DWORD(cluster), bytes);
        used += kDirEntrySize;
        return true;
    };
    // The 8.3 name without its dot: the prefix, four digits of index (below 10,000) and the extension.
    auto fileName = [&](ULONGLONG index, const char* ext) {
        std::array<char, 12> name{};
        const std::size_t prefix = std::strlen(kind.prefix);
        std::memcpy(name.data(), kind.prefix, prefix);
        // Writes the digits from the right: index 42 with prefix tmp_ gives tmp_0042, followed by
        // the extension cut to three bytes.
        for (std::size_t i = 0; i < 4; ++i, index /= 10)
            name[prefix + 3 - i] = char('0' + index % 10);
        std::memcpy(name.data() + prefix + 4, ext, std::min<std::size_t>(std::strlen(ext), 11 - prefix - 4));
        return name;
    };
    bool fits = true;
    // The folder's own entries: the dot entry points at the folder, and the dotdot entry at
    // cluster 0, which stands for the root.
    if (kind.inVideo)
        fits = add(".          ", kAttrDirectory, start, 0) && add("..         ", kAttrDirectory, 0, 0);
    for (ULONGLONG i = 0; fits && i < count; ++i)
        fits = add(fileName(i, kind.frontExt).data(), kAttrHidden, files + i * kf, kind.frontSize);
    for (ULONGLONG i = 0; fits && kr != 0 && i < count; ++i)
        fits = add(fileName(i, kind.rearExt).data(), kAttrHidden, files + count * kf + i * kr, kind.rearSize);
    if (!fits)
        return 6;

    // Every FAT copy gets the whole table before any directory data is written.
    for (DWORD copy = 0; !kept && copy < fat.fatCount; ++copy)
        if (!volume.write(fat.fatOffset(copy), loaded.bytes.data(), loaded.bytes.size()))
            return copy == 0 ? 4 : 5;
    if (!volume.write(fat.clusterOffset(DWORD(start)), dir.data(), dir.size()))
        return 6;
    if (kind.inVideo) {
        ULONGLONG slot = 0;
        bool exists = false;
        // Needs one free root slot, and fails if a VIDEO entry already exists. With a kept FAT,
        // the root is read through the in-memory table.
        if (!findRootSlot(volume, fat, 1, "VIDEO      ", &slot, &exists, kept ? &loaded : nullptr) ||
            exists || !slot)
            return 6;
        BYTE entry[kDirEntrySize] = {};
        putShortEntry(entry, "VIDEO      ", kAttrDirectory, DWORD(start), 0);
        if (!volume.write(slot, entry, sizeof entry))
            return 6;
    }
    if (kept) {
        changes.keep();
        return 0;
    }
    // The free count is taken from the table after the chains were set.
    if (!writeFreeCount(volume, fat, loaded.freeClusters()) || !volume.flush())
        return 7;
    return 0;
}

}  // namespace

// Root files use tmp_ names with the tmp extension and have no rear files. A null size fails, and
// this path leaves g_Fat32Error untouched.
BOOL CFat32Format::PreallocateRootFiles(RawVolume& volume, const DWORD* fileSize)
{
    if (!fileSize)
        return FALSE;
    return preallocate(volume, {false, *fileSize, 0, "tmp_", "tmp", ""}, m_keptFat.get()) == 0 ? TRUE : FALSE;
}

// tmpNames chooses between the tmp_ and tml_ prefixes. Failure codes, including 2 for a null size,
// are stored in g_Fat32Error.
BOOL CFat32Format::PreallocateVideoFiles(RawVolume& volume, const DWORD* fileSize, BOOL tmpNames)
{
    const int code = fileSize
                         ? preallocate(volume, {true, *fileSize, 0, tmpNames ? "tmp_" : "tml_", "TMP", ""},
                                       m_keptFat.get())
                         : 2;
    if (code != 0)
        g_Fat32Error = code;
    return code == 0 ? TRUE : FALSE;
}

// Front files get the TMF extension and rear files TMR; a second size of 0 leaves out the rear
// files.
BOOL CFat32Format::PreallocateVideoFiles2Ch(const DWORD sizes[2], RawVolume& volume)
{
    const int code =
        sizes ? preallocate(volume, {true, sizes[0], sizes[1], "tmp_", "TMF", "TMR"}, m_keptFat.get()) : 2;
    if (code != 0)
        g_Fat32Error = code;
    return code == 0 ? TRUE : FALSE;
}

BOOL CFat32Format::CreateInfoFolder(RawVolume& volume)
{
    static const char kShortName[] = "INFO       ";
    // After FormatVolumeKeepingFats the folder's cluster is taken in the kept FAT, written later.
    LoadedFat* const kept = m_keptFat.get();
    LoadedFat own;
    if (!kept && !loadFat(volume, &own))
        return FALSE;
    LoadedFat& loaded = kept ? *kept : own;
    const FatVolume& fat = loaded.fat;
    ULONGLONG slot = 0;
    bool exists = false;
    // Needs two adjacent entries: the long-name entry followed by the short entry.
    if (!findRootSlot(volume, fat, 2, kShortName, &slot, &exists, kept))
        return FALSE;
    if (exists)
        return TRUE;
    if (!slot)
        return FALSE;

    // First-fit scan from cluster 2, the first data cluster.
    ULONGLONG cluster = 2;
    while (cluster < fat.clusterCount + 2 && loaded.entry(cluster) != 0)
        ++cluster;
    if (cluster == fat.clusterCount + 2)
        return FALSE;

    std::vector<BYTE> contents(fat.clusterBytes(), 0);
    putShortEntry(&contents[0], ".          ", kAttrDirectory, DWORD(cluster), 0);
    putShortEntry(&contents[kDirEntrySize], "..         ", kAttrDirectory, 0, 0);
    // The folder's cluster is written before any FAT entry or root entry refers to it.
    if (!volume.write(fat.clusterOffset(DWORD(cluster)), contents.data(), contents.size()))
        return FALSE;

    BYTE entries[2 * kDirEntrySize] = {};
    putLongNameEntry(entries, QStringLiteral("Info"), shortNameChecksum(kShortName));
    putShortEntry(entries + kDirEntrySize, kShortName, kAttrDirectory, DWORD(cluster), 0);
    // With a kept FAT, only the root entries reach the volume; the cluster is marked in memory
    // alone.
    if (kept) {
        if (!volume.write(slot, entries, sizeof entries))
            return FALSE;
        loaded.set(cluster, kEndOfChain);
        return TRUE;
    }
    loaded.set(cluster, kEndOfChain);
    // Only the FAT sector holding the new entry is rewritten in each copy: cluster 1000 sits at
    // byte 4000, which falls in the 512-byte sector starting at 3584.
    const ULONGLONG sectorAt = cluster * 4 / fat.bytesPerSector * fat.bytesPerSector;
    for (DWORD copy = 0; copy < fat.fatCount; ++copy)
        if (!volume.write(fat.fatOffset(copy) + sectorAt, &loaded.bytes[sectorAt], fat.bytesPerSector))
            return FALSE;
    if (!volume.write(slot, entries, sizeof entries))
        return FALSE;
    return writeFreeCount(volume, fat, loaded.freeClusters()) && volume.flush() ? TRUE : FALSE;
}
