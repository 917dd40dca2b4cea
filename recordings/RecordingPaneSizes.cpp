/*
 * Picks the size each video pane is laid out for. A few models get fixed sizes, and AVI recordings
 * use their headers. Other recordings use the data track or the MP4 headers, corrected per model
 * and card; the rear is always bounded and the front unless the model is QHD.
 */
#include "recordings/RecordingPaneSizes.h"

#include "common/ModelTable.h"
#include "common/RecordingNames.h"

namespace {

constexpr SIZE kHd{1280, 720};
constexpr SIZE kFullHd{1920, 1080};

// Takes the data track's size only when both sides are non-zero, else probes the MP4 file. Without
// a probe it gives 0 x 0, which boundedVideoSize turns into 1280 x 720.
SIZE dataTrackOr(const PaneSizeInput& in, const QString& path)
{
    if (in.dataTrack.cx != 0 && in.dataTrack.cy != 0)
        return in.dataTrack;
    return in.mp4FrameSize ? in.mp4FrameSize(path) : SIZE{};
}

}  // namespace

SIZE boundedVideoSize(SIZE size)
{
    if (size.cx >= 640 && size.cx <= 1920 && size.cy >= 480 && size.cy <= 1080)
        return size;
    return kHd;
}

PaneSizes recordingPaneSizes(const PaneSizeInput& in)
{
    switch (in.modelCode) {
        case MODEL_VGA:
        case MODEL_18G:
            return {{640, 480}, {640, 480}};
        case MODEL_3300HD:
            return {kHd, kHd};
        default:
            break;
    }

    PaneSizes sizes{kHd, kHd};
    if (in.ext == REC_EXT_AVI) {
        if (in.frontOpen && in.aviFrameSize)
            sizes.front = boundedVideoSize(in.aviFrameSize(in.frontPath));
        if (in.rearOpen && in.aviFrameSize)
            sizes.rear = boundedVideoSize(in.aviFrameSize(in.rearPath));
        return sizes;
    }

    const bool i2 = in.displayName == QLatin1String("I2");
    if (in.frontOpen) {
        SIZE size = dataTrackOr(in, in.frontPath);
        // These two models' fronts ignore the probe: QHD gives 2560 x 1440, which is never
        // bounded, and otherwise the front gets 1920 x 1080.
        if (in.modelCode == MODEL_5100FHD || in.modelCode == MODEL_6100FHD) {
            size = in.qhdModel ? SIZE{2560, 1440} : kFullHd;
        } else {
            if (i2)
                size = kFullHd;
            if (!in.qhdModel)
                size = boundedVideoSize(size);
        }
        sizes.front = size;
    }
    if (in.rearOpen) {
        SIZE size = dataTrackOr(in, in.rearPath);
        if (in.modelCode == MODEL_5100FHD || (in.modelCode != MODEL_6100FHD && i2))
            size = kHd;
        sizes.rear = boundedVideoSize(size);
    }
    return sizes;
}
