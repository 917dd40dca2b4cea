/*
 * Keeps the recording table and fills either the one-channel or the two-channel skinned list from
 * it, as the listed rows decide. For each filter it caches which table row each list item came
 * from. That cache is keyed also by a context read from program state, and any change of table or
 * context drops it. Later look-ups from a list item (its table row, its paths) use the cached row
 * list whose length matches the list's item count.
 */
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
    // Id 195 makes the one-channel list and any other id the two-channel one; the new control is
    // both stored and returned.
    return (id == 195 ? m_ListOneChannel : m_ListTwoChannel) = new CSkinListCtrl(client, id);
}

void RecordingList::SetTable(RecordingTable table)
{
    m_Recordings = std::move(table);
    // Cached item rows index the old table, so every table change drops them.
    forgetItemRows();
}

void RecordingList::RemoveTableRow(int row)
{
    m_Recordings.removeRow(row);
    forgetItemRows();
}

void RecordingList::ReplaceTableRow(int row, const RecordingRow& cells)
{
    m_Recordings.setRow(row, cells);
    forgetItemRows();
}

CSkinListCtrl* RecordingList::Fill(ListFilter filter)
{
    // Both lists are emptied, though only one is filled, so the other shows no stale rows.
    m_ListOneChannel->DeleteAllItems();
    m_ListTwoChannel->DeleteAllItems();
    m_filter = filter;
    CardFileAccess files(g_CountryCode);
    const RecordingListContext context = RecordingListContext::fromProgramState();
    const RecordingListRows listed = recordingListRows(m_Recordings, filter, context, files);
    // The rows are the same whatever the files say (only their texts differ): the look-ups of the
    // items just listed need not work them out again.
    keepItemRowsOf(context);
    QList<int> itemRows;
    itemRows.reserve(listed.rows.size());
    for (const RecordingListRow& row : listed.rows)
        itemRows.append(row.tableRow);
    // The rows just listed are cached for this filter, overwriting any entry worked out earlier.
    m_itemRows[filter] = std::move(itemRows);
    CSkinListCtrl* list = listed.list == RecordingListKind::TwoChannel   ? m_ListTwoChannel
                          : listed.list == RecordingListKind::OneChannel ? m_ListOneChannel
                                                                         : nullptr;
    // When the rows name neither list kind, both lists stay empty and null is returned.
    if (!list)
        return nullptr;
    list->m_parkingMarks = {ModelMarksParkingFiles(g_ModelCode), ModelShowsParkingMotionGreen(g_ModelCode)};
    auto tails = std::make_shared<QSet<int>>();
    // Tail marks are offset by the count before appending, so a marked index matches the list's
    // own item number.
    const int first = list->GetItemCount();
    list->AppendItems(int(listed.rows.size()),
                      [&](int item, int column) { return listed.rows.at(item).cell(listed.list, column); });
    for (int item = 0; item < listed.rows.size(); ++item) {
        if (listed.rows.at(item).tail)
            tails->insert(first + item);
    }
    // The set is shared so that the marker lambda still holds it after Fill returns.
    list->SetMarkedRows([tails](int row) { return tails->contains(row); });
    return list;
}

QList<int> RecordingList::ItemTableRows(const CSkinListCtrl& list) const
{
    const QTableWidgetItem* header = list.horizontalHeaderItem(0);
    const ListFilter named = listFilterOfHeader(header ? header->text() : QString());
    const RecordingListContext context = RecordingListContext::fromProgramState();
    // The last filled filter is tried first, then the one the header names, then the total. The
    // first row list whose length equals the item count wins; for a 12-item list, the first filter
    // giving 12 rows is used. No match returns an empty list.
    for (ListFilter filter : {m_filter, named, LIST_FILTER_TOTAL}) {
        const QList<int>& rows = itemRowsOf(filter, context);
        if (rows.size() == list.GetItemCount())
            return rows;
    }
    return {};
}

void RecordingList::keepItemRowsOf(const RecordingListContext& context) const
{
    // The same context keeps the cache; a different one clears every filter's rows before the new
    // context is recorded.
    if (m_itemRowsContext == context)
        return;
    m_itemRows.clear();
    m_itemRowsContext = context;
}

const QList<int>& RecordingList::itemRowsOf(ListFilter filter, const RecordingListContext& context) const
{
    keepItemRowsOf(context);
    auto found = m_itemRows.find(filter);
    if (found == m_itemRows.end())
        found = m_itemRows.emplace(filter, listItemTableRows(m_Recordings, filter, context)).first;
    return found->second;
}

int RecordingList::TableRowOfItem(const CSkinListCtrl& list, int item, const QString& key) const
{
    return tableRowOfItem(m_Recordings, ItemTableRows(list), item, key);
}

RecordingPaths RecordingList::ItemPaths(const CSkinListCtrl& list, int item, const QString& key) const
{
    const QList<int> itemRows = ItemTableRows(list);
    // The table row and the paths both use the one item-row list computed here.
    return PathsOfItem(m_Recordings, itemRows, item, tableRowOfItem(m_Recordings, itemRows, item, key));
}

RecordingPaths RecordingList::PathsOfItem(const RecordingTable& table, const QList<int>& itemRows, int item,
                                          int tableRow)
{
    // The paths depend on the current source root, its detected card layout and whether the model
    // has one camera.
    return itemRecordingPaths(table, itemRows, item, tableRow, g_SourceRoot, DetectCardLayout(g_SourceRoot),
                              IsOneCameraModel(g_ModelCode));
}
