#pragma once
// The recording list of the main window: the two list controls (one camera 195, two cameras 196),
// the recording table both are filled from, the filter of the last fill, the list row that plays or
// played last, the table row behind it and the direction of the last step. The list shows texts and
// several rows may show the same moment, so a list item is resolved to its table row here, the same
// way for playback and for the file commands.

#include "recordings/ListFilter.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingPaths.h"
#include "recordings/RecordingTable.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <map>

class CSkinListCtrl;
class QWidget;

class RecordingList {
public:
    // Makes the list control of an id (195 or 196) on the window's client area.
    CSkinListCtrl* CreateList(QWidget* client, int id);
    CSkinListCtrl* OneChannelList() const { return m_ListOneChannel; }
    CSkinListCtrl* TwoChannelList() const { return m_ListTwoChannel; }

    // The recordings of the source as the last scan found them, less the rows deleted since; the
    // list, playback and the file commands all read this one table.
    const RecordingTable& Table() const { return m_Recordings; }
    void SetTable(RecordingTable table);
    void RemoveTableRow(int row);
    void ReplaceTableRow(int row, const RecordingRow& cells);

    // Lists the table's rows that pass the filter in the list of the source, the other list
    // emptied; the list filled, nullptr when the source has none.
    CSkinListCtrl* Fill(ListFilter filter);
    ListFilter Filter() const { return m_filter; }

    // The table row of every item of list as it shows now, in item order: the rows of the last
    // fill, or of the filter its header names, or the whole table (a list filled elsewhere);
    // empty when none gives as many rows as the list has items.
    QList<int> ItemTableRows(const CSkinListCtrl& list) const;
    // The table row of list's item whose stamp is key: the item's own row when it shows that
    // moment, else the first row with that stamp; -1 when none has it.
    int TableRowOfItem(const CSkinListCtrl& list, int item, const QString& key) const;

    // The list row that plays or played last.
    int CurrentRow() const { return m_nCurrentRow; }
    void SetCurrentRow(int row) { m_nCurrentRow = row; }
    // The table row of the moment that plays (-1 before the first) and the files its list row
    // stands for, as the file commands take them.
    int TableRow() const { return m_nTableRow; }
    const RecordingPaths& PlayedPaths() const { return m_playedPaths; }
    void SetTableRow(int row, RecordingPaths played = {})
    {
        m_nTableRow = row;
        m_playedPaths = std::move(played);
    }
    // The files of list's item whose stamp is key, resolved as TableRowOfItem resolves its row.
    RecordingPaths ItemPaths(const CSkinListCtrl& list, int item, const QString& key) const;
    // The same for item of a list showing itemRows of table, its row resolved as tableRow, in the
    // source that is open: every command takes a list row's files from here.
    static RecordingPaths PathsOfItem(const RecordingTable& table, const QList<int>& itemRows, int item,
                                      int tableRow);
    // The last step through the list: 0 none or a row chosen, 1 back, 2 on.
    int RowStep() const { return m_nRowStep; }
    void SetRowStep(int step) { m_nRowStep = step; }

private:
    // The item rows of filter, worked out once for the table as it is and the program state they
    // depend on: every row played or acted on asks for them.
    const QList<int>& itemRowsOf(ListFilter filter, const RecordingListContext& context) const;
    // Forgets the item rows worked out under another program state.
    void keepItemRowsOf(const RecordingListContext& context) const;
    void forgetItemRows() { m_itemRows.clear(); }

    CSkinListCtrl* m_ListOneChannel = nullptr;
    CSkinListCtrl* m_ListTwoChannel = nullptr;
    RecordingTable m_Recordings;
    ListFilter m_filter = LIST_FILTER_TOTAL;
    int m_nCurrentRow = 0;
    int m_nTableRow = -1;
    RecordingPaths m_playedPaths;
    int m_nRowStep = 0;
    mutable std::map<ListFilter, QList<int>> m_itemRows;
    mutable RecordingListContext m_itemRowsContext;
};
