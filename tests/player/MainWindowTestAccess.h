#pragma once
// The window tests' way into the main window: its controls as a user finds them, by id, and through
// MainWindowTestAccess the state no control shows (flags, rates, sizes, the recording table, the
// popup lists). The window names MainWindowTestAccess as a friend; only the tests define it.

#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

// The window's control of an id, as the class it is.
template <class Control>
Control* windowControl(const CDlgControl& w, int id)
{
    return dynamic_cast<Control*>(w.GetDlgItem(id));
}

// Each field is the window's member of the same name.
class MainWindowTestAccess {
public:
    explicit MainWindowTestAccess(CKestrovaCarvaultPCPlayerDlg& w)
        : m_dLastLongitude(w.m_dLastLongitude),
          m_dLastLatitude(w.m_dLastLatitude),
          m_nLastSpeed(w.m_nLastSpeed),
          m_bGpsValid(w.m_bGpsValid),
          m_bGpsReadout(w.m_bGpsReadout),
          m_strSpeed(w.m_strSpeed),
          m_nSpeedUnit(w.m_nSpeedUnit),
          m_bAutoNextArmed(w.m_bAutoNextArmed),
          m_nMediaLength(w.m_nMediaLength),
          m_fBrightness(w.m_fBrightness),
          m_fContrast(w.m_fContrast),
          m_bNightMode(w.m_bNightMode),
          m_bSoundOn(w.m_bSoundOn),
          m_nVolume(w.m_nVolume),
          m_Map(w.m_Map),
          m_pPlaySpeedList(w.m_pPlaySpeedList),
          m_pSpeedUnitList(w.m_pSpeedUnitList),
          m_pTimeLapseSpeedList(w.m_pTimeLapseSpeedList),
          m_nRotateFront(w.m_nRotateFront),
          m_nRotateRear(w.m_nRotateRear),
          m_bMapViewerOn(w.m_bMapViewerOn),
          m_bMenuReady(w.m_bMenuReady),
          m_nContextMenuId(w.m_nContextMenuId),
          m_bSplitterDrag(w.m_bSplitterDrag),
          m_nSplitterOffset(w.m_nSplitterOffset),
          m_nLastSplitterOffset(w.m_nLastSplitterOffset),
          m_nListMapToggle(w.m_nListMapToggle),
          m_nLastTimeSecond(w.m_nLastTimeSecond),
          m_UpdaterStart(w.m_UpdaterStart),
          m_Layout(w.m_Layout),
          panes(w.m_panes),
          magnifier(w.m_magnifier),
          zoomMode(w.m_magnifier.m_mode),
          zoom(w.m_magnifier.m_zoom),
          list(w.m_list),
          motion(w.m_motion),
          services(w.m_services)
    {
    }

    double& m_dLastLongitude;
    double& m_dLastLatitude;
    int& m_nLastSpeed;
    BOOL& m_bGpsValid;
    BOOL& m_bGpsReadout;
    QString& m_strSpeed;
    int& m_nSpeedUnit;
    BOOL& m_bAutoNextArmed;
    qint64& m_nMediaLength;
    float& m_fBrightness;
    float& m_fContrast;
    BOOL& m_bNightMode;
    BOOL& m_bSoundOn;
    int& m_nVolume;
    CHtmlMap*& m_Map;
    CDropListWnd*& m_pPlaySpeedList;
    CDropListWnd*& m_pSpeedUnitList;
    CDropListWnd*& m_pTimeLapseSpeedList;
    int& m_nRotateFront;
    int& m_nRotateRear;
    BOOL& m_bMapViewerOn;
    BOOL& m_bMenuReady;
    int& m_nContextMenuId;
    BOOL& m_bSplitterDrag;
    int& m_nSplitterOffset;
    int& m_nLastSplitterOffset;
    int& m_nListMapToggle;
    int& m_nLastTimeSecond;
    UpdateProcessResult& m_UpdaterStart;
    CAnchorLayout& m_Layout;
    PlayPanes& panes;
    PlayMagnifier& magnifier;
    // The magnifier's mode and its pane, levels and view-key flag, set straight.
    ZoomMode& zoomMode;
    PaneZoom& zoom;
    RecordingList& list;
    MotionEdit& motion;
    // The window's own copy of the services it was made with (a test's clock put in after the start).
    PlayerServices& services;
};

// The state of a window, to read or set in a test.
inline MainWindowTestAccess windowState(CKestrovaCarvaultPCPlayerDlg& w)
{
    return MainWindowTestAccess(w);
}
