#pragma once
// The player's main window. Its methods live in one file per concern (its base's in DlgControl.cpp,
// with the position tick, DlgControlMenu.cpp, the right-click menu, and DlgControlAccess.cpp):
//   PlayerDlg.cpp          construction, OnInitDialog, InitControls, message and command dispatch, Exit,
//                          the caption menu and the About box, the panes around a box or dialog
//   PlayerDlgLayout.cpp    anchors, relayout on resize, the map panel, the pane rectangles and the
//                          splitter band
//   PlayerDlgInput.cpp     keys, mouse, notifications of the controls and the engine, close
//   PlayerDlgTimers.cpp    the timers' ticks, the motion-area snapshots among them
//   PlayerDlgSource.cpp    opening a source, the recording scan and list
//   PlayerDlgPlayback.cpp  playing a recording and the next row
//   PlayerDlgCommands.cpp  the playback commands (previous, back, play/pause, forward, seek)
//   PlayerDlgTools.cpp     the tool commands (adjust, rotate, zoom, popups, drive and folder choice,
//                          settings, SD card, LED, pictures, map viewer)
//   PlayerDlgFiles.cpp     the recording file commands (capture, GPS export, copy, delete)
//   PlayerDlgMotion.cpp    the motion-area command
//   PlayerDlgUpdate.cpp    the update check
//   PlayerDlgTelemetry.cpp what the graph's position update asks of the window

#include "platform/KeptFolderListings.h"
#include "player/commands/UpdateCheck.h"
#include "player/commands/UpdateProcessView.h"
#include "player/mainwindow/DlgControl.h"
#include "recordings/FrameTime.h"
#include "recordings/ListFilter.h"
#include "recordings/MediaClock.h"
#include "telemetry/TelemetryHost.h"

#include <QtGui/QIcon>

#include <array>

struct DropMenuResult;
struct RecordingPaths;
struct MotionRecordRead;
struct MotionRecordLayout;

class CKestrovaCarvaultPCPlayerDlg : public CDlgControl, public TelemetryHost, public UpdateProcessView {
public:
    // Menu commands of the right-click menu and the keys.
    enum Command {
        ID_MAP_DAUM = 1000,
        ID_SAVE_ALL_EVENTS = 1001,
        ID_EXIT = 1002,
        ID_PLAY_FORWARD = 1003,
        ID_SELECT_FOLDER = 1004,
        ID_MAP_GOOGLE = 1005,
        ID_MUTE = 1006,
        ID_MAP_NAVER = 1007,
        ID_PLAY_NEXT = 1008,
        ID_SETTING = 1009,
        ID_PLAY_PAUSE = 1010,
        ID_PLAY_PREVIOUS = 1011,
        ID_PLAY_BACKWARD = 1012,
        ID_SELECT_DRIVE = 1013,
        ID_VOLUME_DOWN = 1014,
        ID_VOLUME_UP = 1015,
    };
    // The About item of the caption menu (the system menu's).
    static constexpr UINT IDM_ABOUTBOX = 16;

    explicit CKestrovaCarvaultPCPlayerDlg(const PlayerServices& services, QWidget* parent = nullptr);
    ~CKestrovaCarvaultPCPlayerDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Set-up (PlayerDlg.cpp).
    void InitControls();
    void ReadSaveFolders();
    void CreatePopupLists();
    void OnSysCommand(UINT id);
    void OnExit();

    // Layout (PlayerDlgLayout.cpp).
    void RegisterAnchors();
    void RepositionControls();
    void HideMapPanel();
    // The two panes' rectangles in client coordinates, as painting refreshes them.
    void RefreshPaneRects();
    // Whether the cursor at this client point lies in the band between the video and the graph.
    bool InSplitterBand(POINT client) const;

    // Input, notifications and timers (PlayerDlgInput.cpp).
    void OnSkinNotify(WPARAM code, LPARAM value);
    void OnRadioSelect(int id);
    void OnClose();
    void OnSkinButton(UINT id);
    void OnDropListSelect(const DropMenuResult* result);
    // SN_MEDIA_TIME: the graph every time, the time label and position once per new second.
    void OnMediaTime(int positionMs);
    // A time the playing engine told; between its tellings timer 211 moves the moment on.
    void OnMediaTold(qint64 ms);
    void OnMediaClockTimer();
    // Whether the engine's moment was moved since the clock was last told; the clock forgets then.
    bool mediaClockMoved();
    // A key for the window; TRUE when it is used up.
    BOOL OnKeyDown(UINT key);
    // The ticks of the window's timers.
    void OnAfterOpenTimer();
    void OnViewSwitchTimer();
    void OnMotionSnapshotTimer();
    void OnAutoNextTimer();
    void OnStartUpdaterTimer();
    // The splitter between the video and the graph, in client coordinates.
    void OnSplitterPress(POINT client);
    void OnSplitterMove(POINT client);
    void OnSplitterRelease();

    // Source and list (PlayerDlgSource.cpp).
    void OpenSource(BOOL automatic);
    // No recordings to show: the placeholders stand in the panes' place, the graph and value panel
    // are cleared, and the list and view radios fit the source's channel count.
    void ShowNoRecordings();
    void ScanRecordings();
    void FillRecordingList();
    void CycleListFilter();
    // Rebuilds the recording table from a folder; the number of rows.
    int ScanRecordings(const QString& folder);
    // Lists the table's rows that pass the filter in the list of the source.
    void FillRecordingList(ListFilter filter);
    // A source with recordings: after a short wait the first one plays in place of the placeholders.
    void StartFirstRecording();

    // Playback (PlayerDlgPlayback.cpp).
    void PlayRecording(int row);
    void OnPlayNext();

    // Playback commands (PlayerDlgCommands.cpp).
    void OnPlayPrevious();
    void OnPlayPause();
    void OnPlayForward();
    void OnPlayBackward();
    // Moves the recording to ms, as a click on the graph asks: playing or paused, the picture, the
    // graph's cursor and the time label show that moment.
    void SeekTo(qint64 ms);

    // Tools (PlayerDlgTools.cpp).
    void OnAdjust();
    void OnNightMode();
    void OnRotate();
    void OnZoom();
    void OnPlaySpeed();
    void OnSpeedUnit();
    void OnSetting();
    void OnLedEditor();
    void OnDisplayImage();
    void OnUserImage();
    void OnMapViewer();
    void OnSelectDrive();
    void OnSelectFolder();

    // Recording files (PlayerDlgFiles.cpp).
    void OnCapture();
    void OnGetGps();
    void OnCopy();
    void OnSaveAllEventFiles();
    void OnDelete();

    // Motion area (PlayerDlgMotion.cpp).
    void OnEventArea();

    // Update check (PlayerDlgUpdate.cpp).
    void UpdateProcess(BOOL startup);

    // TelemetryHost (PlayerDlgTelemetry.cpp).
    bool motionEditActive() const override;
    bool mouseInsideGraph() const override;
    void SetTexts(const QString (&texts)[15]) override;

    // UpdateProcessView (PlayerDlgUpdate.cpp).
    void PausePlayback() override;
    void RedrawPlayButton() override;
    void ClearChannelCode() override;
    void RedrawVideoPanes() override;
    int AskToUpdate(UINT stringId) override;

protected:
    void OnTimer(UINT_PTR id) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool clientEvent(QEvent* e) override;

private:
    friend class MainWindowTestAccess;
    class LayoutHost;

    QIcon m_hIcon;
    CAnchorLayout m_Layout;
    BOOL m_bAutoNextArmed = FALSE;
    qint64 m_nMediaLength = 0;
    float m_fBrightness = 0;
    float m_fContrast = 0;
    BOOL m_bNightMode = FALSE;
    // Sound plays only at the normal rate.
    BOOL m_bSoundOn = FALSE;
    CDropListWnd* m_pPlaySpeedList = nullptr;
    CDropListWnd* m_pSpeedUnitList = nullptr;
    CDropListWnd* m_pTimeLapseSpeedList = nullptr;
    int m_nRotateFront = 0;
    int m_nRotateRear = 0;
    BOOL m_bSplitterDrag = FALSE;
    int m_nDragX = 0;
    int m_nDragY = 0;
    // The splitter's drag between video and graph, and the offset the graph took at the last relayout.
    int m_nSplitterOffset = 0;
    int m_nLastSplitterOffset = 9999;
    // Whether the map panel shows beside the list.
    int m_nListMapToggle = 1;
    // The whole second the time label showed last; -1 none.
    int m_nLastTimeSecond = -1;
    // The playing engine's moment between its tellings, the count of the engine's moves it was told
    // under, and whether timer 211 runs.
    MediaClock m_mediaClock;
    int m_nMediaClockMoves = -1;
    bool m_bMediaClockTicks = false;
    // The frame duration of the recording that plays, which the time label's second goes by.
    FrameDuration m_frameDuration;
    // Where a seek sent the paused engine last; -1 since it played or took another recording.
    qint64 m_nPausedSeekMs = -1;
    // What the last accepted player update starts from timer 300.
    UpdateProcessResult m_UpdaterStart;
    // The media engine was asked for (after the first paint, or by the first recording opened).
    bool m_mediaCreated = false;
    // Why the engine could not be made, as the box said it; empty while there is an engine.
    QString m_noEngineText;
    // The placeholders stand in the place of the moment (the list ended, or had nothing to play): what
    // the engine still holds is no recording the window shows.
    bool m_placeholdersStand = false;
    // Counts each time the players are given a recording or stopped: a capture keeps its pictures
    // only while this stays what it was when the capture began.
    int m_momentSerial = 0;

    std::shared_ptr<AnchorHost> m_pLayoutHost;
    // The rectangles of the controls the relayout reads (LayoutRectIndex), recorded before each one.
    RECT m_layoutRects[LR_COUNT] = {};
    // The open source's folders, each listed once from its open (or rescan) to the next: the scan,
    // the list and every playback start ask these listings.
    KeptFolderListings m_cardListings;

    void showCaptionMenu(const QPoint& globalPos);
    // Makes the media engine, once; the window shows before it. An engine that cannot be made is
    // told in a box, once.
    void createMediaOnce();
    // A command that needs the engine, without one: the box gives the reason again, and true.
    bool refuseWithoutEngine();
    // Starts the update program as the answered offer of an update check says (PlayerDlgUpdate.cpp).
    void actOnUpdateCheck(const UpdateProcessResult& result);
    // The graph and value panel show nothing.
    void clearTelemetryView();
    // No moment: the time label, the graph's cursor and the value panel cleared together.
    void clearMoment();
    // The time label, the graph's cursor and the value panel show the engine's play time (after
    // anything that may have moved it or shown another: a dialog, a pause, the post-open timer).
    void showEngineMoment();
    // Around a box or dialog over the window (PlayerDlg.cpp; the panes own the kept pictures,
    // PlayPanes.h). Paused on a recording the panes show: its pictures are the window's to keep over
    // boxes.
    bool showsPausedPicture() const;
    // Before a box or dialog covers the window: a paused picture is kept (PlayPanes::KeepStills).
    void keepPausedPictures();
    // After a box or dialog over the window closed: the panes show their pictures or texts again.
    void repaintPanes();
    // The editor that stands for a channel's grid editor: its node editor in node mode, else itself.
    static QWidget* channelEditor(CMotion* grid);
    void relayout();
    void fitButtonRows();

    // The steps of PlayRecording (PlayerDlgPlayback.cpp).
    struct PlayedMoment;
    CSkinListCtrl* sourceList() const;
    // A list row's date and time as the recording table's stamp; an interval's text keeps its '~'.
    QString rowStamp(int row) const;
    void resetGraph();
    void showPlaceholders(PlaceholderCause cause, const QString& speed);
    void selectRow(int row);
    void loadTelemetry(const RecordingPaths& paths, int ext, const QString& stamp);
    void sizePanes(const RecordingPaths& paths, int ext, const QString& displayName);
    // The repair's side of the players: stopped, the time label and the graph cleared, the panes black.
    void releaseRecording();
    void applyPendingRate();
    int rowAfterPause(int row);
    bool showNothingToPlay(int row);
    bool stepOverIntervals(int& row, QString& stamp);
    PlayedMoment momentOfRow(int row, const QString& stamp);
    bool repairDamagedAvi(const RecordingPaths& paths, bool& released);
    void startPlayers(const RecordingPaths& paths);

    // The motion-area command's steps (PlayerDlgMotion.cpp).
    struct MotionChannel;
    std::array<MotionChannel, 2> motionChannels();
    void enterMotionEdit(const MotionRecordRead& read, const MotionRecordLayout* layout);
    void restorePanes();
    void leaveMotionEdit(MotionRecordRead& read, const MotionRecordLayout* layout);
};
