#pragma once
// The magnifier of the main window's video panes: whether it is on, the pane it acts on, each
// channel's level, the view it was set up for and the engine's video window it measured last. It
// takes the magnifier's decisions: the zoom button toggles it, a wheel step over a pane zooms the pane
// of the view, a view switch and a moment shown re-aim the pane of a one-pane view. The window tells
// it these through the calls below and asks it whether it is on; the view, the open files, the video
// sizes and the panes themselves it reads from the panes' owner (PlayPanes.h). The gauge of each pane
// and the level-to-region arithmetic are the pane's (PlayWindow.h) and recordings/PlayZoom.h's.

#include "platform/WinTypes.h"
#include "player/mainwindow/PlayWindow.h"
#include "recordings/PlayZoom.h"
#include "recordings/ViewMode.h"

class MainWindowTestAccess;
class PlayPanes;

class PlayMagnifier {
public:
    explicit PlayMagnifier(PlayPanes& panes) : m_panes(panes) {}

    // On or off; off until the zoom button turns it on.
    ZoomMode Mode() const { return m_mode; }
    // The pane under a point of the window's client area: 1 front, 2 rear, 0 outside both (edges
    // included) and always 0 with the magnifier off. The panes' rectangles are those painting left.
    int PaneAt(POINT client) const;

    // The pane the magnifier acts on: 1 front, 2 rear, 0 none.
    int Pane() const { return m_zoom.pane; }
    // A channel's level (1 front, 2 rear).
    int Level(int channel) const { return channel == 1 ? m_zoom.levelFront : m_zoom.levelRear; }
    // The view the magnifier was set up for.
    ViewMode View() const { return m_view; }
    // The client rectangle of the engine's video window measured last.
    RECT VideoClient() const { return m_rcVideoClient; }

    // The zoom button, with the pane the cursor is over (0 for none): both panes' gauges are
    // measured, the magnifier turns on at the start level or off at the whole picture, and the
    // engine's channels are given that level.
    void Toggle(int hitPane);
    // Every message the window sees: the pane under its point becomes the pane acted on.
    void PointerAt(POINT client);
    // A wheel step with the pointer over a pane: the pane of a one-pane view, else the one under the
    // pointer, is measured and steps one level.
    void Wheel(short delta);
    // A view key switched the view: the next wheel step starts from within the gauge.
    void ViewKeyed();
    // The view switch settled (the keys' timer): a one-pane view reached from the other one-pane
    // view re-aims its pane.
    void ViewSwitched();
    // A moment's files are shown: with the magnifier on, it is set up for the view, and the pane of a
    // one-pane view is re-aimed.
    void MomentShown();

private:
    // The window tests set the mode and the view-key flag straight; only the tests define it.
    friend class MainWindowTestAccess;

    // Measures the engine's video window inside a channel's pane; false when it has no size.
    bool measureVideoWindow(int channel);
    // A channel's gauge from the video window measured last and the acted-on pane's video size.
    void updateGauge(int channel) const;
    void applyLevel(int channel, int level) const;
    void reaim();

    PlayPanes& m_panes;
    ZoomMode m_mode = ZOOM_OFF;
    ViewMode m_view = VIEW_BOTH;
    PaneZoom m_zoom;
    RECT m_rcVideoWindow{};
    RECT m_rcVideoClient{};
};
