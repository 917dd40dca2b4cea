#pragma once
// Deleting recordings from the card: the key that finds a list item's row, and the removal of each
// row's files with what became of them. A row leaves the table only when none of its files is left
// on the card, so a file that could not be removed keeps its row in the list.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The stamp a list text stands for: the date and time as a stamp; for an interval ("start~end") the
// start's stamp with the "p" of the ".KSV" recordings.
QString deleteMatchKey(const QString& listText);

struct DeleteTarget {
    int tableRow = -1;
    QStringList files;  // existing or not; never empty texts
    bool operator==(const DeleteTarget&) const = default;
};

struct DeleteOutcome {
    QList<int> removedRows;  // rows none of whose files is left, in the order given
    QList<int> keptRows;     // rows with a file that could not be removed
    QStringList failedFiles;
    bool allRemoved() const { return keptRows.isEmpty(); }
};

// Removes every file of every target (in any case of its name); a file already gone counts as
// removed.
DeleteOutcome deleteRecordingFiles(const QList<DeleteTarget>& targets);
