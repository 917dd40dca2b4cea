/*
 * Routes the main window's input to the player's commands. WindowProc handles Windows-style
 * messages and passes skin notifications to OnSkinNotify, which sends them on to the button,
 * radio, drop-list, volume and media-time handlers. Keys pass through PreTranslateMessage to
 * OnKeyDown, and client-area mouse events drive the splitter between the panes and the graph.
 * Engine time reports feed m_mediaClock, and a 40 ms timer extrapolates it until playback stops,
 * the engine's time moves or the clock falls silent. OnMediaTime then moves the graph and redraws
 * the time label once per shown second. Splitter press, move and release share m_bSplitterDrag and
 * the last drag point, so a move does nothing until a press inside the band arms it.
 */
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"
#include "platform/StringTable.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/DeleteWarning.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/map/HtmlMap.h"
#include "player/map/MapViewerLink.h"
#include "recordings/BusyGuard.h"
#include "recordings/FrameTime.h"
#include "skin/DlgMessage.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinRadioButton.h"
#include "skin/SkinSlider.h"
#include "telemetry/ui/DataParser.h"

#include <QtGui/QMouseEvent>

#include <algorithm>

namespace {

// Yields null when the item is absent or is not a radio button; callers then skip that button.
CSkinRadioButton* radio(const CKestrovaCarvaultPCPlayerDlg* dlg, int id)
{
    return dynamic_cast<CSkinRadioButton*>(dlg->GetDlgItem(id));
}

}  // namespace

// With AMBA mode on and its control present, that control is the channel's editor; otherwise the
// grid itself is.
QWidget* CKestrovaCarvaultPCPlayerDlg::channelEditor(CMotion* grid)
{
    if (grid->m_bAmbaMode && grid->m_pAmbaCtrl)
        return grid->m_pAmbaCtrl;
    return grid;
}

LRESULT CKestrovaCarvaultPCPlayerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The motion-area command's latch lets go after three seconds, whatever arrives.
    m_motion.ReleaseBusyAfter(MotionBusySeconds(m_services.clockMs()));

    // Commands and the about box return 0 without reaching CDlgControl; skin notifications and
    // close fall through to it after their handler runs.
    switch (message) {
        case WM_COMMAND:
            OnCommand(wParam, lParam);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command's wParam are masked off, as Windows reserves
            // them, before comparing with the about-box id.
            if ((UINT(wParam) & 0xFFF0) == IDM_ABOUTBOX) {
                OnSysCommand(IDM_ABOUTBOX);
                return 0;
            }
            break;
        case WM_USER:
            // Time reports arriving while nothing plays are consumed here and never reach
            // OnSkinNotify, so the graph and label stay put.
            if (int(wParam) == SN_MEDIA_TIME && !g_IsPlaying)
                return 1;
            // While the motion area is being edited, a list double-click shows message 652 instead
            // of opening a recording.
            if (int(wParam) == SN_LIST_DBLCLK && m_motion.IsEditing()) {
                ShowMessageId(652, MBT_OK);
                return 1;
            }
            OnSkinNotify(wParam, lParam);
            break;
        case WM_CLOSE:
            OnClose();
            break;
        default:
            break;
    }
    return CDlgControl::WindowProc(message, wParam, lParam);
}

void CKestrovaCarvaultPCPlayerDlg::OnSkinNotify(WPARAM code, LPARAM value)
{
    switch (int(code)) {
        case SN_BUTTON_CLICK:
            OnSkinButton(UINT(value));
            break;
        case SN_RADIO_CLICK:
            OnRadioSelect(int(value));
            break;
        case SN_MENU_CHOSEN:
            OnDropListSelect(reinterpret_cast<const DropMenuResult*>(value));
            break;
        case SN_SLIDER_MOVED:
            // The slider's value is doubled: position 40 sets volume 80.
            m_nVolume = 2 * int(value);
            Engine().SetVolume(m_nVolume);
            break;
        case SN_MEDIA_ENDED:
            // Only the first end notification arms the 250 ms auto-next timer; later ones are
            // ignored while m_bAutoNextArmed is set.
            if (!m_bAutoNextArmed) {
                m_bAutoNextArmed = TRUE;
                SetTimer(TIMER_AUTO_NEXT, 250);
            }
            break;
        // The DWORD cast keeps the low 32 bits unsigned, so 0x80000000 becomes 2147483648 ms
        // rather than a negative time.
        case SN_MEDIA_TIME:
            // The engine posts the time as 32 bits.
            OnMediaTold(qint64(DWORD(value)));
            break;
        case SN_LIST_DBLCLK:
            // A double-click is ignored while BusyGuard reports a scan, opening or update check in
            // progress.
            if (!BusyGuard::IsBusy())
                PlayRecording(int(value));
            break;
        case SN_LIST_COLUMN_CLICK:
            CycleListFilter();
            break;
        case SN_GRAPH_SEEK:
            SeekTo(qint64(value));
            break;
        case SN_MAP_RELOAD:
            if (m_Map)
                NavigateStringUrl(m_Map, 601);
            break;
        default:
            break;
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnMediaTime(int positionMs)
{
    // A busy engine may not know the length yet when the post-open timer asks: it is asked again.
    if (m_nMediaLength <= 0) {
        qint64 length = 0;
        // Only a positive length is kept; otherwise m_nMediaLength stays at or below zero and the
        // next call asks again.
        if (Engine().GetLength(length) && length > 0) {
            m_nMediaLength = length;
            m_Graph->SetTotalMs(int(length));
        }
    }
    m_Graph->SetPosition(positionMs);
    // The label names the second of the frame the panes show for the moment, never one past the last.
    qint64 shown = frameAtOrAfter(positionMs, m_frameDuration);
    qint64 length = m_nMediaLength;
    // With no known length there is no last frame to clamp to, so the frame time stands.
    if (length > 0)
        shown = std::min(shown, lastFrameStart(length, m_frameDuration));
    if (g_TimeLapseMode) {
        const int step = m_Graph->m_timeLapseMode;
        // Time-lapse step 1 scales by 20, step 2 by 40, any other by 10: a frame at 1500 ms with
        // step 1 shows as 30000 ms on the label.
        const int factor = step == 1 ? 20 : step == 2 ? 40 : 10;
        shown *= factor;
        length *= factor;
    }
    // Reports at 12300 and 12900 both fall in second 12, so the second returns here; the graph
    // position above has already moved either way.
    if (shown / 1000 == m_nLastTimeSecond)
        return;
    m_nLastTimeSecond = int(shown / 1000);
    m_TimeLabel->SetTime(int(length), int(shown));
    // UpdatePosition gets the unscaled engine position, not the time-lapse value shown on the
    // label.
    UpdatePosition(positionMs);
}

// Compares the panes' count of engine time moves with the last one seen; a new count makes earlier
// reports stale, so the clock forgets them and true is returned once for that change.
bool CKestrovaCarvaultPCPlayerDlg::mediaClockMoved()
{
    const int moves = m_panes.EngineTimeMoves();
    if (moves == m_nMediaClockMoves)
        return false;
    m_nMediaClockMoves = moves;
    m_mediaClock.forget();
    return true;
}

void CKestrovaCarvaultPCPlayerDlg::OnMediaTold(qint64 ms)
{
    const qint64 now = m_services.clockMs();
    // Called for its side effect only: stale reports are dropped before the new one is recorded.
    mediaClockMoved();
    m_mediaClock.told(ms, now);
    // The shown time is the clock's estimate at now for the applied rate, not the reported value
    // itself.
    OnMediaTime(int(m_mediaClock.at(now, m_panes.AppliedRate())));
    // The timer is started once; OnMediaClockTimer clears m_bMediaClockTicks when it stops the
    // timer, letting the next report start it again.
    if (!m_bMediaClockTicks) {
        m_bMediaClockTicks = true;
        SetTimer(TIMER_MEDIA_CLOCK, 40);
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnMediaClockTimer()
{
    const qint64 now = m_services.clockMs();
    // Paused, stopped, ended, or moved elsewhere: the next telling starts the clock again.
    if (!g_IsPlaying || !Engine().IsOpen() || mediaClockMoved() || m_mediaClock.silent(now)) {
        KillTimer(TIMER_MEDIA_CLOCK);
        m_bMediaClockTicks = false;
        return;
    }
    qint64 ms = m_mediaClock.at(now, m_panes.AppliedRate());
    // The extrapolated time never passes the known length: an estimate of 60030 with length 60000
    // shows 60000.
    if (m_nMediaLength > 0)
        ms = std::min(ms, m_nMediaLength);
    OnMediaTime(int(ms));
}

void CKestrovaCarvaultPCPlayerDlg::showEngineMoment()
{
    qint64 ms = -1;
    // Nothing is shown while no media is open or the graph is disabled.
    if (!Engine().IsOpen() || !m_Graph->m_enabled)
        return;
    // An engine that does not know its time yet: the moment the graph shows stands.
    if (!Engine().GetTime(ms) || ms < 0)
        ms = m_Graph->m_positionMs;
    // The label is redrawn even when the second is the one it showed last: something else may have
    // written it meanwhile.
    m_nLastTimeSecond = -1;
    OnMediaTime(int(ms));
}

void CKestrovaCarvaultPCPlayerDlg::OnSkinButton(UINT id)
{
    // While a scan, an opening or the update check serves events, the table and the source are in
    // flux: no command starts then.
    if (BusyGuard::IsBusy())
        return;
    switch (id) {
        case 132:
            OnAdjust();
            break;
        case 134:
            OnCapture();
            break;
        case 135:
            OnCopy();
            break;
        case 136:
            if (ConfirmDeleteWarning())
                OnDelete();
            break;
        case 137:
            OnDisplayImage();
            break;
        case 139:
            OnSaveAllEventFiles();
            break;
        // While the magnifier is on, the event-area command shows message 676 instead of running.
        case 140:
            if (m_magnifier.Mode() == ZOOM_ON)
                ShowMessageId(676, MBT_OK);
            else
                OnEventArea();
            break;
        case 141:
            OnPlayForward();
            break;
        case 145:
            OnSelectFolder();
            break;
        case 147:
            OnGetGps();
            break;
        case 164:
            OnLedEditor();
            break;
        case 166:
        // Both ids open the map viewer.
        case 1192:
            OnMapViewer();
            break;
        case 168:
            OnPlayNext();
            break;
        case 169:
            OnNightMode();
            break;
        case 171:
            OnSetting();
            break;
        case 172:
            OnPlayPause();
            break;
        case 173:
            OnPlayPrevious();
            break;
        case 176:
            OnPlayBackward();
            break;
        case 177:
            OnRotate();
            break;
        case 178:
            OnSelectDrive();
            break;
        case 183:
            if (m_motion.IsEditing()) {
                ShowMessageId(652, MBT_OK);
                break;
            }
            // The video sizes are read before the engine is told to magnify and before OnZoom
            // runs.
            m_panes.ReadVideoSizes();
            // The current mode: on turns the magnifier off, off turns it on.
            Engine().Magnify(m_magnifier.Mode());
            OnZoom();
            break;
        case 184:
            OnSpeedUnit();
            break;
        case 185:
            // Hidden for good; it runs nothing.
            break;
        case 186:
            OnPlaySpeed();
            break;
        case 1188:
            OnUserImage();
            break;
        default:
            break;
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnRadioSelect(int id)
{
    // 1189 selects km/h and 1190 mph; both buttons are set explicitly so exactly the chosen one
    // stays checked.
    if (id == 1189 || id == 1190) {
        const bool kmh = id == 1189;
        for (int r : {1189, 1190}) {
            if (CSkinRadioButton* button = radio(this, r)) {
                button->SetCheck(r == id);
                button->update();
            }
        }
        SetSpeedUnit(kmh ? SPEED_KMH : SPEED_MPH);
        // Button 184 shows string 301 for km/h or 302 for mph.
        if (auto* unit = dynamic_cast<CSkinButton*>(GetDlgItem(184)))
            unit->SetText(20, loadString(kmh ? 301u : 302u));
        return;
    }
    // Any other radio id only repaints the window.
    if (id != 257 && id != 255 && id != 256) {
        update();
        GetClientWidget()->update();
        return;
    }
    // 257 shows both channels, 255 the front, 256 the rear.
    const ViewMode view = id == 257 ? VIEW_BOTH : id == 255 ? VIEW_FRONT : VIEW_REAR;
    for (int r : {257, 255, 256}) {
        if (CSkinRadioButton* button = radio(this, r)) {
            button->SetCheck(r == id);
            button->update();
        }
    }

    struct Channel {
        bool inView;
        bool open;
        CMotion* grid;
    };
    const Channel channels[] = {
        {PlayPanes::ViewShows(view, 1), m_panes.FrontOpen() != FALSE, m_MotionFront},
        {PlayPanes::ViewShows(view, 2), m_panes.RearOpen() != FALSE, m_MotionRear},
    };
    m_panes.ShowView(view, m_motion.IsEditing() != FALSE);
    for (const Channel& c : channels) {
        QWidget* editor = channelEditor(c.grid);
        // Out of editing, both the grid and its AMBA control are hidden, whichever one was the
        // editor.
        if (!m_motion.IsEditing()) {
            c.grid->hide();
            if (c.grid->m_pAmbaCtrl)
                c.grid->m_pAmbaCtrl->hide();
            continue;
        }
        // While editing, an open channel's editor follows the view; a channel that is not open is
        // left as it was.
        if (c.inView && c.open)
            editor->show();
        else if (!c.inView && c.open)
            editor->hide();
    }
    // The view mode is stored and the layout rebuilt before repainting, so the editors redraw
    // against the new geometry.
    m_panes.SetViewMode(view);
    relayout();
    GetClientWidget()->update();
    for (const Channel& c : channels)
        channelEditor(c.grid)->update();
    m_panes.RepaintPlaceholders();
}

void CKestrovaCarvaultPCPlayerDlg::OnDropListSelect(const DropMenuResult* result)
{
    // A null result is ignored.
    if (!result)
        return;
    // Menu 107 picks the speed unit: index 1 is km/h, 2 is mph, any other index does nothing.
    if (result->id == 107) {
        if (result->index != 1 && result->index != 2)
            return;
        const bool kmh = result->index == 1;
        if (auto* unit = dynamic_cast<CSkinButton*>(GetDlgItem(184)))
            unit->SetText(20, loadString(kmh ? 301u : 302u));
        SetSpeedUnit(kmh ? SPEED_KMH : SPEED_MPH);
        return;
    }
    // Only menu 105, the play rate, goes on from here.
    if (result->id != 105)
        return;
    float rate = result->value;
    // Time-lapse scales the chosen rate by a tenth: 2.0 becomes 0.2.
    if (g_TimeLapseMode)
        rate *= 0.1f;
    m_panes.SetRates(rate);
    Engine().SetRate(rate);
    // Sound plays only at the normal rate.
    m_bSoundOn = rate == 1.0f ? TRUE : FALSE;
    Engine().SetVolume(m_bSoundOn ? m_nVolume : 0);
    // The volume slider is enabled exactly when sound is on.
    m_VolumeSlider->m_bEnabled = m_bSoundOn;
    m_VolumeSlider->update();
}

BOOL CKestrovaCarvaultPCPlayerDlg::OnKeyDown(UINT key)
{
    const bool twoChannels = IsTwoChannelSource(g_ModelCode, g_ChannelCode);
    CSkinListCtrl* list = twoChannels ? m_list.TwoChannelList() : m_list.OneChannelList();
    // Command keys are consumed without effect while busy; arrow up/down, digits and Escape still
    // act.
    const bool command = key == VK_RETURN || key == VK_SPACE || key == VK_PRIOR || key == VK_NEXT ||
                         key == VK_LEFT || key == VK_RIGHT || key == VK_DELETE;
    if (command && BusyGuard::IsBusy())
        return TRUE;
    switch (key) {
        case VK_RETURN: {
            QStringList indexes;
            QStringList texts;
            // The first selected item's index text is parsed as the recording to play.
            if (list->GetSelectedItems(indexes, texts, twoChannels ? 3 : 1) > 0)
                PlayRecording(indexes.first().toInt());
            return TRUE;
        }
        case VK_SPACE:
            OnPlayPause();
            return TRUE;
        case VK_PRIOR:
            OnPlayPrevious();
            return TRUE;
        case VK_NEXT:
            OnPlayNext();
            return TRUE;
        case VK_LEFT:
            OnPlayBackward();
            return TRUE;
        case VK_RIGHT:
            OnPlayForward();
            return TRUE;
        case VK_UP:
        case VK_DOWN: {
            const int count = list->GetItemCount();
            const int first = list->GetFirstSelected();
            // Every item is deselected first, so only the target ends up selected.
            for (int i = 0; i < count; ++i)
                list->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
            int target = -1;
            if (first >= 0)
                target = key == VK_UP ? std::max(first - 1, 0) : std::min(first + 1, count - 1);
            else if (key == VK_DOWN && count > 0)
                target = 0;
            if (target >= 0) {
                list->SetItemState(target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                list->scrollToItem(list->item(target, 0));
                list->m_nLastItem = target;
                list->setFocus();
            }
            return TRUE;
        }
        case VK_DELETE:
            if (ConfirmDeleteWarning())
                OnDelete();
            return TRUE;
        case '1':
        case '2':
        case '3':
            // Digits switch the view only for two-channel sources, and return FALSE either way so
            // the key travels on.
            if (twoChannels) {
                const ViewMode view = key == '1' ? VIEW_BOTH : key == '2' ? VIEW_FRONT : VIEW_REAR;
                m_panes.SetViewMode(view);
                m_magnifier.ViewKeyed();
                OnRadioSelect(view == VIEW_BOTH ? 257 : view == VIEW_FRONT ? 255 : 256);
                SetTimer(TIMER_VIEW_SWITCH, 50);
            }
            return FALSE;
        // Escape is consumed, so it never reaches the base class.
        case VK_ESCAPE:
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL CKestrovaCarvaultPCPlayerDlg::PreTranslateMessage(MSG* pMsg)
{
    // A key OnKeyDown handled stops the message here.
    if (pMsg->message == WM_KEYDOWN && OnKeyDown(UINT(pMsg->wParam)))
        return TRUE;
    const QPoint client = GetClientWidget()->mapFromGlobal(QPoint(pMsg->pt.x, pMsg->pt.y));
    // Right-click asks for the context menu only while media is open, given both in client and
    // screen coordinates.
    if (pMsg->message == WM_RBUTTONDOWN && Engine().IsOpen())
        RequestContextMenu(POINT{client.x(), client.y()}, pMsg->pt);

    // Every message updates the magnifier's pointer from the cursor position it carries, not just
    // mouse messages.
    m_magnifier.PointerAt(POINT{client.x(), client.y()});
    if (pMsg->message == WM_MOUSEWHEEL)
        m_magnifier.Wheel(short(HIWORD(DWORD(pMsg->wParam))));
    return CDlgControl::PreTranslateMessage(pMsg);
}

void CKestrovaCarvaultPCPlayerDlg::OnSplitterPress(POINT pt)
{
    // The band runs from the bottom of the shown pane (193 in rear view, 192 otherwise) to the top
    // of graph 187, within the graph's width.
    const RECT v = ClientRectOf(m_panes.ViewMode() == VIEW_REAR ? 193 : 192);
    const RECT g = ClientRectOf(187);
    if (pt.x < g.left || pt.x > g.right || pt.y < v.bottom || pt.y > g.top)
        return;
    m_bSplitterDrag = TRUE;
    m_nDragX = pt.x;
    m_nDragY = pt.y;
}

void CKestrovaCarvaultPCPlayerDlg::OnSplitterMove(POINT pt)
{
    if (!m_bSplitterDrag || m_nDragX == 0 || m_nDragY == 0)
        return;
    const RECT v = ClientRectOf(m_panes.ViewMode() == VIEW_REAR ? 193 : 192);
    const RECT g = ClientRectOf(187);
    // The panes keep at least two thirds and the graph at least half of their registered heights.
    const bool inBand = pt.y > v.top + ((v.bottom - m_nSplitterOffset - v.top) / 3) * 2 &&
                        pt.y < g.bottom - (m_nSplitterOffset + g.bottom - g.top) / 2;
    if (!inBand)
        return;
    // Dragging from y 400 to 410 adds 10 to m_nSplitterOffset.
    if (pt.y != m_nDragY) {
        m_nSplitterOffset += pt.y - m_nDragY;
        relayout();
        GetClientWidget()->update();
        if (m_motion.IsEditing()) {
            m_MotionFront->update();
            m_MotionRear->update();
        }
    }
    // The drag point is updated even when y did not change, so the next move measures from here.
    m_nDragX = pt.x;
    m_nDragY = pt.y;
}

void CKestrovaCarvaultPCPlayerDlg::OnSplitterRelease()
{
    // Zeroed coordinates make OnSplitterMove ignore moves until the next press.
    m_bSplitterDrag = FALSE;
    m_nDragX = 0;
    m_nDragY = 0;
}

bool CKestrovaCarvaultPCPlayerDlg::clientEvent(QEvent* e)
{
    // Presses on the client area itself; Qt's implicit grab then brings its moves and the release
    // here even outside the window.
    if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonPress &&
        e->type() != QEvent::MouseButtonRelease)
        return false;
    // The type check above leaves only mouse events here.
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint p = me->position().toPoint();
    const POINT pt{p.x(), p.y()};
    // Only while the player is the active window, as the device's own input would be.
    const bool foreground = isActiveWindow();
    switch (e->type()) {
        case QEvent::MouseMove:
            // The resize cursor follows the band whether or not the window is active.
            if (InSplitterBand(pt))
                GetClientWidget()->setCursor(Qt::SizeVerCursor);
            else
                GetClientWidget()->unsetCursor();
            if (foreground)
                OnSplitterMove(pt);
            return false;
        case QEvent::MouseButtonPress:
            if (foreground && me->button() == Qt::LeftButton)
                OnSplitterPress(pt);
            return false;
        default:
            // A left release ends the drag even when the window is not active, so a drag cannot
            // stay armed.
            if (me->button() == Qt::LeftButton)
                OnSplitterRelease();
            return false;
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnClose()
{
    // The map viewer is told to close and cleared only when it was found; the flag goes off either
    // way.
    if (m_services.mapViewer && m_services.mapViewer->IsFound()) {
        m_services.mapViewer->SendClose();
        m_services.mapViewer->Clear();
    }
    m_bMapViewerOn = FALSE;
    // WindowProc passes WM_CLOSE on to the base class after the engine is released here.
    Engine().Release();
}
