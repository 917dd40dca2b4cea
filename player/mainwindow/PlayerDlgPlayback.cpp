#include "common/ModelTable.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/CardLayout.h"
#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "common/RecordingNames.h"
#include "common/TwoChannelSource.h"
#include "common/WholeAviIndex.h"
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

#include <functional>
#include <memory>

namespace {

// The post-open timer reads the length and adjustments once the players run.
constexpr UINT kAfterOpenDelayMs = 300;
// The row OpenSource asks for: row 0, with nothing playing to pause.
constexpr int kOpeningRow = -255;

// The window's side of a repair: the busy note, the players and the free space.
class WindowRepairHost : public RecordingRepairHost {
public:
    // release: stops the players and clears what shows the recording, before its files move.
    WindowRepairHost(QWidget& window, std::function<void()> release)
        : m_window(window), m_release(std::move(release))
    {
    }
    ~WindowRepairHost() override { hideBusyNote(); }

    void releaseRecording() override { m_release(); }
    void showBusyNote() override
    {
        m_note = std::make_unique<CDlgMessage>(&m_window);
        m_note->SetMessageId(MBT_NOBUTTONS, 630);
        m_note->Create();
        m_note->move(m_window.frameGeometry().center() - m_note->rect().center());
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
    QWidget& m_window;
    std::function<void()> m_release;
    std::unique_ptr<CDlgMessage> m_note;
};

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

}  // namespace

// What a list row plays: the files of its moment and their kind (REC_EXT_*, 0 when none).
struct CKestrovaCarvaultPCPlayerDlg::PlayedMoment {
    RecordingPaths paths;
    int ext = 0;
};

CSkinListCtrl* CKestrovaCarvaultPCPlayerDlg::sourceList() const
{
    return recordingListOf(g_ModelCode, g_ChannelCode) == RecordingListKind::TwoChannel
               ? m_list.TwoChannelList()
               : m_list.OneChannelList();
}

QString CKestrovaCarvaultPCPlayerDlg::rowStamp(int row) const
{
    CSkinListCtrl* list = sourceList();
    if (row < 0 || row >= list->GetItemCount())
        return {};
    const int column = list == m_list.TwoChannelList() ? 3 : 1;
    QString text = list->GetItemText(row, column);
    NormalizeStampText(text);
    return text;
}

void CKestrovaCarvaultPCPlayerDlg::resetGraph()
{
    m_Graph->Reset();
    m_Graph->update();
}

// Nothing plays: the placeholders with their texts stand in the panes' place.
void CKestrovaCarvaultPCPlayerDlg::showPlaceholders(PlaceholderCause cause, const QString& speed)
{
    m_panes.ShowPlaceholders(cause, IsTwoChannelSource(g_ModelCode, g_ChannelCode));
    m_placeholdersStand = true;
    clearMoment();
    ResetSpeedReadout(speed);
    SetPlayState(*this, false);
}

void CKestrovaCarvaultPCPlayerDlg::clearMoment()
{
    // A length read for the moment that ended must not come in after it.
    KillTimer(TIMER_AFTER_OPEN);
    resetGraph();
    clearTelemetryView();
    m_nMediaLength = 0;
    m_nLastTimeSecond = -1;
    m_TimeLabel->SetTime(0, 0);
}

void CKestrovaCarvaultPCPlayerDlg::selectRow(int row)
{
    CSkinListCtrl* list = sourceList();
    for (int i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (QTableWidgetItem* item = list->item(row, 0))
        list->scrollToItem(item);
    list->setFocus();
}

// The telemetry of the moment into the graph, front file first; sets which files were found.
void CKestrovaCarvaultPCPlayerDlg::loadTelemetry(const RecordingPaths& paths, int ext, const QString& stamp)
{
    CDataParser& graph = *m_Graph;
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
        m_panes.SetFrontOpen(TRUE);
    }
    if (!paths.rear.isEmpty() && FileExists(paths.rear)) {
        if (!m_panes.FrontOpen()) {
            resetGraph();
            load(paths.rear);
        } else if (model == MODEL_5100FHD || model == MODEL_6100FHD) {
            // These devices keep the moment's telemetry in the rear file as well; it replaces the front's.
            load(paths.rear);
        }
        m_panes.SetRearOpen(TRUE);
    }
}

void CKestrovaCarvaultPCPlayerDlg::sizePanes(const RecordingPaths& paths, int ext, const QString& displayName)
{
    PaneSizeInput in;
    in.modelCode = g_ModelCode;
    in.ext = ext;
    in.frontOpen = m_panes.FrontOpen();
    in.rearOpen = m_panes.RearOpen();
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
    m_panes.SizeVideos(sizes.front, sizes.rear);
}

void CKestrovaCarvaultPCPlayerDlg::releaseRecording()
{
    ++m_momentSerial;
    Engine().Stop();
    clearMoment();
    // Nothing of the recording let go stays in the panes while its repair is asked about and runs:
    // they stand black until the moment opens (a stopped engine leaves its last picture on screen).
    m_panes.ShowPlaceholders(CAUSE_OPENING, IsTwoChannelSource(g_ModelCode, g_ChannelCode));
    m_placeholdersStand = true;
}

void CKestrovaCarvaultPCPlayerDlg::applyPendingRate()
{
    if (!m_panes.RateChangePending())
        return;
    if (g_TimeLapseMode) {
        m_panes.SetPlayRate(0.1f);
        // A one-channel moment refuses the time-lapse rate; the next play tries again.
        if (Engine().SetRate(0.1f))
            m_panes.SetRateChangePending(FALSE);
    } else {
        Engine().SetRate(m_panes.PlayRate());
        m_panes.SetRateChangePending(FALSE);
    }
    PumpMessages();
    m_bSoundOn = m_panes.PlayRate() == 1.0f ? TRUE : FALSE;
    Engine().SetVolume(m_bSoundOn ? m_nVolume : 0);
    m_VolumeSlider->m_bEnabled = m_bSoundOn;
    m_VolumeSlider->update();
    m_panes.SetAppliedRate(m_panes.PlayRate());
}

// Nothing plays on while the next moment is looked up; the opening call (row 0) finds nothing playing.
int CKestrovaCarvaultPCPlayerDlg::rowAfterPause(int row)
{
    if (row == kOpeningRow)
        return 0;
    if (g_IsPlaying) {
        for (int channel : {1, 2})
            if (Engine().HasChannel(channel))
                Engine().PausePlayer(channel);
        SetPlayState(*this, false);
    }
    return row;
}

// An empty list, or a row past its end, has nothing to play: the placeholders say which, and true.
bool CKestrovaCarvaultPCPlayerDlg::showNothingToPlay(int row)
{
    CSkinListCtrl* list = sourceList();
    const int count = list->GetItemCount();
    if (count == 0) {
        showPlaceholders(CAUSE_NO_FILE, QStringLiteral("---"));
        list->DeleteAllItems();
        return true;
    }
    if (row >= count) {
        m_list.SetCurrentRow(count);
        showPlaceholders(CAUSE_DONE, QStringLiteral("---"));
        return true;
    }
    return false;
}

// Interval rows are no recordings: row and stamp become the recording to play; false past the end.
bool CKestrovaCarvaultPCPlayerDlg::stepOverIntervals(int& row, QString& stamp)
{
    const int count = sourceList()->GetItemCount();
    m_list.SetCurrentRow(row);
    stamp = rowStamp(row);
    // The walk goes in the direction of the last step. Once the way back is blocked at the top, it
    // goes forward and stays so until it finds a recording or runs past the end.
    bool backward = m_list.RowStep() == 1;
    while (stamp.contains(QLatin1Char('~'))) {
        if (backward && row > 0) {
            --row;
        } else {
            backward = false;
            ++row;
        }
        m_list.SetCurrentRow(row);
        if (!backward && row >= count) {
            showPlaceholders(CAUSE_DONE, QStringLiteral("0"));
            selectRow(count - 1);
            return false;
        }
        stamp = rowStamp(row);
    }
    return true;
}

// The list shows stamps, the table holds the files: the row's moment is the table row its item stands
// for, found as the file commands find it.
CKestrovaCarvaultPCPlayerDlg::PlayedMoment CKestrovaCarvaultPCPlayerDlg::momentOfRow(int row,
                                                                                     const QString& stamp)
{
    PlayedMoment moment;
    const RecordingTable& table = m_list.Table();
    const int tableRow = m_list.TableRowOfItem(*sourceList(), row, stamp);
    if (tableRow < 0)
        return moment;
    RecordingPaths& paths = moment.paths;
    paths = m_list.ItemPaths(*sourceList(), row, stamp);
    if (DetectCardLayout(g_SourceRoot) == CARD_LAYOUT_TYPE_FOLDERS)
        m_Graph->SetGpsSourcePath(paths.front);
    moment.ext = table.number(tableRow, RCOL_EXT);
    // Names on a card match in any case; the players and readers need them as spelled on disk.
    for (QString* path : {&paths.front, &paths.rear}) {
        const QString onDisk = path->isEmpty() ? QString() : resolveExistingPath(*path);
        if (!onDisk.isEmpty())
            *path = onDisk;
    }
    m_list.SetTableRow(tableRow, paths);
    return moment;
}

// A damaged AVI is offered for repair before it plays; false when the moment must not play now.
// released tells whether a file was let go for it (the graph is then blank).
bool CKestrovaCarvaultPCPlayerDlg::repairDamagedAvi(const RecordingPaths& paths, bool& released)
{
    released = false;
    CDivFixppCore ownCore;
    CDivFixppCore& core = Services().repair ? *Services().repair : ownCore;
    const struct {
        BOOL open;
        const QString& path;
        int channel;
    } files[] = {{m_panes.FrontOpen(), paths.front, 1}, {m_panes.RearOpen(), paths.rear, 2}};
    for (const auto& file : files) {
        if (!file.open || IsAviFile(file.path))
            continue;
        released = true;
        WindowRepairHost host(*this, [this] { releaseRecording(); });
        const RepairOutcome outcome = repairRecording(file.path, file.channel, core, host);
        if (outcome == RepairOutcome::Unreadable || outcome == RepairOutcome::Displaced)
            return false;
    }
    return true;
}

// The players start on the moment's files only once panes, zoom, graph and rate are set for it.
void CKestrovaCarvaultPCPlayerDlg::startPlayers(const RecordingPaths& paths)
{
    createMediaOnce();
    ++m_momentSerial;
    m_nPausedSeekMs = -1;
    m_frameDuration = videoFrameDuration(m_panes.FrontOpen() ? paths.front : paths.rear);
    const BOOL opened = Engine().Open(m_panes.FrontOpen() ? paths.front : QString(),
                                      m_panes.RearOpen() ? paths.rear : QString());
    // The moment before is over: its time must not stand on this one's row, and its length comes
    // with the post-open timer.
    m_nMediaLength = 0;
    m_nLastTimeSecond = -1;
    m_TimeLabel->SetTime(0, 0);
    m_placeholdersStand = false;
    if (!opened) {
        // No engine took the files (the box said why when the engine failed): nothing plays, so the
        // panes stay blank and Play shows no playing.
        SetPlayState(*this, false);
        return;
    }
    m_panes.ShowMoment(m_panes.ViewMode(), IsTwoChannelSource(g_ModelCode, g_ChannelCode));
    m_magnifier.MomentShown();

    m_Graph->SetEnabled(true);
    m_Graph->update();
    applyPendingRate();

    // Play shows playing only when the engine took the command.
    SetPlayState(*this, Engine().Play() != FALSE);
    SetTimer(TIMER_AFTER_OPEN, kAfterOpenDelayMs);
}

void CKestrovaCarvaultPCPlayerDlg::PlayRecording(int row)
{
    // The open that shows a source's first row holds the guard itself; anything else waits for the
    // running open, scan or repair, which may have the table or the files half changed.
    if (BusyGuard::IsBusy() && row != kOpeningRow)
        return;
    const BusyGuard busy;

    const QString displayName = cardDisplayName(g_SourceRoot);
    row = rowAfterPause(row);
    m_panes.SetFrontOpen(FALSE);
    m_panes.SetRearOpen(FALSE);
    if (showNothingToPlay(row))
        return;
    QString stamp;
    if (!stepOverIntervals(row, stamp))
        return;
    m_panes.BlankPlaceholders();

    m_list.SetRowStep(0);
    PlayedMoment moment = momentOfRow(row, stamp);
    refuseUnreadable(moment.paths);

    SetPlayState(*this, false);
    loadTelemetry(moment.paths, moment.ext, stamp);
    // A moment without telemetry never reaches the value panel (the graph has no length to place the
    // position in), so the values of the moment before would stay there as if they were its own.
    if (!m_Graph->m_loaded)
        clearTelemetryView();
    sizePanes(moment.paths, moment.ext, displayName);
    selectRow(row);

    bool released = false;
    if (moment.ext == REC_EXT_AVI && !repairDamagedAvi(moment.paths, released))
        return;
    // What now lies at the recording's paths (the repaired file) gives the telemetry and the frame
    // size of this play.
    if (released) {
        loadTelemetry(moment.paths, moment.ext, stamp);
        if (!m_Graph->m_loaded)
            clearTelemetryView();
        sizePanes(moment.paths, moment.ext, displayName);
    }

    SetPlayState(*this, false);
    if (!m_panes.FrontOpen() && !m_panes.RearOpen()) {
        resetGraph();
        return;
    }
    startPlayers(moment.paths);
}

void CKestrovaCarvaultPCPlayerDlg::OnPlayNext()
{
    if (!Engine().IsOpen())
        return;
    if (m_motion.IsEditing()) {
        ShowMessageId(652, MBT_OK);
        return;
    }
    const int count = sourceList()->GetItemCount();
    if (count <= 0)
        return;
    const int row = m_list.CurrentRow() < count ? m_list.CurrentRow() + 1 : m_list.CurrentRow();
    m_list.SetRowStep(2);
    PlayRecording(row);
}
