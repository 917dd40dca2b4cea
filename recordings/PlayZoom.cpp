/*
 * Measures a pane's zoom gauge, steps the zoom level at most one notch per wheel event within the
 * gauge and the view's cap, and turns a level into the centred part of the picture to show.
 * WheelZoomStep takes and returns its state by value, so the caller must keep it between steps.
 */
#include "recordings/PlayZoom.h"

#include <algorithm>
#include <cmath>

bool ComputeZoomLines(const RECT& videoWindow, const RECT& videoClient, int videoHeight, ZoomLines& lines)
{
    const int H = videoClient.bottom - videoClient.top;
    // Without a height the video-to-screen ratio is undefined; the gauge stays where it was.
    if (H == 0 || videoHeight == 0)
        return false;
    // r is video pixels per screen pixel, so 70.0 / r is the gauge's seventy video pixels on
    // screen: a 1080-pixel video in a 540-pixel client gives r = 2, base line L + 35 and top line
    // L + 1.
    const double r = double(videoHeight) / H;
    lines.zoomX = videoWindow.left;
    const double L = H * 0.25 + 10.0 / r + videoWindow.top;
    lines.topLine = H >= 700 ? int(std::trunc(L)) : int(std::trunc(L + 1));
    lines.baseLine = int(std::trunc(L + 70.0 / r));
    return true;
}

int ZoomCap(ViewMode view)
{
    return view == VIEW_BOTH ? kZoomCapBothPanes : kZoomCapOnePane;
}

WheelZoomOutcome WheelZoomStep(const WheelZoomInput& in)
{
    WheelZoomOutcome out;
    out.level = in.level;
    out.refWidth = in.refWidth;
    out.viewKeySwitch = in.viewKeySwitch;
    // A level set at another window width is scaled to the new width; a width never measured has
    // nothing to scale from.
    if (in.zoomWidth != in.refWidth && in.refWidth != 0) {
        out.level = int(std::trunc(out.level * (double(in.zoomWidth) / in.refWidth)));
        out.refWidth = in.zoomWidth;
    }
    // y comes from the scaled level before the cap is applied, so the wheel test below uses the
    // uncapped position.
    const int y = in.lines.baseLine + out.level;
    out.level = std::min(out.level, ZoomCap(in.viewMode));
    if (in.viewKeySwitch) {
        if (y < in.lines.topLine)
            out.level = in.lines.topLine - in.lines.baseLine;
        out.applied.push_back(out.level);
        out.viewKeySwitch = false;
    }
    // A negative delta moves the level one step toward 0 only while it sits above the base line. A
    // positive delta moves it one step away only while it sits below the top line.
    if (in.delta < 0 && y < in.lines.baseLine) {
        ++out.level;
        out.applied.push_back(out.level);
    } else if (in.delta > 0 && y > in.lines.topLine) {
        --out.level;
        out.applied.push_back(out.level);
    }
    return out;
}

QRect ZoomRegionForLevel(int level, const ZoomLines& lines, int videoWidth, int videoHeight)
{
    const int gauge = lines.baseLine - lines.topLine;
    if (videoWidth <= 0 || videoHeight <= 0 || gauge <= 0)
        return QRect();
    // Example: level -17 on a 34-pixel gauge gives f = 0.5 and factor 2.5, so a 1920x1080 video
    // shows its centred 768x432.
    const double f = std::clamp(-double(level) / gauge, 0.0, 1.0);
    const double factor = 1.0 + f * (kMaxZoomFactor - 1.0);
    const int w = std::max(1, int(std::lround(videoWidth / factor)));
    const int h = std::max(1, int(std::lround(videoHeight / factor)));
    return QRect((videoWidth - w) / 2, (videoHeight - h) / 2, w, h);
}
