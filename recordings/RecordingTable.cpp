#include "recordings/RecordingTable.h"

#include <algorithm>

QString RecordingTable::cell(int row, RecordingColumn column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= kRecordingColumnCount)
        return {};
    return rows_[row][column];
}

int RecordingTable::number(int row, RecordingColumn column) const
{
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
    for (int r = 0; r < rowCount(); ++r) {
        if (rows_[r][RCOL_STAMP] == stamp)
            return r;
    }
    return -1;
}

RecordingTable RecordingTable::fromColumns(const QStringList* columns)
{
    RecordingTable table;
    if (!columns)
        return table;
    qsizetype rows = columns[0].size();
    for (int c = 1; c < kRecordingColumnCount; ++c)
        rows = std::min(rows, columns[c].size());
    for (qsizetype r = 0; r < rows; ++r) {
        RecordingRow row;
        for (int c = 0; c < kRecordingColumnCount; ++c)
            row[c] = columns[c].at(r);
        table.appendRow(row);
    }
    return table;
}
