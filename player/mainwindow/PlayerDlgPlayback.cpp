#include "common/ModelTable.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/CardLayout.h"
#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "player/commands/RecordingRepair.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "player/map/DrawGps.h"
#include "player/map/HtmlMap.h"
#include "player/map/MapViewerCommand.h"
#include "player/map/MapViewerLink.h"
#include "recordings/BusyGuard.h"
#include "recordings/CardDisplayName.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingPaneSizes.h"
#include "recordings/RecordingPaths.h"
#include "skin/DlgMessage.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinRadioButton.h"
#include "skin/SkinSlider.h"
#include "telemetry/DivFixppCore.h"
#include "telemetry/ui/DataParser.h"

#include <QtCore/QDir>

#include <memory>

namespace {

// The post-open timer reads the length and adjustments once the players run.
constexpr UINT kAfterOpenDelayMs = 300;
// The row OpenSource asks for: row 0, with nothing playing to pause.
constexpr int kOpeningRow = -255;

using Dlg = CKestrovaCarvaultPCPlayerDlg;

CSkinListCtrl* sourceList(const Dlg& dlg)
{
    return recordingListOf(g_ModelCode, g_ChannelCode) == RecordingListKind::TwoChannel
               ? dlg.m_ListTwoChannel
               : dlg.m_ListOneChannel;
}

// A list row's date and time as the recording table's stamp: "2024-03-02 14:05:01" is
// "20240302_140501"; an interval's text keeps its '~'.
QString rowStamp(const Dlg& dlg, int row)
{
    CSkinListCtrl* list = sourceList(dlg);
    if (row < 0 || row >= list->GetItemCount())
        return {};
    const int column = list == dlg.m_ListTwoChannel ? 3 : 1;
    QString text = list->GetItemText(row, column);
    text.remove(QLatin1Char(':'));
    text.remove(QLatin1Char('-'));
    text.replace(QLatin1Char(' '), QLatin1Char('_'));
    return text;
}

void resetGraph(Dlg& dlg)
{
    dlg.m_Graph->m_enabled = 0;
    dlg.m_Graph->m_cursorX = 0;
    dlg.m_Graph->m_loaded = 0;
    dlg.m_Graph->update();
}

// Nothing plays: the placeholders with their texts stand in the panes' place.
void showPlaceholders(Dlg& dlg, int twoCameraFront, int twoCameraRear, int oneCameraFront,
                      const QString& speed)
{
    const bool twoCameras = IsTwoChannelSource(g_ModelCode, g_ChannelCode);
    dlg.m_FrontEmpty->m_nState = twoCameras ? twoCameraFront : oneCameraFront;
    dlg.m_RearEmpty->m_nState = twoCameraRear;
    dlg.m_FrontEmpty->show();
    dlg.m_FrontEmpty->update();
    dlg.m_RearEmpty->setVisible(twoCameras);
    dlg.m_RearEmpty->update();
    dlg.m_FrontVideo->hide();
    dlg.m_RearVideo->hide();
    resetGraph(dlg);
    dlg.m_TimeLabel->SetTime(0, 0);
    dlg.m_strSpeed = speed;
    dlg.m_bGpsValid = FALSE;
    dlg.m_bGpsReadout = FALSE;
    dlg.m_SpeedLabel->update();
    SetPlayState(dlg, false);
}

void selectRow(Dlg& dlg, int row)
{
    CSkinListCtrl* list = sourceList(dlg);
    for (int i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (QTableWidgetItem* item = list->item(row, 0))
        list->scrollToItem(item);
    list->setFocus();
}

// The telemetry of the moment into the graph, front file first; sets which files were found.
void loadTelemetry(Dlg& dlg, const RecordingPaths& paths, int ext, const QString& stamp)
{
    CDataParser& graph = *dlg.m_Graph;
    const int model = g_ModelCode;
    CTelemetryModel::ForgetGpsPresent();
    const auto load = [&](const QString& path) {
        switch (TelemetryLayoutOf(model)) {
            case TelemetryLayout::Mp4Udta:
                graph.LoadMp4Udta(path, model);
                break;
            case TelemetryLayout::Mp4Finf:
                graph.LoadMp4Finf(path, model);
                break;
            default:
                graph.LoadTelemetry(path, model, ext, stamp);
                break;
        }
    };
    if (!paths.front.isEmpty() && FileExists(paths.front)) {
        load(paths.front);
        dlg.m_bFrontOpen = TRUE;
    }
    if (!paths.rear.isEmpty() && FileExists(paths.rear)) {
        if (!dlg.m_bFrontOpen) {
            resetGraph(dlg);
            load(paths.rear);
        } else if (model == MODEL_5100FHD || model == MODEL_6100FHD) {
            // These devices keep the moment's telemetry in the rear file as well; it replaces the front's.
            load(paths.rear);
        }
        dlg.m_bRearOpen = TRUE;
    }
}

void sizePanes(Dlg& dlg, const RecordingPaths& paths, int ext, const QString& displayName)
{
    PaneSizeInput in;
    in.modelCode = g_ModelCode;
    in.ext = ext;
    in.frontOpen = dlg.m_bFrontOpen;
    in.rearOpen = dlg.m_bRearOpen;
    in.frontPath = paths.front;
    in.rearPath = paths.rear;
    in.displayName = displayName;
    in.qhdModel = g_IsQhdModel;
    in.dataTrack = SIZE{g_DataTrackVideoWidth, g_DataTrackVideoHeight};
    in.aviFrameSize = [](const QString& path) {
        SIZE s{};
        GetAviFrameSize(path, s.cx, s.cy);
        return s;
    };
    in.mp4FrameSize = [](const QString& path) {
        SIZE s{};
        GetMp4FrameSize(path, s.cx, s.cy);
        return s;
    };
    const PaneSizes sizes = recordingPaneSizes(in);
    dlg.m_FrontVideo->SetVideoSize(sizes.front.cx, sizes.front.cy);
    dlg.m_RearVideo->SetVideoSize(sizes.rear.cx, sizes.rear.cy);
}

// The window's side of a repair: the busy note, the players and the free space.
class WindowRepairHost : public RecordingRepairHost {
public:
    explicit WindowRepairHost(Dlg& dlg) : m_dlg(dlg) {}
    ~WindowRepairHost() override { hideBusyNote(); }

    void releaseRecording() override
    {
        m_dlg.m_Vlc.Stop();
        m_dlg.m_TimeLabel->SetTime(0, 0);
        resetGraph(m_dlg);
    }
    void showBusyNote() override
    {
        m_note = std::make_unique<CDlgMessage>(&m_dlg);
        m_note->SetMessageId(MBT_NOBUTTONS, 630);
        m_note->Create();
        m_note->move(m_dlg.frameGeometry().center() - m_note->rect().center());
        PumpMessages();
    }
    void hideBusyNote() override
    {
        if (!m_note)
            return;
        m_note->hide();
        m_note.reset();
    }
    void pump() override { PumpMessages(); }
    ULONGLONG freeBytes(const QString& folder) override
    {
        ULONGLONG total = 0, free = 0, used = 0;
        GetDiskSpace(folder, total, free, used);
        return free;
    }
    QString desktopFolder() override
    {
        QString folder;
        GetDesktopFolder(folder);
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        return folder;
    }
    bool ask(UINT stringId) override { return ShowMessageId(stringId, MBT_OKCANCEL) == IDYES; }
    void tell(UINT stringId) override { ShowMessageId(stringId, MBT_OK); }
    void tellText(const QString& text, int fontHeight) override { ShowMessage(MBT_OK, text, fontHeight); }

private:
    Dlg& m_dlg;
    std::unique_ptr<CDlgMessage> m_note;
};

// Which panes and placeholders show the files of the moment.
void showPanes(Dlg& dlg)
{
    const bool front = dlg.m_bFrontOpen;
    const bool rear = dlg.m_bRearOpen;
    if (!IsTwoChannelSource(g_ModelCode, g_ChannelCode)) {
        dlg.m_FrontEmpty->m_nState = PH_NO_FILE;
        dlg.m_FrontVideo->setVisible(front);
        dlg.m_FrontEmpty->setVisible(!front);
        dlg.m_RearVideo->hide();
        dlg.m_RearEmpty->hide();
        return;
    }
    dlg.m_FrontEmpty->m_nState = PH_NO_FRONT;
    dlg.m_RearEmpty->m_nState = PH_NO_REAR;
    bool frontPane = false, frontEmpty = false, rearPane = false, rearEmpty = false;
    switch (g_ViewMode) {
        case 0:
            frontPane = front;
            frontEmpty = !front;
            rearPane = rear;
            rearEmpty = !rear;
            break;
        case 1:
            frontPane = front;
            frontEmpty = !front;
            break;
        case 2:
            rearPane = rear;
            rearEmpty = !rear;
            break;
        default:
            return;
    }
    dlg.m_FrontVideo->setVisible(frontPane);
    dlg.m_FrontEmpty->setVisible(frontEmpty);
    dlg.m_RearVideo->setVisible(rearPane);
    dlg.m_RearEmpty->setVisible(rearEmpty);
    dlg.m_FrontEmpty->update();
    dlg.m_RearEmpty->update();
}

void applyPendingRate(Dlg& dlg)
{
    if (!g_RateChangePending)
        return;
    if (g_TimeLapseMode) {
        dlg.m_fPlayRate = 0.1f;
        // A one-channel moment refuses the time-lapse rate; the next play tries again.
        if (dlg.m_Vlc.SetRate(0.1f))
            g_RateChangePending = FALSE;
    } else {
        dlg.m_Vlc.SetRate(dlg.m_fPlayRate);
        g_RateChangePending = FALSE;
    }
    PumpMessages();
    dlg.m_bSoundOn = dlg.m_fPlayRate == 1.0f ? TRUE : FALSE;
    dlg.m_Vlc.SetVolume(dlg.m_bSoundOn ? dlg.m_nVolume : 0);
    dlg.m_VolumeSlider->m_bEnabled = dlg.m_bSoundOn;
    dlg.m_VolumeSlider->update();
    dlg.m_fAppliedRate = dlg.m_fPlayRate;
}

// Nothing plays on while the next moment is looked up; the opening call (row 0) finds nothing playing.
int rowAfterPause(Dlg& dlg, int row)
{
    if (row == kOpeningRow)
        return 0;
    if (g_IsPlaying) {
        for (int channel : {1, 2})
            if (dlg.m_Vlc.HasChannel(channel))
                dlg.m_Vlc.PausePlayer(channel);
        SetPlayState(dlg, false);
    }
    return row;
}

// An empty list, or a row past its end, has nothing to play: the placeholders say which, and true.
bool showNothingToPlay(Dlg& dlg, int row)
{
    CSkinListCtrl* list = sourceList(dlg);
    const int count = list->GetItemCount();
    if (count == 0) {
        showPlaceholders(dlg, PH_NO_FRONT, PH_NO_REAR, PH_NO_FILE, QStringLiteral("---"));
        list->DeleteAllItems();
        return true;
    }
    if (row >= count) {
        dlg.m_nCurrentRow = count;
        showPlaceholders(dlg, PH_FRONT_DONE, PH_REAR_DONE, PH_PLAYBACK_DONE, QStringLiteral("---"));
        return true;
    }
    return false;
}

// Interval rows are no recordings: row and stamp become the recording to play; false past the end.
bool stepOverIntervals(Dlg& dlg, int& row, QString& stamp)
{
    const int count = sourceList(dlg)->GetItemCount();
    dlg.m_nCurrentRow = row;
    stamp = rowStamp(dlg, row);
    // The walk goes in the direction of the last step. Once the way back is blocked at the top, it
    // goes forward and stays so until it finds a recording or runs past the end.
    bool backward = dlg.m_nRowStep == 1;
    while (stamp.contains(QLatin1Char('~'))) {
        if (backward && row > 0) {
            --row;
        } else {
            backward = false;
            ++row;
        }
        dlg.m_nCurrentRow = row;
        if (!backward && row >= count) {
            showPlaceholders(dlg, PH_FRONT_DONE, PH_REAR_DONE, PH_PLAYBACK_DONE, QStringLiteral("0"));
            selectRow(dlg, count - 1);
            return false;
        }
        stamp = rowStamp(dlg, row);
    }
    return true;
}

// What a list row plays: the files of its moment and their kind (REC_EXT_*, 0 when none).
struct PlayedMoment {
    RecordingPaths paths;
    int ext = 0;
};

// The list shows stamps, the table holds the files: the row's moment is found in the table by stamp.
PlayedMoment momentOfRow(Dlg& dlg, int row, const QString& stamp)
{
    PlayedMoment moment;
    const RecordingTable& table = dlg.m_Recordings;
    const int tableRow = table.findStamp(stamp);
    if (tableRow < 0)
        return moment;
    RecordingPaths& paths = moment.paths;
    const CardLayout layout = DetectCardLayout(g_SourceRoot);
    paths = recordingPaths(table.row(tableRow), g_SourceRoot, layout);
    if (layout == CARD_LAYOUT_TYPE_FOLDERS)
        dlg.m_Graph->SetGpsSourcePath(paths.front);
    moment.ext = table.number(tableRow, RCOL_EXT);
    if (IsOneCameraModel(g_ModelCode))
        applyOneCameraPair(paths, row > 0 && rowStamp(dlg, row - 1) == stamp,
                           rowStamp(dlg, row + 1) == stamp);
    // Names on a card match in any case; the players and readers need them as spelled on disk.
    for (QString* path : {&paths.front, &paths.rear}) {
        const QString onDisk = path->isEmpty() ? QString() : resolveExistingPath(*path);
        if (!onDisk.isEmpty())
            *path = onDisk;
    }
    dlg.m_nTableRow = tableRow;
    return moment;
}

// A pipe or device named like a recording is never opened (reading it would wait for a writer for
// good): the box says it cannot be read, and the moment plays without it.
void refuseUnreadable(RecordingPaths& paths)
{
    for (QString* path : {&paths.front, &paths.rear}) {
        if (path->isEmpty() || !FileExists(*path) || isRegularFile(*path))
            continue;
        ShowMessage(MBT_OK,
                    loadString(QStringLiteral("PlayUnreadable")).arg(QDir::toNativeSeparators(*path)));
        path->clear();
    }
}

// A damaged AVI is offered for repair before it plays; false when the moment must not play now.
bool repairDamagedAvi(Dlg& dlg, const RecordingPaths& paths)
{
    CDivFixppCore ownCore;
    CDivFixppCore& core = dlg.Services().repair ? *dlg.Services().repair : ownCore;
    const struct {
        BOOL open;
        const QString& path;
        int channel;
    } files[] = {{dlg.m_bFrontOpen, paths.front, 1}, {dlg.m_bRearOpen, paths.rear, 2}};
    for (const auto& file : files) {
        if (!file.open || IsAviFile(file.path))
            continue;
        WindowRepairHost host(dlg);
        const RepairOutcome outcome = repairRecording(file.path, file.channel, core, host);
        if (outcome == RepairOutcome::Unreadable || outcome == RepairOutcome::Displaced)
            return false;
    }
    return true;
}

// The players start on the moment's files only once panes, zoom, graph and rate are set for it.
void startPlayers(Dlg& dlg, const RecordingPaths& paths)
{
    dlg.m_Vlc.Open(dlg.m_bFrontOpen ? paths.front : QString(), dlg.m_bRearOpen ? paths.rear : QString());
    showPanes(dlg);

    if (dlg.m_bZoomMode) {
        dlg.m_nZoomView = g_ViewMode;
        if (g_ViewMode == 0) {
            dlg.ResetZoomCursor(1);
            dlg.ResetZoomCursor(1);
        } else if (g_ViewMode == 1 || g_ViewMode == 2) {
            dlg.ResetZoomCursor(0);
        }
    }

    dlg.m_Graph->m_enabled = 1;
    dlg.m_Graph->update();
    applyPendingRate(dlg);

    dlg.m_Vlc.Play();
    SetPlayState(dlg, true);
    dlg.SetTimer(TIMER_AFTER_OPEN, kAfterOpenDelayMs);
}

}  // namespace

void CKestrovaCarvaultPCPlayerDlg::PlayRecording(int row)
{
    // The open that shows a source's first row holds the guard itself; anything else waits for the
    // running open, scan or repair, which may have the table or the files half changed.
    if (BusyGuard::IsBusy() && row != kOpeningRow)
        return;
    const BusyGuard busy;

    const QString displayName = cardDisplayName(g_SourceRoot);
    row = rowAfterPause(*this, row);
    m_bFrontOpen = FALSE;
    m_bRearOpen = FALSE;
    if (showNothingToPlay(*this, row))
        return;
    QString stamp;
    if (!stepOverIntervals(*this, row, stamp))
        return;

    m_nRowStep = 0;
    PlayedMoment moment = momentOfRow(*this, row, stamp);
    refuseUnreadable(moment.paths);

    SetPlayState(*this, false);
    loadTelemetry(*this, moment.paths, moment.ext, stamp);
    // A moment without telemetry never reaches the value panel (the graph has no length to place the
    // position in), so the values of the moment before would stay there as if they were its own.
    if (!m_Graph->m_loaded)
        clearTelemetryView();
    sizePanes(*this, moment.paths, moment.ext, displayName);
    selectRow(*this, row);

    if (moment.ext == REC_EXT_AVI && !repairDamagedAvi(*this, moment.paths))
        return;

    SetPlayState(*this, false);
    if (!m_bFrontOpen && !m_bRearOpen) {
        resetGraph(*this);
        return;
    }
    startPlayers(*this, moment.paths);
}

void CKestrovaCarvaultPCPlayerDlg::OnPlayNext()
{
    if (!m_Vlc.IsOpen())
        return;
    if (m_bMotionEdit) {
        ShowMessageId(652, MBT_OK);
        return;
    }
    const int count = sourceList(*this)->GetItemCount();
    if (count <= 0)
        return;
    const int row = m_nCurrentRow < count ? m_nCurrentRow + 1 : m_nCurrentRow;
    m_nRowStep = 2;
    PlayRecording(row);
}

void CDlgControl::UpdatePosition(int playTimeMs)
{
    const QString displayName = cardDisplayName(g_SourceRoot);
    GpsFix fix;
    if (displayName == QLatin1String("I2")) {
        fix = m_Graph->GetGpsFromGps0(playTimeMs);
    } else {
        switch (TelemetryLayoutOf(g_ModelCode)) {
            case TelemetryLayout::Mp4Udta:
                fix = m_Graph->GetGpsAtMp4Udta(playTimeMs);
                break;
            case TelemetryLayout::Mp4Finf:
                fix = m_Graph->GetGpsAtFinf(playTimeMs);
                break;
            default:
                fix = m_Graph->GetGpsAt(playTimeMs);
                break;
        }
    }
    m_bGpsValid = fix.valid;
    if (fix.valid) {
        m_dLastLongitude = fix.longitude;
        m_dLastLatitude = fix.latitude;
    } else {
        fix.longitude = m_dLastLongitude;
        fix.latitude = m_dLastLatitude;
    }

    const bool mph = g_SpeedUnit == SPEED_MPH;
    const int speed = mph ? int(double(fix.speed) * 0.6213) : fix.speed;
    m_strSpeed = QString::asprintf("%03d", speed);

    if (m_Map)
        m_Map->SetPosition(formatLf(fix.longitude), formatLf(fix.latitude));
    if (MapViewerLink* viewer = m_services.mapViewer) {
        const bool found = viewer->Search();
        if (found && m_bMapViewerOn)
            viewer->SendPosition(fix.latitude, fix.longitude);
        else if (!found)
            m_bMapViewerOn = FALSE;
    }

    m_bGpsReadout = m_bGpsValid;
    m_nLastSpeed = speed;
    m_SpeedLabel->update();
}
