#include "sdcard/CardFormat.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/RawVolume.h"
#include "sdcard/Fat32Format.h"

#include <algorithm>

namespace {

constexpr ULONGLONG kLargeCardBytes = 5000000000ULL;

BOOL fail(int code)
{
    g_Fat32Error = code;
    return FALSE;
}

}  // namespace

BOOL FormatCardVolume(const VolumeRef& ref, const DWORD recordFileSizes[2], ULONGLONG cardTotalBytes,
                      const DeviceRoots& roots)
{
    g_Fat32Error = 0;
    RawVolume volume;
    switch (volume.open(ref, roots)) {
        case RawVolume::Opened:
            break;
        case RawVolume::VolumeBusy:
            return fail(-2);
        case RawVolume::OpenFailed:
            return fail(-1);
    }
    if (!FormatCardVolume(volume, recordFileSizes, cardTotalBytes))
        return FALSE;
    if (!volume.close())
        return fail(-17);
    return TRUE;
}

BOOL FormatCardVolume(RawVolume& volume, const DWORD recordFileSizes[2], ULONGLONG cardTotalBytes)
{
    g_Fat32Error = 0;
    if (!volume.isOpen())
        return fail(-1);
    RawVolume::Geometry geometry;
    if (!volume.queryGeometry(&geometry) || geometry.bytesPerSector == 0)
        return fail(-3);

    const bool firstModels = IsVgaModel(g_ModelCode);
    ULONGLONG total = cardTotalBytes;
    // A card without a readable file system (after a zero-fill) is sized by what is on it now.
    if (total == 0)
        total = CFat32Format::FileSystemBytes(volume);
    if (total == 0)
        total = volume.length();
    const bool large = !firstModels && total > kLargeCardBytes;
    // 64 or 32 KiB clusters whatever the sector size, so that larger-sector cards get no oversized clusters.
    const DWORD clusterBytes = large ? 65536 : 32768;
    int perCluster = int(std::max<DWORD>(1, clusterBytes / geometry.bytesPerSector));

    // The FATs stay in memory until the files' chains are in them, so each FAT sector is written once
    // and the volume flushed once.
    CFat32Format format;
    if (format.FormatVolumeKeepingFats(volume, &perCluster, large ? FALSE : TRUE) != 0)
        return FALSE;

    BOOL ok = TRUE;
    if (!firstModels) {
        const bool timeLapseOrInfo = g_TimeLapseMode || g_InfoFolderFound;
        if (g_ModelCode == MODEL_2300HD && g_FirmwareNumber >= 209)
            ok = format.PreallocateRootFiles(volume, &recordFileSizes[0]);
        else if ((g_ModelCode == MODEL_7100FHD || timeLapseOrInfo) && g_FirmwareNumber >= 200)
            ok = format.PreallocateVideoFiles(volume, &recordFileSizes[0], timeLapseOrInfo ? FALSE : TRUE);
        else if (g_ModelCode == MODEL_5100FHD || (g_ModelCode == MODEL_6100FHD && g_IsQhdModel))
            ok = format.PreallocateVideoFiles2Ch(recordFileSizes, volume);
        else if (g_ModelCode == MODEL_6100FHD)
            ok = format.PreallocateVideoFiles(volume, &recordFileSizes[0], TRUE);
        if (ok && timeLapseOrInfo && g_FirmwareNumber >= 200 && !format.CreateInfoFolder(volume))
            ok = FALSE;
    }
    // A step that failed left the kept FAT true to what is on the volume (a failed pre-allocation adds
    // no chain): it is written all the same, so the card stays sound, and that step is reported.
    const int failedStep = g_Fat32Error;
    if (format.WriteKeptFats(volume) != 0)
        return FALSE;
    if (!ok) {
        g_Fat32Error = failedStep;
        return FALSE;
    }
    return TRUE;
}
