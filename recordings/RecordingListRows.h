#pragma once
// The rows a recording list shows for the recording table under a filter: type code, presence marks of
// the two cameras and date and time. The main window's FillRecordingList only inserts them.

#include "recordings/ListFilter.h"
#include "recordings/RecordingFileAccess.h"
#include "recordings/RecordingTable.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTypeInfo>

// Which of the main window's two lists shows a source.
enum class RecordingListKind {
    None,        // no list is filled
    OneChannel,  // type code, date and time
    TwoChannel,  // type code, front mark, rear mark, date and time
};

// The list of the source for a model (and, without a model, the channel code of the source).
RecordingListKind recordingListOf(int modelCode, int channelCode);
// The list whose header names the filter: the list of the source, else the one-camera list.
RecordingListKind filterHeaderListOf(int modelCode, int channelCode);

struct RecordingListContext {
    int modelCode = 0;
    int channelCode = -1;
    bool recordStopFound = false;
    // The folder the table's file names lie in, ending in '/'.
    QString sourceRoot;

    static RecordingListContext fromProgramState();
    bool operator==(const RecordingListContext&) const = default;
};

struct RecordingListRow {
    int tableRow = -1;
    QString typeCode;  // with '_' appended for a marked row
    QString frontMark;
    QString rearMark;
    QString text;
    // The stamp ends in '_' (the list paints such rows in grey).
    bool tail = false;

    // The texts of the list's columns, from column 0.
    QStringList cells(RecordingListKind list) const;
    // The text of one column as cells gives it; empty past the last.
    QString cell(RecordingListKind list, int column) const;
    bool operator==(const RecordingListRow&) const = default;
};
// Moved as bytes when the rows' list grows, not copied string by string.
Q_DECLARE_TYPEINFO(RecordingListRow, Q_RELOCATABLE_TYPE);

struct RecordingListRows {
    RecordingListKind list = RecordingListKind::None;
    // In insertion order; on the one-camera list a row with both cameras (or only the rear one) comes
    // twice, the first playing the front file and the second the rear one.
    QList<RecordingListRow> rows;
};

RecordingListRows recordingListRows(const RecordingTable& table, ListFilter filter,
                                    const RecordingListContext& context, RecordingFileAccess& files);

// YYYYMMDD_HHMMSS as YYYY-MM-DD HH:MM:SS.
QString stampDisplayText(const QString& stamp);
