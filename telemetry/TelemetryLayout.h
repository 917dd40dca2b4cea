#pragma once
// Which reader, buffers and record forms belong to a device model's recordings.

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
        case 101:
        case 102:
            return TelemetryLayout::Mp4Udta;
        case 303:
            return TelemetryLayout::Mp4Finf;
        case 304:
        case 305:
        case 306:
            return TelemetryLayout::DataTrack;
        case 205:
            return TelemetryLayout::AviNorm;
        case 302:
            return TelemetryLayout::AviExt;
        default:
            return TelemetryLayout::Avi;
    }
}
