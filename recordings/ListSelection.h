#pragma once
// Which table row a selected item of the recording list stands for. The list keeps only texts, and
// several rows may show the same date and time; the rows the fill inserted are worked out again from
// the table and the filter the header names, and an item keeps its own row when that row still shows
// the item's moment.

#include "common/CardLayout.h"
#include "recordings/ListFilter.h"
#include "recordings/RecordingListRows.h"
#include "recordings/RecordingPaths.h"
#include "recordings/RecordingTable.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The filter the header names; Total for a header that names none.
ListFilter listFilterOfHeader(const QString& header);

// The table row of every list item, in the order the fill inserts them.
QList<int> listItemTableRows(const RecordingTable& table, ListFilter filter,
                             const RecordingListContext& context);

// The row of item whose key (a stamp) is key: the item's own row when its stamp is key, else the
// first row with that stamp; -1 when none has it.
int tableRowOfItem(const RecordingTable& table, const QList<int>& itemRows, int item, const QString& key);

// The files list item stands for, the same for playing, copying, deleting, capturing and exporting it:
// the files of its table row tableRow, except that the list of a one-camera model (pairs) shows a
// row of two files as two items, the first standing for the front file alone and the second for the
// rear file alone (played in the front pane). Two rows of one moment are two items of their own.
RecordingPaths itemRecordingPaths(const RecordingTable& table, const QList<int>& itemRows, int item,
                                  int tableRow, const QString& sourceRoot, CardLayout layout, bool pairs);
