#include "common/ModelTable.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/DeviceIdentification.h"
#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "platform/CardPaths.h"
#include "platform/PathResolver.h"
#include "platform/ProgramVersion.h"
#include "platform/StringTable.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/map/HtmlMap.h"
#include "recordings/BusyGuard.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingScan.h"
#include "skin/DlgMessage.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinScope.h"
#include "telemetry/ui/DataParser.h"

namespace {

// A printf template of the string table filled with the model message's values. The firmware version
// is read from the settings file's first bytes: a file that is not the size of its model's holds
// something else there, and the message says the version is unknown rather than show those bytes.
QString modelMessage(const DeviceIdentity& id)
{
    if (id.setupFileSize != id.recordSize)
        return loadString(QStringLiteral("ModelNoFirmware"))
            .arg(id.shownName)
            .arg(id.setupFileSize)
            .arg(id.recordSize)
            .arg(programVersion());
    const QByteArray name = id.shownName.toUtf8();
    const QByteArray viewer = programVersion().toUtf8();
    if (id.firmwarePatch < 0)
        return QString::asprintf(loadString(650u).toUtf8().constData(), name.constData(), id.firmwareMajor,
                                 id.firmwareMinor, viewer.constData());
    return QString::asprintf(loadString(651u).toUtf8().constData(), name.constData(), id.firmwareMajor,
                             id.firmwareMinor, id.firmwarePatch, viewer.constData());
}

struct ModelButtons {
    bool eventArea;
    bool led;
    bool display;
};

ModelButtons buttonsOfModel(int model)
{
    switch (model) {
        case MODEL_VGA:
        case MODEL_18G:
        case MODEL_3300HD:
            return {false, false, false};
        case MODEL_2300HD:
            return {true, true, true};
        case MODEL_5100FHD:
            return {true, true, false};
        default:
            return {true, false, false};
    }
}

bool isVideoFolderModel(int model)
{
    return ModelUsesVideoFolder(model);
}

}  // namespace

void CKestrovaCarvaultPCPlayerDlg::OpenSource(BOOL automatic)
{
    const BusyGuard busy;

    SetSetupFileSize(0);
    SetSetupRecordSize(0);
    GetDlgItem(1188)->hide();
    // Another source, or the same one read again: nothing listed before is trusted.
    m_cardListings.clear();

    // Without a card with settings the first volume holding recordings becomes the source.
    const SourceKind kind =
        FindSource(automatic, [this](const QString& root) { return ScanRecordings(root); });

    if (!g_SourceRoot.isEmpty()) {
        // The card before is left before anything is asked about this one: its picture, speed and
        // readings go, black panes stand until this card's first recording shows.
        ++m_momentSerial;
        if (Engine().IsOpen())
            Engine().Stop();
        showPlaceholders(CAUSE_OPENING, QStringLiteral("---"));
        if (const std::optional<QString> text = ReadActTimeText(g_SourceRoot))
            ShowMessage(MBT_OK, *text);

        const int rows = ScanRecordings(g_SourceRoot);
        m_TimeLabel->SetTime(0, 0);
        bool anyRear = false;
        for (int r = 0; r < m_list.Table().rowCount(); ++r)
            anyRear = anyRear || m_list.Table().number(r, RCOL_CHANNELS) != 0;
        const DeviceIdentity id = IdentifySource(kind, rows, anyRear);
        if (id.fileRead) {
            SetSetupFileSize(int(id.setupFileSize));
            SetSetupRecordSize(id.recordSize);
            ShowMessage(MBT_OK, modelMessage(id));
        }

        const ModelButtons buttons = buttonsOfModel(g_ModelCode);
        GetDlgItem(140)->setVisible(buttons.eventArea);
        GetDlgItem(164)->setVisible(buttons.led);
        GetDlgItem(137)->setVisible(buttons.display);
        GetDlgItem(1188)->setVisible(g_ModelCode == MODEL_7100FHD && g_FirmwareNumber >= 200);
        if (g_ModelCode == MODEL_210L || g_ModelCode == MODEL_260HD) {
            for (int hidden : {185, 147, 166})
                GetDlgItem(hidden)->hide();
            if (m_Map)
                m_Map->hide();
            m_nListMapToggle = 0;
        }

        RepositionControls();
        FillRecordingList(LIST_FILTER_TOTAL);
        // A card whose recordings are in its VIDEO folder is read there next: its panes stay black
        // until then rather than say its files are missing.
        if (rows > 0)
            StartFirstRecording();
        else if (!isVideoFolderModel(g_ModelCode))
            ShowNoRecordings();
    } else {
        ShowNoRecordings();
    }

    const bool twoChannels = IsTwoChannelSource(g_ModelCode, g_ChannelCode);
    m_list.TwoChannelList()->setVisible(twoChannels);
    m_list.OneChannelList()->setVisible(!twoChannels);
    for (int id : {257, 255, 256})
        GetDlgItem(id)->setVisible(twoChannels);
    OnRadioSelect(twoChannels ? 257 : 255);

    m_nContextMenuId = g_ModelCode == MODEL_210L || g_ModelCode == MODEL_260HD ? 126 : 125;
    m_bMenuReady = TRUE;

    if (isVideoFolderModel(g_ModelCode)) {
        g_CardRoot = g_SourceRoot.endsWith(QLatin1Char('/')) ? g_SourceRoot : g_SourceRoot + QLatin1Char('/');
        const QString video = joinCardPath(g_CardRoot, QStringLiteral("VIDEO"));
        const QString found = resolveListedPath(video);
        SetSourceRoot((found.isEmpty() ? resolveCardPath(video) : found) + QLatin1Char('/'));
        const int rows = ScanRecordings(g_SourceRoot);
        RepositionControls();
        FillRecordingList(LIST_FILTER_TOTAL);
        if (rows > 0) {
            StartFirstRecording();
        } else {
            ShowNoRecordings();
        }
    }

    const bool locked = g_ModelCode == MODEL_7100FHD && (g_TimeLapseMode || g_InfoFolderFound);
    GetDlgItem(171)->setEnabled(!locked);
    GetDlgItem(1188)->setEnabled(!locked);
}

void CKestrovaCarvaultPCPlayerDlg::StartFirstRecording()
{
    m_services.sleepMs(500);
    // Black until the first recording's pictures come: its files are there, only not open yet.
    m_panes.ShowPlaceholders(CAUSE_OPENING, IsTwoChannelSource(g_ModelCode, g_ChannelCode));
    PlayRecording(-255);
}

void CKestrovaCarvaultPCPlayerDlg::ShowNoRecordings()
{
    m_panes.ShowNoRecording(IsTwoChannelSource(g_ModelCode, g_ChannelCode));
    clearTelemetryView();
}

void CKestrovaCarvaultPCPlayerDlg::clearTelemetryView()
{
    m_Graph->Unload();
    m_Graph->update();
    QString empty[15];
    m_Scope->SetTexts(empty);
}

void CKestrovaCarvaultPCPlayerDlg::ScanRecordings()
{
    m_cardListings.clear();
    ScanRecordings(g_SourceRoot);
}

int CKestrovaCarvaultPCPlayerDlg::ScanRecordings(const QString& folder)
{
    // The scan serves the window while it reads; commands that read or change the table wait for it.
    const BusyGuard busy;
    RecordingScanResult result = scanRecordingFolder(RecordingScanInput::fromProgramState(folder));
    m_list.SetTable(std::move(result.table));
    if (result.infoFolderFound)
        TakeInfoFolderFirmware(result.firmwareNumber);
    m_panes.ResetForSource();
    return m_list.Table().rowCount();
}

void CKestrovaCarvaultPCPlayerDlg::FillRecordingList()
{
    FillRecordingList(LIST_FILTER_TOTAL);
}

void CKestrovaCarvaultPCPlayerDlg::FillRecordingList(ListFilter filter)
{
    // The value panel shows the rows the graph draws for the source's model.
    m_Scope->m_nGraphRows = ModelGraphRows(g_ModelCode);
    m_list.Fill(filter);
}

void CKestrovaCarvaultPCPlayerDlg::CycleListFilter()
{
    // The table may be half built while a scan pumps messages.
    if (BusyGuard::IsBusy())
        return;
    CSkinListCtrl* list = filterHeaderListOf(g_ModelCode, g_ChannelCode) == RecordingListKind::TwoChannel
                              ? m_list.TwoChannelList()
                              : m_list.OneChannelList();
    if (QTableWidgetItem* header = list->horizontalHeaderItem(0)) {
        if (const std::optional<ListFilter> next = nextListFilter(header->text())) {
            header->setText(listFilterHeader(*next));
            FillRecordingList(*next);
        }
    }
    PlayRecording(0);
}
