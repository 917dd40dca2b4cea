#pragma once
// The video side of the main window: the two panes (192 front, 193 rear) the media engine draws
// into, their placeholders (194 front, 197 rear), the engine, which channels hold a file of the
// moment, the play rate, the view, and the magnifier's state (on or off, the pane it acts on, each
// channel's level, the video sizes and the engine's video window it measured). The window's
// commands change these through the calls below; the panes read the magnifier's state from here.

#include "platform/WinTypes.h"
#include "player/mainwindow/PlayWindow.h"

class CPlayWindowEmpty;
class IMediaEngine;
class QWidget;

enum ViewMode : int {
    VIEW_BOTH = 0,
    VIEW_FRONT = 1,
    VIEW_REAR = 2,
};

class PlayPanes {
public:
    explicit PlayPanes(IMediaEngine& engine) : m_Vlc(engine) {}

    // Makes the pane (192, 193) or the placeholder (194, 197) of an id on the window's client area.
    CPlayWindow* CreatePane(QWidget* client, int id);
    CPlayWindowEmpty* CreatePlaceholder(QWidget* client, int id);

    IMediaEngine& Engine() const { return m_Vlc; }
    CPlayWindow* FrontVideo() const { return m_FrontVideo; }
    CPlayWindow* RearVideo() const { return m_RearVideo; }
    // The pane of a channel: 1 front, else rear.
    CPlayWindow* Video(int channel) const { return channel == 1 ? m_FrontVideo : m_RearVideo; }
    CPlayWindowEmpty* FrontEmpty() const { return m_FrontEmpty; }
    CPlayWindowEmpty* RearEmpty() const { return m_RearEmpty; }

    // Whether the front and rear file of the moment were found (and play).
    BOOL FrontOpen() const { return m_bFrontOpen; }
    BOOL RearOpen() const { return m_bRearOpen; }
    void SetFrontOpen(BOOL open) { m_bFrontOpen = open; }
    void SetRearOpen(BOOL open) { m_bRearOpen = open; }

    // The rate chosen, the rate the engine was given last, and whether the chosen one must be given
    // again at the next play (a scan sets this).
    float PlayRate() const { return m_fPlayRate; }
    float AppliedRate() const { return m_fAppliedRate; }
    void SetPlayRate(float rate) { m_fPlayRate = rate; }
    void SetAppliedRate(float rate) { m_fAppliedRate = rate; }
    BOOL RateChangePending() const { return m_bRateChangePending; }
    void SetRateChangePending(BOOL pending) { m_bRateChangePending = pending; }

    // VIEW_BOTH, VIEW_FRONT or VIEW_REAR, as the radios and the keys 1-3 chose.
    int ViewMode() const { return m_nViewMode; }
    void SetViewMode(int view) { m_nViewMode = view; }

    // The magnifier.
    BOOL ZoomMode() const { return m_bZoomMode; }
    void SetZoomMode(BOOL on) { m_bZoomMode = on; }
    // The view the magnifier was set up for at the last play.
    int ZoomView() const { return m_nZoomView; }
    void SetZoomView(int view) { m_nZoomView = view; }
    // The pane the magnifier acts on: 1 front, 2 rear, 0 none.
    int ZoomPane() const { return m_zoom.pane; }
    void SetZoomPane(int pane) { m_zoom.pane = pane; }
    int ZoomLevel(int channel) const { return channel == 1 ? m_zoom.levelFront : m_zoom.levelRear; }
    void SetZoomLevel(int channel, int level)
    {
        (channel == 1 ? m_zoom.levelFront : m_zoom.levelRear) = level;
    }
    // The view came from the keys 1-3 (the next wheel step starts the magnifier afresh).
    BOOL ViewKeySwitch() const { return m_zoom.viewKeySwitch; }
    void SetViewKeySwitch(BOOL fromKeys) { m_zoom.viewKeySwitch = fromKeys; }
    // The video sizes the engine reports, front and rear.
    SIZE VideoSize(int channel) const { return channel == 1 ? m_sizeFrontVideo : m_sizeRearVideo; }
    void SetVideoSize(int channel, SIZE size) { (channel == 1 ? m_sizeFrontVideo : m_sizeRearVideo) = size; }
    void ReadVideoSizes();
    // Measures the engine's video window inside a pane (screen and client rectangles).
    void MeasureVideoWindow(const CPlayWindow* pane);
    RECT ZoomVideoClient() const { return m_rcZoomVideoClient; }
    // A pane's gauge from the video window measured last and the zoomed channel's video size.
    void UpdateZoomGeometry(CPlayWindow* pane) const;
    // One wheel step over the zoomed pane.
    void WheelZoom(short delta);

    // The panes' rectangles in client coordinates, as painting refreshes them.
    RECT FrontPane() const { return m_rcFrontPane; }
    RECT RearPane() const { return m_rcRearPane; }
    void SetPaneRects(const RECT& front, const RECT& rear);

private:
    IMediaEngine& m_Vlc;
    CPlayWindowEmpty* m_FrontEmpty = nullptr;
    CPlayWindowEmpty* m_RearEmpty = nullptr;
    CPlayWindow* m_FrontVideo = nullptr;
    CPlayWindow* m_RearVideo = nullptr;
    BOOL m_bFrontOpen = FALSE;
    BOOL m_bRearOpen = FALSE;
    float m_fPlayRate = 0;
    float m_fAppliedRate = 0;
    BOOL m_bRateChangePending = FALSE;
    int m_nViewMode = VIEW_BOTH;
    BOOL m_bZoomMode = FALSE;
    int m_nZoomView = 0;
    PaneZoom m_zoom;
    SIZE m_sizeFrontVideo{};
    SIZE m_sizeRearVideo{};
    RECT m_rcZoomVideoWindow{};
    RECT m_rcZoomVideoClient{};
    RECT m_rcFrontPane{};
    RECT m_rcRearPane{};
};
