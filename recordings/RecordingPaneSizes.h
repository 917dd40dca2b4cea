#pragma once
// The video size each pane is laid out for when a recording opens. The engine reports the real size
// only once it plays, so the panes take it from the telemetry or the file's headers, with the sizes
// the devices are known to record where those cannot be trusted.

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <functional>

struct PaneSizeInput {
    int modelCode = 0;
    int ext = 0;  // RecordingExt of the moment
    bool frontOpen = false;
    bool rearOpen = false;
    QString frontPath;
    QString rearPath;
    // The card's display name (see cardDisplayName).
    QString displayName;
    bool qhdModel = false;
    // The video size the data track told, 0 x 0 when none.
    SIZE dataTrack{};
    // File probes (GetAviFrameSize, GetMp4FrameSize).
    std::function<SIZE(const QString&)> aviFrameSize;
    std::function<SIZE(const QString&)> mp4FrameSize;
};

struct PaneSizes {
    SIZE front{};
    SIZE rear{};
};

// (w, h) when 640 <= w <= 1920 and 480 <= h <= 1080, else 1280 x 720.
SIZE boundedVideoSize(SIZE size);

PaneSizes recordingPaneSizes(const PaneSizeInput& input);
