#include "player/mainwindow/PlayMagnifier.h"

#include "player/engine/MediaEngine.h"
#include "player/mainwindow/PlayPanes.h"

int PlayMagnifier::PaneAt(POINT pt) const
{
    if (m_mode == ZOOM_OFF)
        return 0;
    const auto inside = [&](const RECT& r) {
        return pt.x >= r.left && pt.x <= r.right && pt.y >= r.top && pt.y <= r.bottom;
    };
    if (inside(m_panes.FrontPane()))
        return 1;
    if (inside(m_panes.RearPane()))
        return 2;
    return 0;
}

void PlayMagnifier::Toggle(int hitPane)
{
    // A pane's gauge is measured for its own channel, whichever pane the cursor is over.
    for (int channel : {1, 2}) {
        measureVideoWindow(channel);
        m_zoom.pane = channel;
        updateGauge(channel);
    }
    m_zoom.pane = hitPane;
    m_mode = m_mode == ZOOM_ON ? ZOOM_OFF : ZOOM_ON;
    const int level = m_mode == ZOOM_ON ? kZoomLevelStart : kZoomLevelWhole;
    m_zoom.levelFront = level;
    m_zoom.levelRear = level;
    for (int channel : {1, 2}) {
        if (m_panes.Engine().HasChannel(channel))
            applyLevel(channel, level);
    }
}

void PlayMagnifier::PointerAt(POINT client)
{
    m_zoom.pane = PaneAt(client);
}

void PlayMagnifier::Wheel(short delta)
{
    if (m_zoom.pane == 0)
        return;
    const ViewMode view = m_panes.ViewMode();
    if (view == VIEW_FRONT)
        m_zoom.pane = 1;
    else if (view == VIEW_REAR)
        m_zoom.pane = 2;
    if (!measureVideoWindow(m_zoom.pane))
        return;
    updateGauge(m_zoom.pane);
    m_panes.Video(m_zoom.pane)->OnWheelZoom(delta, m_zoom, view);
}

void PlayMagnifier::ViewKeyed()
{
    m_zoom.viewKeySwitch = TRUE;
}

// Settled whether the magnifier is on or off. Back to both panes, the magnifier is set up for both.
// Only a switch from one one-pane view to the other re-aims, the pane reached; the magnifier is then
// set up for both panes, so a switch back re-aims nothing.
void PlayMagnifier::ViewSwitched()
{
    const ViewMode view = m_panes.ViewMode();
    if (view == VIEW_BOTH) {
        m_view = VIEW_BOTH;
        return;
    }
    if (m_view != VIEW_BOTH && m_view != view) {
        m_view = VIEW_BOTH;
        reaim();
    }
}

// Both panes showing, there is no pane to re-aim: a re-aim acts on the pane of a one-pane view only.
void PlayMagnifier::MomentShown()
{
    if (m_mode == ZOOM_OFF)
        return;
    m_view = m_panes.ViewMode();
    if (m_view != VIEW_BOTH)
        reaim();
}

// The pane of the one-pane view, when its file is open, is measured and shown at the view's cap. The
// level kept for its wheel is the two-pane cap, above the one the engine is given: the next wheel
// step pulls it down to the view's cap (after scaling it to a changed width, which starts from the
// level kept).
void PlayMagnifier::reaim()
{
    const ViewMode view = m_panes.ViewMode();
    const int channel = view == VIEW_FRONT && m_panes.FrontOpen() ? 1
                        : view == VIEW_REAR && m_panes.RearOpen() ? 2
                                                                  : 0;
    if (channel == 0 || !measureVideoWindow(channel))
        return;
    updateGauge(channel);
    (channel == 1 ? m_zoom.levelFront : m_zoom.levelRear) = kZoomCapBothPanes;
    applyLevel(channel, ZoomCap(view));
}

bool PlayMagnifier::measureVideoWindow(int channel)
{
    // The engine draws into the pane's inner child; its geometry is the video window's.
    const QWidget* video = m_panes.Video(channel)->VideoWindow();
    const QPoint origin = video->mapToGlobal(QPoint(0, 0));
    m_rcVideoWindow = RECT{origin.x(), origin.y(), origin.x() + video->width(), origin.y() + video->height()};
    m_rcVideoClient = RECT{0, 0, video->width(), video->height()};
    return video->width() > 0 && video->height() > 0;
}

void PlayMagnifier::updateGauge(int channel) const
{
    const SIZE size = m_zoom.pane == 1 || m_zoom.pane == 2 ? m_panes.VideoSize(m_zoom.pane) : SIZE{};
    m_panes.Video(channel)->UpdateZoomGeometry(m_zoom.pane, size, m_rcVideoWindow, m_rcVideoClient);
}

void PlayMagnifier::applyLevel(int channel, int level) const
{
    m_panes.Video(channel)->ApplyZoomLevel(channel, level);
}
