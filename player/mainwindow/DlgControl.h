#pragma once
// The base of the player's main window: the skinned frame with every panel object of the player (the
// settings store, buttons, lists, the media engine, the video panes and their placeholders, the
// motion-area editors, the value panel and graph, the speed and time labels and the map page), the
// window's background and size limits, and the menu handlers that only touch these members. Its state
// is its own: the main window reaches it as the derived class, the tools and settings dialogs through
// MainWindowAccess, the test-script driver through the few readers below, and the window tests through
// MainWindowTestAccess, which only the tests define.

#include "common/MainWindowAccess.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/MotionEdit.h"
#include "player/mainwindow/PlayMagnifier.h"
#include "player/mainwindow/PlayPanes.h"
#include "player/mainwindow/PlayerServices.h"
#include "player/mainwindow/RecordingList.h"
#include "recordings/AnchorLayout.h"
#include "settings/StructSetup.h"
#include "skin/DrawFrame.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <memory>

class CSkinButton;
class CSkinRadioButton;
class CSkinSlider;
class CSkinListCtrl;
class CSkinScope;
class CMotion;
class CMotionAMBACtrl;
class CDrawGps;
class CDataParser;
class CPlayTime;
class CHtmlMap;
class CDropListWnd;
class IMediaEngine;
class MainWindowTestAccess;

class CDlgControl : public CDrawFrame, public MainWindowAccess {
public:
    explicit CDlgControl(const PlayerServices& services, QWidget* parent = nullptr);
    ~CDlgControl() override;

    // The control of an id on the client area; nullptr when none.
    QWidget* GetDlgItem(int id) const;
    // A control's rectangle in client coordinates.
    RECT ClientRectOf(int id) const;

    void ResetPositionState();
    // 0 without zoom; else 1 or 2 for the pane under the cursor, 0 outside both.
    int HitTestVideoPane() const;
    int HitTestVideoPaneAt(POINT client) const;
    // Asks for the right-click menu at a point of a right press: it opens from the event loop once
    // the press is handled, when the point lies over the video and no menu is open.
    void RequestContextMenu(POINT client, POINT screen);
    // Opens the right-click menu (without waiting for it) when the point lies over the video.
    void ShowContextMenuAt(POINT client, POINT screen);
    // The right-click menu while it is open, else nullptr.
    QMenu* ContextMenu() const { return m_pContextMenu; }

    // The position tick, once per new shown second, with the real play time.
    void UpdatePosition(int playTimeMs);

    void OnVolumeUp();
    void OnVolumeDown();
    void OnMute();
    void OnMapGoogle();
    void OnMapDaum();
    void OnMapNaver();

    const PlayerServices& Services() const { return m_services; }

    // What the test-script driver reads: the controls are set up, the list row that plays or played
    // last, the media engine and the graph.
    BOOL IsControlsReady() const { return m_bControlsReady; }
    int CurrentRow() const { return m_list.CurrentRow(); }
    IMediaEngine& Engine() const { return m_panes.Engine(); }
    const CDataParser* Graph() const { return m_Graph; }

    // What the tools and settings dialogs reach of the window (DlgControlAccess.cpp); the window
    // registers itself while it lives.
    QString GetSavePathHD() const override;
    void SetSavePathHD(const QString& path) override;
    QString GetSavePathVGA() const override;
    void SetSavePathVGA(const QString& path) override;
    int GetSetupFileSize() const override;
    void SetSetupFileSize(int bytes) override;
    int GetSetupRecordSize() const override;
    void SetSetupRecordSize(int bytes) override;
    QString GetSnapshotFront() const override;
    QString GetSnapshotRear() const override;

protected:
    void paintClient(QPainter& dc) override;
    // The client area's background, as WM_ERASEBKGND draws it.
    void EraseBackground(QPainter& dc);
    // No speed is known: the speed label shows the text (hyphens, or "0" at the end of the list).
    void ResetSpeedReadout(const QString& speed);
    // SPEED_KMH or SPEED_MPH, as the unit radios and menu chose; the position tick reads it.
    void SetSpeedUnit(int unit) { m_nSpeedUnit = unit; }

    PlayerServices m_services;

    BOOL m_bControlsReady = FALSE;
    CSkinSlider* m_VolumeSlider = nullptr;
    RecordingList m_list;
    PlayPanes m_panes;
    PlayMagnifier m_magnifier{m_panes};
    int m_nVolume = 0;
    MotionEdit m_motion;
    CMotion* m_MotionFront = nullptr;
    CMotion* m_MotionRear = nullptr;
    CMotionAMBACtrl* m_MotionRectFront = nullptr;
    CMotionAMBACtrl* m_MotionRectRear = nullptr;
    CSkinScope* m_Scope = nullptr;
    CDataParser* m_Graph = nullptr;
    CPlayTime* m_TimeLabel = nullptr;
    CHtmlMap* m_Map = nullptr;
    BOOL m_bMapViewerOn = FALSE;
    BOOL m_bMenuReady = FALSE;
    int m_nContextMenuId = 0;

private:
    friend class MainWindowTestAccess;

    void createControls();
    void applyVolume();
    void chooseMap(UINT captionString, UINT pageString);

    double m_dLastLongitude = 0;
    double m_dLastLatitude = 0;
    int m_nLastSpeed = 0;
    int m_nSpeedReadout = 0;
    CStructSetup m_Setup;
    int m_nSetupFileSize = 0;
    int m_nSetupRecordSize = 0;
    QString m_strSavePathHD;
    QString m_strSavePathVGA;
    BOOL m_bGpsValid = FALSE;
    BOOL m_bGpsReadout = FALSE;
    QString m_strSpeed;
    int m_nSpeedUnit = SPEED_KMH;
    CDrawGps* m_SpeedLabel = nullptr;
    CSkinButton* m_Buttons[27] = {};
    CSkinRadioButton* m_Radios[5] = {};
    CDropListWnd* m_pMapProviderList = nullptr;
    QPointer<QMenu> m_pContextMenu;
    bool m_bContextMenuRequested = false;
};
