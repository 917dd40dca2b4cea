#pragma once
// The video side of the main window: the two panes (192 front, 193 rear) the media engine draws
// into, their placeholders (194 front, 197 rear), the engine, which channels hold a file of the
// moment, the play rate, the view and the video sizes the engine reports. It alone shows and hides
// the four widgets and writes what the placeholders say; the window's commands tell it the moment,
// the view and why nothing plays through the calls below. The magnifier (PlayMagnifier.h) reads the
// view, the open files and the sizes from here and alone reaches the panes beside it, to measure
// and zoom them.
// It alone owns the paused pictures kept over boxes (the stills, PlayWindow.h): the engine reaches
// the window and its dialogs through it (WatchedEngine.h), each call that can change the picture
// comes back here as PictureChanged, and a kept picture shows only while the engine is in the state
// it was taken in. No command drops a still itself.

#include "platform/WinTypes.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/WatchedEngine.h"
#include "recordings/ViewMode.h"

class CPlayWindowEmpty;
class IMediaEngine;
class QWidget;

// Why no recording shows, as the placeholders say it.
enum PlaceholderCause : int {
    // A recording is being opened: black, nothing is missing.
    CAUSE_OPENING,
    // No file to play.
    CAUSE_NO_FILE,
    // The list was played to its end.
    CAUSE_DONE,
};

class PlayPanes {
public:
    explicit PlayPanes(IMediaEngine& engine) : m_Vlc(engine, [this] { PictureChanged(); }) {}
    PlayPanes(const PlayPanes&) = delete;
    PlayPanes& operator=(const PlayPanes&) = delete;

    // Makes the pane (192, 193) or the placeholder (194, 197) of an id on the window's client area.
    CPlayWindow* CreatePane(QWidget* client, int id);
    CPlayWindowEmpty* CreatePlaceholder(QWidget* client, int id);

    // The engine, as everything in the window reaches it: the calls that change the picture are heard.
    IMediaEngine& Engine() const { return m_Vlc; }
    // The count of the engine calls that moved its moment (WatchedEngine::TimeMoves).
    int EngineTimeMoves() const { return m_Vlc.TimeMoves(); }
    // The engine draws into the panes and the panes ask it for their zoom.
    void BindEngine();
    // Controls sharing the video area stack with the placeholders over the panes.
    void RaisePlaceholders();

    // Which of the four widgets show. A video pane shows only while its file is open; a placeholder
    // stands in the place of a pane of the view that has nothing to show and says why. A source of
    // one camera shows the front side alone.
    // The files of the moment in a view: a placeholder shown says its file is missing.
    void ShowMoment(::ViewMode view, bool twoCameras);
    // The view switched: as for a moment, but the placeholders keep what they say, and no video pane
    // shows while the motion area is edited (the editors take their place).
    void ShowView(::ViewMode view, bool editing);
    // Nothing plays: the placeholders say why, in the place of the panes.
    void ShowPlaceholders(PlaceholderCause cause, bool twoCameras);
    // No recording: the placeholders say no file, nothing is open and the panes are hidden and empty.
    void ShowNoRecording(bool twoCameras);
    // The window starts: the placeholders hidden, saying no file.
    void HidePlaceholders();
    // A recording is being opened: the placeholders that show stay black until its pictures come.
    void BlankPlaceholders();
    // The motion editors left: the video panes the view holds show again, whatever is open.
    void ShowVideosOfView(::ViewMode view, bool twoCameras);
    // A channel's motion editor takes its pane's place.
    void HideVideo(int channel);
    // Whether the view shows a channel (1 front, 2 rear).
    static bool ViewShows(::ViewMode view, int channel);
    bool VideoShown() const;
    // Repainted: every pane and placeholder that shows; the placeholders; the video panes.
    void RepaintShown();
    void RepaintPlaceholders();
    void RepaintVideos();
    // The paused pictures of the panes that show (PlayWindow.h, the still): kept with the engine's
    // state before something covers them, stood over the engine's windows once it has gone while the
    // engine is still in that state. A new moment, view or cause of placeholders drops them here.
    // KeepStills is false when a shown pane kept none.
    bool KeepStills();
    void ShowStills();
    void DropStills();
    // The picture may have changed (the engine was played, paused, sought, opened, stopped, adjusted,
    // turned or zoomed): a still standing for another state goes. The engine's calls announce it;
    // anything that changes the picture past the engine calls it too.
    void PictureChanged();
    // Whether a still stands over the engine's window of a channel (1 front, 2 rear); and over that
    // of every video pane that shows.
    bool StillShown(int channel) const { return Video(channel)->StillShown(); }
    bool StillsStand() const;
    // The frame sizes the panes fit their pictures to.
    void SizeVideos(SIZE front, SIZE rear);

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
    // A rate chosen and given to the engine at once.
    void SetRates(float rate);
    BOOL RateChangePending() const { return m_bRateChangePending; }
    void SetRateChangePending(BOOL pending) { m_bRateChangePending = pending; }
    // A source scanned afresh: the normal rate, given to the engine again at the next play.
    void ResetForSource();

    // As the radios and the keys 1-3 chose.
    ::ViewMode ViewMode() const { return m_nViewMode; }
    void SetViewMode(::ViewMode view) { m_nViewMode = view; }

    // The video sizes the engine reports, front and rear, as read last: the magnifier's gauge and the
    // motion snapshots go by them.
    SIZE VideoSize(int channel) const { return channel == 1 ? m_sizeFrontVideo : m_sizeRearVideo; }
    void SetVideoSize(int channel, SIZE size) { (channel == 1 ? m_sizeFrontVideo : m_sizeRearVideo) = size; }
    void ReadVideoSizes();

    // The panes' rectangles in client coordinates, as painting refreshes them.
    RECT FrontPane() const { return m_rcFrontPane; }
    RECT RearPane() const { return m_rcRearPane; }
    void SetPaneRects(const RECT& front, const RECT& rear);

private:
    friend class PlayMagnifier;

    // The pane of a channel: 1 front, else rear.
    CPlayWindow* Video(int channel) const { return channel == 1 ? m_FrontVideo : m_RearVideo; }
    void showPane(CPlayWindow* video, CPlayWindowEmpty* empty, bool showVideo, bool showEmpty,
                  int missingState);

    // Mutable: handing out the engine changes nothing of the panes.
    mutable WatchedEngine m_Vlc;
    CPlayWindowEmpty* m_FrontEmpty = nullptr;
    CPlayWindowEmpty* m_RearEmpty = nullptr;
    CPlayWindow* m_FrontVideo = nullptr;
    CPlayWindow* m_RearVideo = nullptr;
    BOOL m_bFrontOpen = FALSE;
    BOOL m_bRearOpen = FALSE;
    float m_fPlayRate = 0;
    float m_fAppliedRate = 0;
    BOOL m_bRateChangePending = FALSE;
    ::ViewMode m_nViewMode = VIEW_BOTH;
    SIZE m_sizeFrontVideo{};
    SIZE m_sizeRearVideo{};
    RECT m_rcFrontPane{};
    RECT m_rcRearPane{};
};
