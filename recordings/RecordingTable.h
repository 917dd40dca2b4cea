#pragma once
// The recording table: one row per recorded moment with its front and rear file side by side, eight
// text cells a row. Playback, snapshot, export, copy and delete read it; the recording scan fills it.
// A row's cells live together, so every column always has the same length. Copies share the rows
// until one of them changes, so a command can hold the table as it read it at no cost.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <utility>

enum RecordingColumn : int {
    RCOL_CHANNELS = 0,
    RCOL_TYPE = 1,
    RCOL_EVENT_TEXT = 2,
    RCOL_CATEGORY = 3,
    RCOL_STAMP = 4,
    RCOL_FRONT_FILE = 5,
    RCOL_REAR_FILE = 6,
    RCOL_EXT = 7,
};
inline constexpr int kRecordingColumnCount = 8;

// The value of RCOL_CHANNELS.
enum RecordingChannels : int {
    RCH_SINGLE = 0,  // a one-camera or "drf0_" file, nothing paired yet
    RCH_FRONT_ONLY = 1,
    RCH_REAR_ONLY = 2,
    RCH_BOTH = 3,
};

// Cells in RecordingColumn order.
using RecordingRow = std::array<QString, kRecordingColumnCount>;

class RecordingTable {
public:
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }

    // Empty text outside the table.
    QString cell(int row, RecordingColumn column) const;
    // The cell read as a decimal number; text that is not a number, or a cell outside the table, is 0.
    int number(int row, RecordingColumn column) const;
    const RecordingRow& row(int row) const { return rows_.at(row); }
    // One column top to bottom.
    QStringList column(RecordingColumn column) const;
    // The first row whose stamp equals stamp exactly, or -1.
    int findStamp(const QString& stamp) const;

    void clear() { rows_.clear(); }
    // Room for rows in all, so that filling a large table moves no row.
    void reserve(int rows);
    void appendRow(const RecordingRow& row) { rows_.append(row); }
    void appendRow(RecordingRow&& row) { rows_.append(std::move(row)); }
    void setRow(int row, const RecordingRow& cells) { rows_[row] = cells; }
    void setCell(int row, RecordingColumn column, const QString& text) { rows_[row][column] = text; }
    // Rows behind it move up.
    void removeRow(int row) { rows_.removeAt(row); }

    bool operator==(const RecordingTable& other) const { return rows_ == other.rows_; }

private:
    QList<RecordingRow> rows_;
};
