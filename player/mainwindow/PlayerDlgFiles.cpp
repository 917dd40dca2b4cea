#include "common/ModelTable.h"
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/CardLayout.h"
#include "common/FileFunctions.h"
#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/StandardFolders.h"
#include "platform/StringTable.h"
#include "player/commands/GpsExportWriter.h"
#include "player/dialogs/DlgCopy.h"
#include "player/engine/CapturePicture.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "recordings/BusyGuard.h"
#include "recordings/CaptureNames.h"
#include "recordings/CardDisplayName.h"
#include "recordings/GpsTrackExport.h"
#include "recordings/ListSelection.h"
#include "recordings/RecordingCopyJobs.h"
#include "recordings/RecordingDelete.h"
#include "recordings/RecordingPaths.h"
#include "skin/DlgMessage.h"
#include "skin/SkinListCtrl.h"
#include "telemetry/ui/DataParser.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

QString formatted(UINT id, const QString& text)
{
    return QString::asprintf(loadString(id).toUtf8().constData(), text.toUtf8().constData());
}

QString formatted(UINT id, int n)
{
    return QString::asprintf(loadString(id).toUtf8().constData(), n);
}

QString formatted(const QString& key, int n)
{
    return QString::asprintf(loadString(key).toUtf8().constData(), n);
}

QString folderOf(QString path)
{
    if (!path.isEmpty())
        AppendBackslash(path);
    return path;
}

// The list of the source and the column of its date and time.
struct ActiveList {
    CSkinListCtrl* list;
    int textColumn;
};

ActiveList activeList(CSkinListCtrl* oneChannel, CSkinListCtrl* twoChannel)
{
    if (IsTwoChannelSource(g_ModelCode, g_ChannelCode))
        return {twoChannel, 3};
    return {oneChannel, 1};
}

QString headerText(const CSkinListCtrl* list)
{
    const QTableWidgetItem* header = list->horizontalHeaderItem(0);
    return header ? header->text() : QString();
}

struct ListItem {
    int item = -1;
    QString text;
};

QList<ListItem> selectedItems(const ActiveList& active)
{
    QStringList indexes;
    QStringList texts;
    active.list->GetSelectedItems(indexes, texts, active.textColumn);
    QList<ListItem> items;
    for (qsizetype k = 0; k < indexes.size(); ++k)
        items.append({indexes[k].toInt(), texts[k]});
    return items;
}

QString stampKey(const QString& text)
{
    QString key = text;
    NormalizeStampText(key);
    return key;
}

// A list item's table row and the files it stands for.
struct ItemFiles {
    int row = -1;
    RecordingPaths paths;
};

ItemFiles itemFiles(const RecordingTable& table, const QList<int>& itemRows, int item, const QString& key)
{
    const int row = tableRowOfItem(table, itemRows, item, key);
    return {row, RecordingList::PathsOfItem(table, itemRows, item, row)};
}

void pausePlayback(const CDlgControl& dlg, IMediaEngine& engine, bool eachPlayer)
{
    if (!g_IsPlaying)
        return;
    SetPlayState(dlg, false);
    if (eachPlayer) {
        for (int channel : {1, 2}) {
            if (engine.HasChannel(channel))
                engine.PausePlayer(channel);
        }
    } else {
        engine.Pause();
    }
}

// A record-stop interval of a KSV card: its front cell holds the interval's end, no file.
bool isRecordStopRow(const RecordingTable& table, int row)
{
    QString ext;
    return table.number(row, RCOL_EXT) == REC_EXT_KSV &&
           GetExtensionTypeOfName(table.cell(row, RCOL_FRONT_FILE), ext) == REC_EXT_NONE;
}

// Copies the items' files behind the copy dialog, and says how many pairs did not arrive.
void copyRows(CDlgControl& dlg, const RecordingTable& table, const QList<ItemFiles>& rows,
              CopyCommand command)
{
    CopyContext context;
    context.command = command;
    context.modelCode = g_ModelCode;
    context.volumeName = cardDisplayName(g_SourceRoot);
    context.startTime = dlg.Services().localTime();
    context.saveFolder = folderOf(IsVgaModel(g_ModelCode) ? dlg.GetSavePathVGA() : dlg.GetSavePathHD());
    GetDesktopFolder(context.desktopFolder);
    context.sourceRoot = folderOf(g_SourceRoot);
    context.cardRoot = folderOf(g_CardRoot);
    const CopyFolders folders = copyFolders(context);

    int notCopied = copyReached(copyPairKeepingTarget(settingsFileCopy(context, folders))) ? 0 : 1;
    // Recordings the list names that are gone from the card (removed since it was read) are not
    // copied either, and are told apart.
    int missing = 0;
    CDlgCopy copy(&dlg);
    copy.SetCleanUp([context] { removeDeadCopyTemporaries(context); });
    for (const auto& [row, paths] : rows) {
        const std::array<CopyPair, 3> pairs =
            row >= 0 ? copyPairsOf(paths, context, folders) : std::array<CopyPair, 3>{};
        for (const CopyPair& pair : pairs)
            copy.AddFile(pair.source, pair.target);
        if (row >= 0 && !isRecordStopRow(table, row)) {
            for (const QString& path : {paths.front, paths.rear})
                missing += !path.isEmpty() && !FileExists(path) ? 1 : 0;
        }
    }
    copy.DoModal();
    notCopied += copy.NotCopied();
    QStringList said;
    if (missing > 0)
        said << formatted(QStringLiteral("CopyMissing"), missing);
    if (notCopied > 0)
        said << formatted(QStringLiteral("CopyNotCopied"), notCopied);
    if (!said.isEmpty())
        ShowMessage(MBT_OK, said.join(QStringLiteral("\n\n")));
}

// Pauses playback and copies the items' rows.
void copyListItems(CDlgControl& dlg, const RecordingList& list, const ActiveList& active,
                   const QList<ListItem>& items, CopyCommand command)
{
    pausePlayback(dlg, dlg.Engine(), false);
    BusyGuard busy;
    const RecordingTable& table = list.Table();
    const QList<int> itemRows = list.ItemTableRows(*active.list);
    QList<ItemFiles> rows;
    for (const ListItem& item : items)
        rows.append(itemFiles(table, itemRows, item.item, stampKey(item.text)));
    copyRows(dlg, table, rows, command);
}

// The copy question says where the copies go: the usual words while that is the save folder on the
// desktop they name, else the folder itself.
QString copyQuestion(const CDlgControl& dlg, const QList<ListItem>& items)
{
    const QString folder =
        QDir::cleanPath(IsVgaModel(g_ModelCode) ? dlg.GetSavePathVGA() : dlg.GetSavePathHD());
    const bool one = items.size() == 1;
    if (folder == QDir::cleanPath(desktopFolder() + QStringLiteral("/VU-VOVEREVO")))
        return one ? formatted(645, items[0].text) : formatted(654, int(items.size()));
    return loadString(QLatin1String(one ? "CopyQuestionOneTo" : "CopyQuestionManyTo"))
        .arg(one ? items[0].text : QString::number(items.size()), QDir::toNativeSeparators(folder));
}

// Commands wait for long work to end and refuse to run while the motion area is edited.
bool refused(BOOL motionEdit)
{
    if (BusyGuard::IsBusy())
        return true;
    if (motionEdit) {
        ShowMessageId(652, MBT_OK);
        return true;
    }
    return false;
}

// The files delete removes for an item: a record-stop interval names no file (its front cell holds the
// interval's end), and event texts stay.
QStringList deleteFilesOf(const RecordingTable& table, const ItemFiles& item)
{
    if (isRecordStopRow(table, item.row))
        return {};
    const RecordingPaths& paths = item.paths;
    QStringList files;
    for (const QString& path : {paths.front, paths.rear, paths.companion}) {
        if (!path.isEmpty())
            files.append(path);
    }
    return files;
}

// After target's files were removed: a row of two files of which only one was removed keeps the
// other as its one front file, so that the list shows it once and every command takes it; false when
// nothing of the row is left.
bool keepUnchosenFile(RecordingList& list, const DeleteTarget& target)
{
    const RecordingTable& table = list.Table();
    const CardLayout layout = DetectCardLayout(g_SourceRoot);
    const RecordingPaths all = recordingPaths(table, target.tableRow, g_SourceRoot, layout);
    for (const auto& [path, column] :
         {std::pair{all.front, RCOL_FRONT_FILE}, std::pair{all.rear, RCOL_REAR_FILE}}) {
        if (path.isEmpty() || target.files.contains(path) || !FileExists(path))
            continue;
        RecordingRow row = table.row(target.tableRow);
        // A type-folder card keeps a rear file in its rear folder, so its cell stays.
        const bool rearStays = column == RCOL_REAR_FILE && layout == CARD_LAYOUT_TYPE_FOLDERS;
        row[RCOL_FRONT_FILE] = rearStays ? QStringLiteral("-") : row[column];
        row[RCOL_REAR_FILE] = rearStays ? row[column] : QStringLiteral("-");
        row[RCOL_CHANNELS] = QString::number(rearStays ? RCH_REAR_ONLY : RCH_FRONT_ONLY);
        list.ReplaceTableRow(target.tableRow, row);
        return true;
    }
    return false;
}

}  // namespace

void CKestrovaCarvaultPCPlayerDlg::OnCapture()
{
    if (BusyGuard::IsBusy() || refuseWithoutEngine())
        return;
    if (!Engine().IsOpen()) {
        ShowMessageId(701, MBT_OK);
        return;
    }
    if (m_motion.IsEditing()) {
        ShowMessageId(652, MBT_OK);
        return;
    }
    // The pictures' waits serve the window's events: the commands that would give the players
    // another recording (next, previous, a row, another source, the automatic next) wait meanwhile.
    const BusyGuard busy;
    CaptureContext context;
    context.modelCode = g_ModelCode;
    context.volumeName = cardDisplayName(g_SourceRoot);
    context.savePathVGA = folderOf(GetSavePathVGA());
    context.savePathHD = folderOf(GetSavePathHD());
    GetDesktopFolder(context.desktopFolder);
    const QString folder = captureFolder(context);
    const QStringList made = makeFolders(resolveCardPath(folder));

    // The table as read now: the window runs during the pictures' waits.
    // The files that play, as the list row that plays names them for every command.
    const RecordingPaths paths = m_list.PlayedPaths();
    const int moment = m_momentSerial;
    struct Taken {
        int channel;
        CaptureResult result;
    };
    QList<Taken> pictures;
    for (const auto& [channel, source] : {std::pair{1, paths.front}, std::pair{2, paths.rear}}) {
        const QString name = QFileInfo(source).fileName();
        if (name.isEmpty() || !Engine().HasChannel(channel))
            continue;
        CaptureRequest request;
        request.channel = channel;
        request.source = source;
        request.targetAt = [&folder, name](qint64 ms) { return folder + captureFileName(name, ms); };
        request.sameRecording = [this, moment, channel] {
            return m_momentSerial == moment && Engine().HasChannel(channel);
        };
        request.sleepMs = Services().sleepMs;
        pictures.append({channel, capturePicture(Engine(), request)});
    }
    // No picture, no folder of its own left behind.
    if (std::none_of(pictures.cbegin(), pictures.cend(),
                     [](const Taken& t) { return t.result == CaptureResult::Saved; }))
        removeEmptyFolders(made);
    if (pictures.isEmpty()) {
        ShowMessageId(701, MBT_OK);
        return;
    }
    if (std::all_of(pictures.cbegin(), pictures.cend(),
                    [](const Taken& t) { return t.result == CaptureResult::Saved; })) {
        ShowMessage(MBT_OK,
                    loadString(QStringLiteral("CaptureSavedIn")).arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // Each channel's picture, saved or not and why.
    const QString shownFolder = QDir::toNativeSeparators(folder);
    QStringList lines;
    for (const Taken& t : std::as_const(pictures)) {
        const QString camera =
            loadString(t.channel == 1 ? QStringLiteral("CaptureFront") : QStringLiteral("CaptureRear"));
        QString cause;
        switch (t.result) {
            case CaptureResult::Saved:
                lines << loadString(QStringLiteral("CaptureSaved")).arg(camera);
                continue;
            case CaptureResult::SourceMissing:
                cause = loadString(QStringLiteral("CaptureSourceMissing"));
                break;
            case CaptureResult::NotTaken:
                cause = loadString(QStringLiteral("CaptureNotTaken"));
                break;
            case CaptureResult::ScratchFull:
                cause = loadString(QStringLiteral("CaptureScratchFull"))
                            .arg(QDir::toNativeSeparators(QDir::tempPath()));
                break;
            case CaptureResult::FolderNotWritable:
                cause = loadString(QStringLiteral("CaptureNotWritable")).arg(shownFolder);
                break;
            case CaptureResult::DiskFull:
                cause = loadString(QStringLiteral("CaptureDiskFull")).arg(shownFolder);
                break;
            case CaptureResult::RecordingChanged:
                cause = loadString(QStringLiteral("CaptureRecordingChanged"));
                break;
        }
        lines << loadString(QStringLiteral("CaptureNotSaved")).arg(camera, cause);
    }
    ShowMessage(MBT_OK, lines.join(QLatin1Char('\n')));
}

void CKestrovaCarvaultPCPlayerDlg::OnGetGps()
{
    if (!Engine().IsOpen() || refused(m_motion.IsEditing()))
        return;
    pausePlayback(*this, Engine(), false);
    const ActiveList active = activeList(m_list.OneChannelList(), m_list.TwoChannelList());
    const QList<ListItem> items = selectedItems(active);
    // The table as read now, for the whole export: the window runs while the question below is open.
    const RecordingTable table = m_list.Table();
    const QList<int> itemRows = m_list.ItemTableRows(*active.list);
    const auto sourceOf = [&](const ListItem& item) -> QString {
        const QString front = itemFiles(table, itemRows, item.item, stampKey(item.text)).paths.front;
        return !front.isEmpty() && FileExists(front) ? front : QString();
    };

    if (items.size() == 1) {
        if (sourceOf(items[0]).isEmpty()) {
            ShowMessageId(661, MBT_OK);
            return;
        }
        if (ShowMessage(MBT_OKCANCEL, formatted(665, items[0].text)) != IDYES)
            return;
    } else if (ShowMessage(MBT_OKCANCEL, formatted(656, int(items.size()))) != IDYES) {
        return;
    }

    GpsExportOutcome outcome;
    {
        BusyGuard busy;
        const QString folder = folderOf(GetSavePathHD());
        CreateFolderTree(folder);
        QList<GpsExportSource> usable;
        for (const ListItem& item : items) {
            const QString source = sourceOf(item);
            if (!source.isEmpty()) {
                const int row = tableRowOfItem(table, itemRows, item.item, stampKey(item.text));
                usable.append({source, table.number(row, RCOL_EXT)});
            }
        }
        outcome = exportGpsTrack(usable, folder + QStringLiteral("OrviaBlack GPS Data.kml"),
                                 kmlWriterFor(*m_Graph, g_ModelCode));
    }
    if (outcome == GpsExportOutcome::NoGpsData) {
        ShowMessageId(661, MBT_OK);
        return;
    }
    if (m_list.CurrentRow() >= 0 && m_list.CurrentRow() < active.list->GetItemCount()) {
        active.list->scrollToItem(active.list->item(m_list.CurrentRow(), 0));
        active.list->SetItemState(m_list.CurrentRow(), LVIS_SELECTED, LVIS_SELECTED);
    }
    active.list->setFocus();
    if (outcome == GpsExportOutcome::WriteFailed)
        ShowMessage(MBT_OK, loadString(QStringLiteral("GpsExportFailed")));
    else
        ShowMessageId(666, MBT_OK);
}

void CKestrovaCarvaultPCPlayerDlg::OnCopy()
{
    if (refused(m_motion.IsEditing()))
        return;
    const ActiveList active = activeList(m_list.OneChannelList(), m_list.TwoChannelList());
    const QList<ListItem> items = selectedItems(active);
    if (items.isEmpty()) {
        ShowMessageId(659, MBT_OK);
        return;
    }
    {
        // The automatic next recording waits while the question is open, so that the list keeps
        // showing the rows the question names.
        const BusyGuard asking;
        if (ShowMessage(MBT_OKCANCEL, copyQuestion(*this, items)) != IDYES)
            return;
    }
    copyListItems(*this, m_list, active, items, CopyCommand::Copy);
}

void CKestrovaCarvaultPCPlayerDlg::OnSaveAllEventFiles()
{
    if (refused(m_motion.IsEditing()))
        return;
    const ActiveList active = activeList(m_list.OneChannelList(), m_list.TwoChannelList());
    const QString header = headerText(active.list);
    if (header == loadString(410) || header == loadString(411)) {
        ShowMessageId(658, MBT_OK);
        return;
    }
    QList<ListItem> events;
    for (int item = 0; item < active.list->GetItemCount(); ++item) {
        if (stampKey(active.list->GetItemText(item, 0)) == QLatin1String("E"))
            events.append({item, active.list->GetItemText(item, active.textColumn)});
    }
    if (events.isEmpty()) {
        ShowMessageId(658, MBT_OK);
        return;
    }
    if (ShowMessageId(648, MBT_OKCANCEL) != IDYES)
        return;
    copyListItems(*this, m_list, active, events, CopyCommand::SaveAllEventFiles);
}

void CKestrovaCarvaultPCPlayerDlg::OnDelete()
{
    if (refused(m_motion.IsEditing()))
        return;
    pausePlayback(*this, Engine(), true);
    const ActiveList active = activeList(m_list.OneChannelList(), m_list.TwoChannelList());
    const QList<ListItem> items = selectedItems(active);
    if (items.isEmpty()) {
        ShowMessageId(660, MBT_OK);
        return;
    }
    const QString question =
        items.size() == 1 ? formatted(646, items[0].text) : formatted(655, int(items.size()));
    if (ShowMessage(MBT_OKCANCEL, question) != IDYES)
        return;

    DeleteOutcome outcome;
    QStringList keptTexts;
    {
        BusyGuard busy;
        ++m_momentSerial;
        Engine().Stop();
        // Black while the files go: the recording is not missing, it is being deleted. What is true
        // afterwards shows once the list is refilled.
        m_panes.ShowPlaceholders(CAUSE_OPENING, IsTwoChannelSource(g_ModelCode, g_ChannelCode));
        m_TimeLabel->SetTime(0, 0);

        const RecordingTable& table = m_list.Table();
        const QList<int> itemRows = m_list.ItemTableRows(*active.list);
        QList<DeleteTarget> targets;
        QList<QString> texts;
        for (const ListItem& item : items) {
            const ItemFiles files = itemFiles(table, itemRows, item.item, deleteMatchKey(item.text));
            if (files.row < 0)
                continue;
            // The one-camera list shows a two-file moment as two items, one file each: both chosen,
            // the row's files go together.
            const auto same = std::find_if(targets.begin(), targets.end(), [&files](const DeleteTarget& t) {
                return t.tableRow == files.row;
            });
            if (same != targets.end()) {
                for (const QString& file : deleteFilesOf(table, files))
                    if (!same->files.contains(file))
                        same->files.append(file);
                continue;
            }
            targets.append({files.row, deleteFilesOf(table, files)});
            texts.append(item.text);
        }
        outcome = deleteRecordingFiles(targets);
        // A row of which one file was chosen keeps the other, which becomes the row's one file.
        for (const DeleteTarget& target : std::as_const(targets)) {
            if (outcome.removedRows.contains(target.tableRow) && keepUnchosenFile(m_list, target))
                outcome.removedRows.removeOne(target.tableRow);
        }
        // The card's listings changed with the files.
        m_cardListings.clear();
        for (int k = 0; k < targets.size(); ++k) {
            if (outcome.keptRows.contains(targets[k].tableRow))
                keptTexts.append(texts[k]);
        }
        QList<int> removed = outcome.removedRows;
        std::sort(removed.begin(), removed.end(), std::greater<int>());
        for (int row : removed)
            m_list.RemoveTableRow(row);
        if (QTableWidgetItem* header = active.list->horizontalHeaderItem(0))
            header->setText(listFilterHeader(LIST_FILTER_TOTAL));
        FillRecordingList();
    }
    if (!m_list.Table().isEmpty())
        PlayRecording(0);
    else
        ShowNoRecordings();
    if (outcome.allRemoved())
        ShowMessageId(647, MBT_OK);
    else
        ShowMessage(MBT_OK, formatted(QStringLiteral("DeleteFailed"), int(keptTexts.size())) +
                                QLatin1Char('\n') + keptTexts.join(QLatin1Char('\n')));
}
