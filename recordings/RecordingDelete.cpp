/*
 * Turns a list text into the stamp key that finds its table row, and removes the files of each
 * delete target, sorting its row into removed or kept by whether any of its files is still there
 * afterwards.
 */
#include "recordings/RecordingDelete.h"

#include "common/FileFunctions.h"
#include "common/RecordingNames.h"

QString deleteMatchKey(const QString& listText)
{
    QString key = listText;
    NormalizeStampText(key);
    const qsizetype tilde = key.indexOf(QLatin1Char('~'));
    if (tilde >= 0)
        key = key.left(tilde) + QLatin1Char('p');
    return key;
}

DeleteOutcome deleteRecordingFiles(const QList<DeleteTarget>& targets)
{
    DeleteOutcome outcome;
    for (const DeleteTarget& target : targets) {
        bool left = false;
        for (const QString& file : target.files) {
            // A file that is already gone, or that is removed now, needs nothing more; only a
            // failed removal is looked at again.
            if (!FileExists(file) || DeleteFileOf(file))
                continue;
            // A failed removal may still have raced with someone else's.
            if (FileExists(file)) {
                left = true;
                outcome.failedFiles.append(file);
            }
        }
        (left ? outcome.keptRows : outcome.removedRows).append(target.tableRow);
    }
    return outcome;
}
