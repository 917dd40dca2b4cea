#include "player/mainwindow/RecordingList.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "recordings/CardFileAccess.h"
#include "recordings/ListSelection.h"
#include "recordings/RecordingListRows.h"
#include "skin/SkinListCtrl.h"

#include <QtCore/QSet>

#include <memory>

CSkinListCtrl* RecordingList::CreateList(QWidget* client, int id)
{
    return (id == 195 ? m_ListOneChannel : m_ListTwoChannel) = new CSkinListCtrl(client, id);
}

void RecordingList::SetTable(RecordingTable table)
{
    m_Recordings = std::move(table);
}

void RecordingList::RemoveTableRow(int row)
{
    m_Recordings.removeRow(row);
}

CSkinListCtrl* RecordingList::Fill(ListFilter filter)
{
    m_ListOneChannel->DeleteAllItems();
    m_ListTwoChannel->DeleteAllItems();
    m_filter = filter;
    CardFileAccess files(g_CountryCode);
    const RecordingListRows listed =
        recordingListRows(m_Recordings, filter, RecordingListContext::fromProgramState(), files);
    CSkinListCtrl* list = listed.list == RecordingListKind::TwoChannel   ? m_ListTwoChannel
                          : listed.list == RecordingListKind::OneChannel ? m_ListOneChannel
                                                                         : nullptr;
    if (!list)
        return nullptr;
    list->m_parkingMarks = {ModelMarksParkingFiles(g_ModelCode), ModelShowsParkingMotionGreen(g_ModelCode)};
    auto tails = std::make_shared<QSet<int>>();
    for (const RecordingListRow& row : listed.rows) {
        const QStringList cells = row.cells(listed.list);
        const int item = list->InsertItem(list->GetItemCount(), cells.value(0));
        for (int c = 1; c < cells.size(); ++c)
            list->SetItemText(item, c, cells.at(c));
        if (row.tail)
            tails->insert(item);
    }
    list->SetMarkedRows([tails](int row) { return tails->contains(row); });
    return list;
}

QList<int> RecordingList::ItemTableRows(const CSkinListCtrl& list) const
{
    const QTableWidgetItem* header = list.horizontalHeaderItem(0);
    const ListFilter named = listFilterOfHeader(header ? header->text() : QString());
    const RecordingListContext context = RecordingListContext::fromProgramState();
    for (ListFilter filter : {m_filter, named, LIST_FILTER_TOTAL}) {
        QList<int> rows = listItemTableRows(m_Recordings, filter, context);
        if (rows.size() == list.GetItemCount())
            return rows;
    }
    return {};
}

int RecordingList::TableRowOfItem(const CSkinListCtrl& list, int item, const QString& key) const
{
    return tableRowOfItem(m_Recordings, ItemTableRows(list), item, key);
}

RecordingPaths RecordingList::ItemPaths(const CSkinListCtrl& list, int item, const QString& key) const
{
    const QList<int> itemRows = ItemTableRows(list);
    return PathsOfItem(m_Recordings, itemRows, item, tableRowOfItem(m_Recordings, itemRows, item, key));
}

RecordingPaths RecordingList::PathsOfItem(const RecordingTable& table, const QList<int>& itemRows, int item,
                                          int tableRow)
{
    return itemRecordingPaths(table, itemRows, item, tableRow, g_SourceRoot, DetectCardLayout(g_SourceRoot),
                              IsOneCameraModel(g_ModelCode));
}
