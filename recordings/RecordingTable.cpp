/*
 * Reads and fills the recording table's rows: reserve makes room once and asks for large,
 * populated pages over it, cell checks bounds before reading, and number builds on cell.
 */
#include "recordings/RecordingTable.h"

#include "platform/LargePages.h"

void RecordingTable::reserve(int rows)
{
    rows_.reserve(rows);
    // Covers the whole capacity, which may exceed the rows asked for.
    const std::size_t bytes = std::size_t(rows_.capacity()) * sizeof(RecordingRow);
    adviseLargePages(rows_.constData(), bytes);
    populatePages(rows_.constData(), bytes);
}

QString RecordingTable::cell(int row, RecordingColumn column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kRecordingColumnCount)
        return {};
    return rows_[row][column];
}

int RecordingTable::number(int row, RecordingColumn column) const
{
    // A cell outside the table is empty text, which toInt reads as 0.
    return cell(row, column).toInt();
}

QStringList RecordingTable::column(RecordingColumn column) const
{
    QStringList cells;
    cells.reserve(rows_.size());
    for (const RecordingRow& r : rows_)
        cells.append(r[column]);
    return cells;
}

int RecordingTable::findStamp(const QString& stamp) const
{
    // A linear scan, so each call costs one comparison per row.
    for (int r = 0; r < rowCount(); ++r) {
        if (rows_[r][RCOL_STAMP] == stamp)
            return r;
    }
    return -1;
}
