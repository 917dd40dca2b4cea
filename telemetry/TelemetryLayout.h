#pragma once
// Which reader, buffers and record forms belong to a device model's recordings.

#include "common/ModelTable.h"

enum class TelemetryLayout {
    Mp4Udta,    // 101, 102: udta box of the MP4 recording, float sensor samples
    Mp4Finf,    // 303: finf box of the MP4 recording, double samples
    DataTrack,  // 304-306: data track of the MP4 recording
    AviNorm,    // 205: AVI trailer or ".dat", samples with a vector norm
    AviExt,     // 302: AVI trailer or ".dat", 24-byte GPS records
    Avi,        // every other code: AVI trailer or ".dat"
};

inline TelemetryLayout TelemetryLayoutOf(int modelCode)
{
    switch (modelCode) {
        case MODEL_VGA:
        case MODEL_18G:
            return TelemetryLayout::Mp4Udta;
        case MODEL_3300HD:
            return TelemetryLayout::Mp4Finf;
        case MODEL_7100FHD:
        case MODEL_5100FHD:
        case MODEL_6100FHD:
            return TelemetryLayout::DataTrack;
        case MODEL_210L:
            return TelemetryLayout::AviNorm;
        case MODEL_2300HD:
            return TelemetryLayout::AviExt;
        default:
            return TelemetryLayout::Avi;
    }
}
