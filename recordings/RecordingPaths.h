#pragma once
// Where the files of a recording-table row lie: playback, snapshot, delete and copy all build the same
// paths, so one rule serves them. A flat card keeps every file in the source folder; a card with type
// folders keeps them under "<type>/F/" and "<type>/R/" below the card root.

#include "common/CardLayout.h"
#include "recordings/RecordingTable.h"

#include <QtCore/QString>

struct RecordingPaths {
    // The folder the paths are built in, ending in '/'.
    QString root;
    // Full paths; empty where the row names no file ("-") or the layout has no folder for its type.
    QString front;
    QString rear;
    // One-camera rows of a flat card only: the ".dat" beside the recording and the event text that
    // copying takes in its place when the ".dat" is missing. Built whether or not they exist.
    QString companion;
    QString eventText;

    // A path below root without root in front (what a copy puts below its destination); empty for an
    // empty path.
    QString relative(const QString& path) const;
};

// The files of table row `row` in a source at sourceRoot laid out as layout. A row outside the table
// gives empty paths.
RecordingPaths recordingPaths(const RecordingTable& table, int row, const QString& sourceRoot,
                              CardLayout layout);
// The same for a row's cells, however the caller keeps them.
RecordingPaths recordingPaths(const RecordingRow& row, const QString& sourceRoot, CardLayout layout);

// The two list items of a one-camera model that stand for one table row of two files: the first is the
// front file alone, the second the rear file in the front pane. sameBefore / sameAfter tell whether the
// list item before / after this one stands for the same table row.
void applyOneCameraPair(RecordingPaths& paths, bool sameBefore, bool sameAfter);
