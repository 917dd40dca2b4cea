#include "sdcard/Fat32Format.h"

#include "common/ProgramState.h"
#include "sdcard/Fat32Layout.h"

#include <QtCore/QByteArray>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

using namespace fat32;

namespace {

constexpr ULONGLONG kRootReserve = 157286400;
constexpr ULONGLONG kVideoReserve = 209715200;
constexpr ULONGLONG kDirBytesPerFile = 120;
// "tmp_%04d" fills the 8-byte short name up to index 9999; more files per kind would not fit it.
constexpr LONGLONG kMaxFilesPerKind = 10000;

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

struct PreallocKind {
    bool inVideo;
    DWORD frontSize;
    DWORD rearSize;
    const char* prefix;
    const char* frontExt;
    const char* rearExt;
};

// 0, or the code of the step that failed. With kept (the FAT a format left in memory) the chains go
// into it, only on success, and neither the FATs nor FSInfo are written or flushed here.
int preallocate(RawVolume& volume, const PreallocKind& kind, LoadedFat* kept)
{
    if (!volume.isOpen())
        return 1;
    LoadedFat loaded;
    if (kept) {
        try {
            loaded = *kept;
        } catch (const std::bad_alloc&) {
            return 2;
        }
    } else if (!loadFat(volume, &loaded)) {
        return 2;
    }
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

    for (DWORD copy = 0; !kept && copy < fat.fatCount; ++copy)
        if (!volume.write(fat.fatOffset(copy), loaded.bytes.data(), loaded.bytes.size()))
            return copy == 0 ? 4 : 5;
    if (!volume.write(fat.clusterOffset(DWORD(start)), dir.data(), dir.size()))
        return 6;
    if (kind.inVideo) {
        ULONGLONG slot = 0;
        bool exists = false;
        if (!findRootSlot(volume, fat, 1, "VIDEO      ", &slot, &exists, kept ? &loaded : nullptr) ||
            exists || !slot)
            return 6;
        BYTE entry[kDirEntrySize] = {};
        putShortEntry(entry, "VIDEO      ", kAttrDirectory, DWORD(start), 0);
        if (!volume.write(slot, entry, sizeof entry))
            return 6;
    }
    if (kept) {
        *kept = std::move(loaded);
        return 0;
    }
    if (!writeFreeCount(volume, fat, loaded.freeClusters()) || !volume.flush())
        return 7;
    return 0;
}

}  // namespace

BOOL CFat32Format::PreallocateRootFiles(RawVolume& volume, const DWORD* fileSize)
{
    if (!fileSize)
        return FALSE;
    return preallocate(volume, {false, *fileSize, 0, "tmp_", "tmp", ""}, m_keptFat.get()) == 0 ? TRUE : FALSE;
}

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
    if (!findRootSlot(volume, fat, 2, kShortName, &slot, &exists, kept))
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

    std::vector<BYTE> contents(fat.clusterBytes(), 0);
    putShortEntry(&contents[0], ".          ", kAttrDirectory, DWORD(cluster), 0);
    putShortEntry(&contents[kDirEntrySize], "..         ", kAttrDirectory, 0, 0);
    if (!volume.write(fat.clusterOffset(DWORD(cluster)), contents.data(), contents.size()))
        return FALSE;

    BYTE entries[2 * kDirEntrySize] = {};
    putLongNameEntry(entries, QStringLiteral("Info"), shortNameChecksum(kShortName));
    putShortEntry(entries + kDirEntrySize, kShortName, kAttrDirectory, DWORD(cluster), 0);
    if (kept) {
        if (!volume.write(slot, entries, sizeof entries))
            return FALSE;
        loaded.set(cluster, kEndOfChain);
        return TRUE;
    }
    loaded.set(cluster, kEndOfChain);
    const ULONGLONG sectorAt = cluster * 4 / fat.bytesPerSector * fat.bytesPerSector;
    for (DWORD copy = 0; copy < fat.fatCount; ++copy)
        if (!volume.write(fat.fatOffset(copy) + sectorAt, &loaded.bytes[sectorAt], fat.bytesPerSector))
            return FALSE;
    if (!volume.write(slot, entries, sizeof entries))
        return FALSE;
    return writeFreeCount(volume, fat, loaded.freeClusters()) && volume.flush() ? TRUE : FALSE;
}
