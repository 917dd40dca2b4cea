#pragma once
// The zoom of a video pane. A zoom level is an offset in screen pixels above the pane's base line on
// a gauge that begins a quarter of the video window down: 0 at the base line shows the picture
// whole, the top line (seventy video pixels higher) the most magnified. Levels are negative; a
// level above the cap is pulled down to it. The engine takes the level as the part of the picture
// to show, centred on the picture's centre.

#include "platform/WinTypes.h"
#include "recordings/ViewMode.h"

#include <QtCore/QRect>

#include <vector>

struct ZoomLines {
    int zoomX = 0;     // screen x of the gauge
    int topLine = 0;   // screen y of the gauge's top
    int baseLine = 0;  // screen y of the gauge's base
};

// The gauge of a video window (screen rectangle, client rectangle) showing a video of this height.
// False, leaving lines as they were, when the window or the video has no height.
bool ComputeZoomLines(const RECT& videoWindow, const RECT& videoClient, int videoHeight, ZoomLines& lines);

// Whether the magnifier is on. The engine is handed the mode it is in before a toggle.
enum ZoomMode : int {
    ZOOM_OFF = 0,
    ZOOM_ON = 1,
};

// The level of the whole picture, which turning the magnifier off gives each channel.
inline constexpr int kZoomLevelWhole = 0;
// The level each channel starts at, and starts at again whenever the magnifier is turned on.
inline constexpr int kZoomLevelStart = -14;
// The largest level allowed while both panes show, and while one shows.
inline constexpr int kZoomCapBothPanes = -11;
inline constexpr int kZoomCapOnePane = -19;

// The largest level allowed in a view.
int ZoomCap(ViewMode view);

struct WheelZoomInput {
    int level = 0;
    int zoomWidth = 0;  // the video window's width measured last
    int refWidth = 0;   // the width at which level was set
    ZoomLines lines;
    ViewMode viewMode = VIEW_BOTH;
    bool viewKeySwitch = false;  // a view key changed the panes since the last step
    int delta = 0;               // wheel delta: < 0 toward the user
};
struct WheelZoomOutcome {
    int level = 0;
    int refWidth = 0;
    bool viewKeySwitch = false;
    std::vector<int> applied;  // the levels set on the engine, in order
};
// One wheel step, one level at most whatever the delta's size.
WheelZoomOutcome WheelZoomStep(const WheelZoomInput& in);

// The most a level magnifies: the top line shows a quarter of the picture's width and height.
inline constexpr double kMaxZoomFactor = 4.0;
// The part of a video of this size that a level shows; the whole picture for level 0 or above, an
// empty rectangle (whole picture) without a video size or gauge.
QRect ZoomRegionForLevel(int level, const ZoomLines& lines, int videoWidth, int videoHeight);
