#include "common/ModelTable.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "platform/Registry.h"
#include "platform/StandardFolders.h"
#include "platform/StringTable.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/AboutDlg.h"
#include "player/mainwindow/MainWindowControls.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/map/HtmlMap.h"
#include "recordings/BusyGuard.h"
#include "skin/DlgMessage.h"
#include "skin/DropListWnd.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "skin/SkinSlider.h"
#include "telemetry/ui/DataParser.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

CKestrovaCarvaultPCPlayerDlg::CKestrovaCarvaultPCPlayerDlg(const PlayerServices& services, QWidget* parent)
    : CDlgControl(services, parent)
{
    SetSkinPalette();
    m_nCaptionStyle = FCS_SYSBOXES;
    m_bResizable = TRUE;
    // The program's one window is an ordinary top-level window to the desktop (a dialog-type window
    // gets no maximise and no snapping from most window managers); it draws its own caption.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Kestrova Carvault PC Player"));
    m_bControlsReady = FALSE;
    m_Graph->setHost(this);
}

CKestrovaCarvaultPCPlayerDlg::~CKestrovaCarvaultPCPlayerDlg()
{
    // The engine outlives the window (the services hold it), but its players draw into the panes and
    // its threads post the time to the window: they stop before either goes, however the window ended
    // (Exit leaves them playing) and however far their start had come.
    Engine().SetNotifyWindow(nullptr);
    Engine().Release();
}

BOOL CKestrovaCarvaultPCPlayerDlg::OnInitDialog()
{
    CDlgControl::OnInitDialog();
    ResetPositionState();

    QString warning;
    if (m_services.performanceWarning)
        m_services.performanceWarning(warning);
    if (!warning.isEmpty())
        ShowMessage(MBT_OK, warning);

    // The start-up check reads the card before any control is set up; the window shows without
    // waiting on the update server, and an update offered later still replaces the program.
    UpdateProcess(TRUE);
    InitControls();
    // The local copy of the last saved model-304 settings.
    g_LocalSetupPath = appDataFolder() + QStringLiteral("/setup.bin");
    return TRUE;
}

void CKestrovaCarvaultPCPlayerDlg::createMediaOnce()
{
    if (m_mediaCreated)
        return;
    m_mediaCreated = true;
    if (m_services.createMedia())
        return;
    m_noEngineText = m_services.mediaFault ? m_services.mediaFault() : QString();
    if (m_noEngineText.isEmpty())
        m_noEngineText = loadString(QStringLiteral("EngineNoStart"));
    ShowMessage(MBT_OK, m_noEngineText);
}

bool CKestrovaCarvaultPCPlayerDlg::refuseWithoutEngine()
{
    if (m_noEngineText.isEmpty())
        return false;
    ShowMessage(MBT_OK, m_noEngineText);
    return true;
}

void CKestrovaCarvaultPCPlayerDlg::ReadSaveFolders()
{
    const QString key = QString::fromLatin1(kPlayerRegistryKey);
    const auto read = [&](const QString& valueName, const QString& folderName) {
        QString text;
        // A failed read leaves text empty, which the length rule turns into the default too.
        RegGetString(key, valueName, text);
        if (text.length() < 4) {
            text = desktopFolder() + QLatin1Char('/') + folderName;
            RegSetString(key, valueName, text);
        }
        return text;
    };
    SetSavePathHD(read(QStringLiteral("SaveFilePathHD"), QStringLiteral("VU-VOVEREVO/")));
    SetSavePathVGA(read(QStringLiteral("SaveFilePathVGA"), QStringLiteral("DU DOZ/")));
}

void CKestrovaCarvaultPCPlayerDlg::CreatePopupLists()
{
    const auto make = [&](UINT id, QWidget* button, int rows, int extra) {
        auto* list = new CDropListWnd(this);
        list->Create(this, id, button->width() + 2, rows * button->height() + extra);
        return list;
    };
    QWidget* speedButton = GetDlgItem(186);
    m_pPlaySpeedList = make(105, speedButton, 5, 0);
    const std::pair<UINT, float> speeds[] = {{307, 0.4f}, {308, 0.6f}, {309, 0.8f}, {310, 1.0f}, {311, 2.0f}};
    for (const auto& [text, value] : speeds)
        m_pPlaySpeedList->AddItem(loadString(text), value);
    m_pTimeLapseSpeedList = make(105, speedButton, 4, 0);
    const std::pair<UINT, float> lapses[] = {{310, 1.0f}, {311, 2.0f}, {1017, 4.0f}, {1018, 8.0f}};
    for (const auto& [text, value] : lapses)
        m_pTimeLapseSpeedList->AddItem(loadString(text), value);
    auto* speed = static_cast<CSkinButton*>(speedButton);
    speed->SetText(10, loadString(306u));

    QWidget* unitButton = GetDlgItem(184);
    m_pSpeedUnitList = make(107, unitButton, 2, 3);
    m_pSpeedUnitList->AddItem(loadString(301u), 0.0f);
    m_pSpeedUnitList->AddItem(loadString(302u), 0.0f);
    auto* unit = static_cast<CSkinButton*>(unitButton);
    unit->SetText(20, loadString(301u));
    unit->setEnabled(false);
}

void CKestrovaCarvaultPCPlayerDlg::InitControls()
{
    m_MotionFront->m_pAmbaCtrl = m_MotionRectFront;
    m_MotionRear->m_pAmbaCtrl = m_MotionRectRear;
    m_bMenuReady = FALSE;
    m_bAutoNextArmed = FALSE;

    // The splitter and the right-click menu take Qt's mouse events; there is no device to register.
    ReadSaveFolders();
    SetSetupFileSize(0);
    SetSetupRecordSize(0);
    m_bSplitterDrag = FALSE;
    m_nDragX = 0;
    m_nDragY = 0;

    m_list.SetTable(RecordingTable());

    // The engine itself is made once the window has been painted (createMediaOnce): its start and
    // the opening of the sound output are most of what a start costs.
    m_panes.BindEngine();
    Engine().SetNotifyWindow(this);

    m_panes.SetViewMode(VIEW_BOTH);
    g_IsPlaying = FALSE;

    const auto setUpList = [](CSkinListCtrl* list, int firstWidth,
                              std::initializer_list<std::pair<UINT, int>> cols) {
        list->SetGridLines(true);
        list->DeleteAllItems();
        list->m_nColumn0Width = firstWidth;
        // The window's own keys drive the lists; Tab would only move an unmarked focus about, cell by
        // cell, so the lists take the focus from a click or from the window alone.
        list->setFocusPolicy(Qt::ClickFocus);
        list->setTabKeyNavigation(false);
        int used = 0;
        int column = 0;
        for (const auto& [text, width] : cols) {
            // The last column takes what the others leave of the client width.
            const int w = width > 0 ? width : list->viewport()->width() - used;
            list->InsertColumn(column++, loadString(text), LVCFMT_CENTER, w);
            used += w;
        }
        // ...and keeps doing so when the vertical scroll bar comes or goes, or the list is resized.
        list->horizontalHeader()->setSectionResizeMode(column - 1, QHeaderView::Stretch);
    };
    setUpList(m_list.OneChannelList(), 50, {{413, 50}, {412, 0}});
    setUpList(m_list.TwoChannelList(), 40, {{413, 40}, {400, 40}, {401, 40}, {412, 0}});

    m_list.SetTableRow(-1);
    m_bControlsReady = TRUE;

    if (!m_Map) {
        m_Map = new CHtmlMap(GetClientWidget());
        m_Map->SetDlgCtrlID(100);
        m_Map->setGeometry(toQRect(ClientRectOf(188)));
        m_Map->show();
        NavigateStringUrl(m_Map, 149);
    }
    GetDlgItem(185)->hide();

    CreatePopupLists();
    OnRadioSelect(1189);

    m_fBrightness = m_fContrast = 1.0f;
    m_panes.SetRates(1.0f);
    m_bNightMode = FALSE;
    m_bSoundOn = TRUE;
    m_nVolume = 100;
    m_nRotateFront = m_nRotateRear = 360;
    m_TimeLabel->SetTime(0, 0);
    m_motion.SetEditing(FALSE);

    m_MotionFront->m_pAmbaCtrl->hide();
    m_MotionRear->m_pAmbaCtrl->hide();
    m_MotionFront->hide();
    m_MotionRear->hide();
    m_panes.HidePlaceholders();

    RegisterAnchors();
    RepositionControls();

    m_nContextMenuId = g_ModelCode == MODEL_210L || g_ModelCode == MODEL_260HD ? 126 : 125;
    m_bMenuReady = TRUE;

    OpenSource(TRUE);
    HideMapPanel();
}

BOOL CKestrovaCarvaultPCPlayerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const WORD id = LOWORD(DWORD(wParam));
    // The menu's commands wait for a running scan, opening or update check as the buttons do; the
    // sound, the map page and Exit touch neither the table nor the source.
    const bool anytime = id == ID_EXIT || id == ID_VOLUME_UP || id == ID_VOLUME_DOWN || id == ID_MUTE ||
                         id == ID_MAP_DAUM || id == ID_MAP_GOOGLE || id == ID_MAP_NAVER;
    if (id >= ID_MAP_DAUM && id <= ID_VOLUME_UP && !anytime && BusyGuard::IsBusy())
        return TRUE;
    switch (id) {
        case ID_MAP_DAUM:
            OnMapDaum();
            return TRUE;
        case ID_SAVE_ALL_EVENTS:
            OnSaveAllEventFiles();
            return TRUE;
        case ID_EXIT:
            OnExit();
            return TRUE;
        case ID_PLAY_FORWARD:
            OnPlayForward();
            return TRUE;
        case ID_SELECT_FOLDER:
            OnSelectFolder();
            return TRUE;
        case ID_MAP_GOOGLE:
            OnMapGoogle();
            return TRUE;
        case ID_MUTE:
            OnMute();
            return TRUE;
        case ID_MAP_NAVER:
            OnMapNaver();
            return TRUE;
        case ID_PLAY_NEXT:
            OnPlayNext();
            return TRUE;
        case ID_SETTING:
            OnSetting();
            return TRUE;
        case ID_PLAY_PAUSE:
            OnPlayPause();
            return TRUE;
        case ID_PLAY_PREVIOUS:
            OnPlayPrevious();
            return TRUE;
        case ID_PLAY_BACKWARD:
            OnPlayBackward();
            return TRUE;
        case ID_SELECT_DRIVE:
            OnSelectDrive();
            return TRUE;
        case ID_VOLUME_DOWN:
            OnVolumeDown();
            return TRUE;
        case ID_VOLUME_UP:
            OnVolumeUp();
            return TRUE;
        default:
            return CDlgControl::OnCommand(wParam, lParam);
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnSysCommand(UINT id)
{
    if (id == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnExit()
{
    // Ends the window at once: no message to the map viewer and no release of the players, which
    // closing the window does.
    EndDialog(IDOK);
}

void CKestrovaCarvaultPCPlayerDlg::changeEvent(QEvent* e)
{
    // Maximise and restore re-aim the zoom once the panes have their new size.
    if (e->type() == QEvent::WindowStateChange)
        SetTimer(202, 30);
    CDlgControl::changeEvent(e);
}

bool CKestrovaCarvaultPCPlayerDlg::event(QEvent* e)
{
    // A box or dialog is about to cover the window: a paused picture is kept first. Once it has
    // closed, what it covered is drawn again, the paused picture from what was kept, and the time
    // shown may have moved on while the window waited.
    if (e->type() == QEvent::WindowBlocked)
        keepPausedPictures();
    else if (e->type() == QEvent::WindowUnblocked)
        repaintPanes();
    return CDlgControl::event(e);
}

bool CKestrovaCarvaultPCPlayerDlg::showsPausedPicture() const
{
    return !g_IsPlaying && Engine().IsOpen() && !m_placeholdersStand;
}

void CKestrovaCarvaultPCPlayerDlg::keepPausedPictures()
{
    if (showsPausedPicture())
        m_panes.KeepStills();
    else
        m_panes.DropStills();
}

void CKestrovaCarvaultPCPlayerDlg::repaintPanes()
{
    // The engine does not draw a paused picture again where a box covered it (after a seek near the
    // end it leaves the place black), and asking it for a frame would move the recording on: the
    // pictures kept before the box stand over its windows while the engine is in the state they
    // were taken in (PlayPanes.h).
    if (showsPausedPicture()) {
        m_panes.ShowStills();
        // A pane whose still went (the picture changed under the box: an adjustment, a flip) has
        // the engine draw its moment again, now that nothing covers it.
        if (!m_panes.StillsStand())
            Engine().ShowPausedPicture();
    } else {
        m_panes.DropStills();
    }
    m_panes.RepaintShown();
    showEngineMoment();
}

void CKestrovaCarvaultPCPlayerDlg::mousePressEvent(QMouseEvent* e)
{
    // The frameless frame has no system menu: a right click on the caption opens its About item.
    if (e->button() == Qt::RightButton && HasCaption() && e->position().y() < kFrameCaptionHeight) {
        showCaptionMenu(e->globalPosition().toPoint());
        return;
    }
    CDlgControl::mousePressEvent(e);
}

void CKestrovaCarvaultPCPlayerDlg::showCaptionMenu(const QPoint& globalPos)
{
    const QString about = loadString(101u);
    if (about.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(about, this, [this] { PostMessage(this, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); });
    menu.exec(globalPos);
}
