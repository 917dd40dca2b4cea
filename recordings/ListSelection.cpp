/*
 * Works out which table row a list item stands for by rebuilding the fill's row order:
 * listItemTableRows runs recordingListRows again with file access that finds nothing, since files
 * change only the rows' texts, and the other functions index that order by item.
 */
#include "recordings/ListSelection.h"

#include <optional>

namespace {

// Which rows a list shows does not depend on the files behind them, only their texts do.
class NoFiles : public RecordingFileAccess {
public:
    bool exists(const QString&) override { return false; }
    ParkingTrigger parkingTrigger(const QString&, RecordingExt, int) override
    {
        return PARKING_TRIGGER_UNKNOWN;
    }
    std::optional<QString> firstLine(const QString&) override { return std::nullopt; }
};

}  // namespace

// Total is never compared: any header that matches none of these four, Total's own text included,
// gives Total.
ListFilter listFilterOfHeader(const QString& header)
{
    for (ListFilter filter :
         {LIST_FILTER_NORMAL, LIST_FILTER_MANUAL, LIST_FILTER_EVENT, LIST_FILTER_PARKING}) {
        if (header == listFilterHeader(filter))
            return filter;
    }
    return LIST_FILTER_TOTAL;
}

QList<int> listItemTableRows(const RecordingTable& table, ListFilter filter,
                             const RecordingListContext& context)
{
    NoFiles files;
    const RecordingListRows rows = recordingListRows(table, filter, context, files);
    QList<int> itemRows;
    itemRows.reserve(rows.rows.size());
    for (const RecordingListRow& row : rows.rows)
        itemRows.append(row.tableRow);
    return itemRows;
}

int tableRowOfItem(const RecordingTable& table, const QList<int>& itemRows, int item, const QString& key)
{
    // An item index past the rebuilt rows, or an own row that now holds another stamp, falls back
    // to the first row with the key.
    if (item >= 0 && item < itemRows.size()) {
        const int own = itemRows[item];
        if (table.cell(own, RCOL_STAMP) == key)
            return own;
    }
    return table.findStamp(key);
}

RecordingPaths itemRecordingPaths(const RecordingTable& table, const QList<int>& itemRows, int item,
                                  int tableRow, const QString& sourceRoot, CardLayout layout, bool pairs)
{
    // A one-camera pair is two neighbouring items with the same row: a neighbour before it with
    // tableRow makes this the second half, one after it the first; value(-1) keeps the list's ends
    // in range.
    RecordingPaths paths = recordingPaths(table, tableRow, sourceRoot, layout);
    // An item whose own row is not tableRow (the list changed under it) stands for the whole row.
    if (pairs && tableRow >= 0 && itemRows.value(item, -1) == tableRow)
        applyOneCameraPair(paths, itemRows.value(item - 1, -1) == tableRow,
                           itemRows.value(item + 1, -1) == tableRow);
    return paths;
}
