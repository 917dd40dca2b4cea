#pragma once

#include <QtCore/QSaveFile>

// Replaces the target with what was written, or leaves it as it was. Qt 6.4's QSaveFile::commit()
// renames the new file even when its last buffered bytes could not be written (a full card, a
// file-size limit); flushing first makes that failure visible before anything is replaced.
inline bool commitWhole(QSaveFile& file)
{
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
