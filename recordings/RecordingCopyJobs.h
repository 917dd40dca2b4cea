#pragma once
// What the copy commands copy: the time-stamped folder below the save folder, up to three file pairs
// per recording row (front, rear and the one-camera companion) and the card's settings file. Also
// the copy of one pair as the copy dialog's worker does it, which never replaces a different file.

#include "recordings/RecordingPaths.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>

enum class CopyCommand {
    Copy,               // the rows selected in the list
    SaveAllEventFiles,  // every event row of the list
};

struct CopyContext {
    CopyCommand command = CopyCommand::Copy;
    int modelCode = 0;
    // The card's display name; "I2" cards keep their type folders below the desktop folder.
    QString volumeName;
    // The local time the command started; its minute names the folder.
    QDateTime startTime;
    // The save folder of the model (ending in '/') and the desktop (without a trailing '/').
    QString saveFolder;
    QString desktopFolder;
    // The folder the recordings were read from and the card root (both ending in '/').
    QString sourceRoot;
    QString cardRoot;
};

struct CopyFolders {
    QString destination;         // below the save folder ("VIDEO/" appended for a copy on 304-306)
    QString desktopDestination;  // the same name below the desktop's "VU-VOVEREVO"
};

struct CopyPair {
    QString source;
    QString target;
    bool isEmpty() const { return source.isEmpty(); }
    bool operator==(const CopyPair&) const = default;
};

CopyFolders copyFolders(const CopyContext& context);

// Front, rear and companion pairs of a table row's files; a pair whose source does not exist is empty
// (both texts). Each file keeps its place below the source folder: below the save folder's
// destination, or on an "I2" card below the desktop's. The companion is the ".dat", else the event
// text.
std::array<CopyPair, 3> copyPairsOf(const RecordingPaths& paths, const CopyContext& context,
                                    const CopyFolders& folders);

// The settings file of the card; empty when the card has none.
CopyPair settingsFileCopy(const CopyContext& context, const CopyFolders& folders);

enum class PairCopyResult {
    Copied,
    AlreadyThere,  // an identical file already was the target
    KeptExisting,  // a different file is the target and stays
    Failed,
    Skipped,  // the pair is empty
};
// Removes what copies killed before their end left in the time-stamped folders of earlier copies,
// below the save folder and, when this copy's recordings go there, below the desktop's "VU-VOVEREVO"
// (each copy writes a new folder, so no later write there would): this program's temporary files that
// nobody holds any more, nothing else. Each such folder is looked through once a run.
void removeDeadCopyTemporaries(const CopyContext& context);

// Copies source to target (making the target's folders) unless something is already there.
PairCopyResult copyPairKeepingTarget(const CopyPair& pair);
inline bool copyReached(PairCopyResult r)
{
    return r == PairCopyResult::Copied || r == PairCopyResult::AlreadyThere || r == PairCopyResult::Skipped;
}
