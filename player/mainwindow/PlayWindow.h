#pragma once
// A video pane of the main window (controls 192 front, 193 rear). The media engine draws into the
// pane's inner child, which is centred at the video's size when the video is smaller than the pane
// and stretched over it otherwise. The pane also turns wheel steps over a zoomed pane into zoom
// levels for the engine. While the recording is paused it can keep the picture the engine showed and
// stand it over the engine's window (the still): the engine does not draw a paused picture again once
// something that covered it has gone, and asking it for a frame would move the recording on. The
// panes (PlayPanes.h) decide when a still is kept, shown and given up.

#include "platform/ui/Wnd.h"
#include "player/mainwindow/WatchedEngine.h"
#include "recordings/PlayZoom.h"

#include <QtGui/QImage>

class IMediaEngine;

// The magnifier's state a pane's wheel step reads and writes: the pane it acts on and each channel's
// level. The magnifier (PlayMagnifier.h) keeps it.
struct PaneZoom {
    int pane = 0;  // 1 front, 2 rear, 0 none
    int levelFront = kZoomLevelStart;
    int levelRear = kZoomLevelStart;
    BOOL viewKeySwitch = FALSE;  // the view came from the keys 1-3
};

// Where the inner child goes in a client area of cw x ch for a video of width x height.
RECT InnerVideoRect(int cw, int ch, int width, int height);

class CPlayWindow : public CWnd {
public:
    explicit CPlayWindow(QWidget* parent = nullptr, int id = 0);

    // The window the engine draws into.
    QWidget* VideoWindow() const { return m_wndVideo; }

    // The still. KeepStill takes the picture the video window shows on the screen now together with
    // the engine's state it shows (false when it shows none). ShowStill stands the kept picture over
    // the engine's window while the engine is in that state and the video window keeps the place it
    // was taken at, and forgets it otherwise. PictureChanged takes a standing still away once the
    // engine's state is another, but keeps it for a state that comes back before it is shown again
    // (an adjustment tried and cancelled). DropStill forgets it and shows the engine's window again.
    bool KeepStill(const PictureState& state);
    void ShowStill(const PictureState& now);
    void PictureChanged(const PictureState& now);
    void DropStill();
    bool StillShown() const;

    void SetVideoSize(int width, int height);
    // Recomputes the gauge of the zoomed pane's channel (zoomPane) from the main window's
    // measurements: that channel's video size and the engine's video window (screen and client
    // rectangles).
    void UpdateZoomGeometry(int zoomPane, SIZE videoSize, const RECT& videoWindow, const RECT& videoClient);
    // One wheel step over the pane in a view; the engine zooms by a call, so the cursor is never
    // moved.
    void OnWheelZoom(short delta, PaneZoom& zoom, ViewMode view);
    // Sets a level of the channel on the engine.
    void ApplyZoomLevel(int channel, int level);

    // The engine that takes the zoom; the main window sets it.
    IMediaEngine* m_pEngine = nullptr;

    RECT m_rcClient{};
    CWnd* m_wndVideo = nullptr;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    int m_nZoomX = 0;
    int m_nZoomTopLine = 0;
    int m_nZoomBaseLine = 0;
    int m_nZoomWidthFront = 0;
    int m_nZoomRefWidthFront = 0;
    int m_nZoomWidthRear = 0;
    int m_nZoomRefWidthRear = 0;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutInner();

    // The video width of the channel measured with the gauge; the region keeps the picture's shape.
    int m_nZoomVideoWidth = 0;
    // The kept picture, the video window's place and the engine's state when it was taken, and the
    // window that shows it.
    QImage m_still;
    QRect m_stillRect;
    PictureState m_stillState;
    CWnd* m_wndStill = nullptr;
};
