/*
 * Builds the full paths of a recording row's files below the source root. A type-folder card puts
 * them under the row type's folder and its F/ or R/ subfolder. A flat card puts them directly
 * below the root, adding the companion and event text for single-camera rows.
 */
#include "recordings/RecordingPaths.h"

#include "platform/CardPaths.h"

namespace {

// The folder of a type-folder card for a row's type; empty for a type such a card does not have.
QString typeFolder(int type)
{
    switch (type) {
        case REC_TYPE_DRIVE_FRONT:
        case REC_TYPE_DRIVE_REAR:
            return QStringLiteral("Drive/");
        case REC_TYPE_PARKING_FRONT:
        case REC_TYPE_PARKING_REAR:
            return QStringLiteral("Parking/");
        case REC_TYPE_EVENT_FRONT:
        case REC_TYPE_EVENT_REAR:
            return QStringLiteral("DriveEvent/");
        case REC_TYPE_MANUAL_FRONT:
        case REC_TYPE_MANUAL_REAR:
            return QStringLiteral("Manual/");
        default:
            return {};
    }
}

// A cell of "-" marks a camera with no file, as the scan writes for the rear of a one-camera row.
bool namesFile(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String("-");
}

}  // namespace

QString RecordingPaths::relative(const QString& path) const
{
    if (path.isEmpty())
        return {};
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

RecordingPaths recordingPaths(const RecordingTable& table, int row, const QString& sourceRoot,
                              CardLayout layout)
{
    if (row < 0 || row >= table.rowCount()) {
        RecordingPaths paths;
        // The root is built even for a row outside the table, so relative() still strips it.
        paths.root = sourceRoot.isEmpty() ? QString() : joinCardPath(sourceRoot, QString());
        return paths;
    }
    return recordingPaths(table.row(row), sourceRoot, layout);
}

RecordingPaths recordingPaths(const RecordingRow& row, const QString& sourceRoot, CardLayout layout)
{
    RecordingPaths paths;
    paths.root = sourceRoot.isEmpty() ? QString() : joinCardPath(sourceRoot, QString());
    const QString& frontName = row[RCOL_FRONT_FILE];
    const QString& rearName = row[RCOL_REAR_FILE];
    if (layout == CARD_LAYOUT_TYPE_FOLDERS) {
        const QString folder = typeFolder(row[RCOL_TYPE].toInt());
        // A type without a folder leaves front and rear empty, with only the root set.
        if (folder.isEmpty())
            return paths;
        if (namesFile(frontName))
            paths.front = paths.root + folder + QLatin1String("F/") + frontName;
        if (namesFile(rearName))
            paths.rear = paths.root + folder + QLatin1String("R/") + rearName;
        return paths;
    }

    if (namesFile(frontName))
        paths.front = paths.root + frontName;
    if (namesFile(rearName))
        paths.rear = paths.root + rearName;
    // Only a single-camera row whose front name is longer than a four-character extension gets
    // companions. The base is the name minus its last four characters; ".dat" is added to it, and
    // the same base with "drf0_" turned into "evt_" becomes a ".txt" below "Event/".
    if (row[RCOL_CHANNELS].toInt() == RCH_SINGLE && namesFile(frontName) && frontName.size() > 4) {
        const QString base = frontName.chopped(4);
        paths.companion = paths.root + base + QLatin1String(".dat");
        QString eventBase = base;
        eventBase.replace(QLatin1String("drf0_"), QLatin1String("evt_"));
        paths.eventText = paths.root + QLatin1String("Event/") + eventBase + QLatin1String(".txt");
    }
    return paths;
}

void applyOneCameraPair(RecordingPaths& paths, bool sameBefore, bool sameAfter)
{
    // The second item moves the rear file into front so it plays in the front pane; the first item
    // only drops the rear.
    if (sameBefore) {
        paths.front = paths.rear;
        paths.rear.clear();
    } else if (sameAfter) {
        paths.rear.clear();
    }
}
