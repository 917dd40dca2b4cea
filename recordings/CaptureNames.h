#pragma once
// Where a snapshot of the playing recording goes and what it is called: a "Capture" folder chosen by
// the model and the card, and the recording's name with the play time in seconds.

#include <QtCore/QString>

struct CaptureContext {
    int modelCode = 0;
    // The card's display name; an "I2" card keeps its pictures below the desktop.
    QString volumeName;
    // The save folders (ending in '/') and the desktop (without a trailing '/').
    QString savePathVGA;
    QString savePathHD;
    QString desktopFolder;
};

// The "Capture/" folder, ending in '/'.
QString captureFolder(const CaptureContext& context);

// The recording's file name without its extension, "_", the seconds with one decimal (a point in
// every locale) and ".png": rec0_20130405_101112.avi at 65 432 ms gives
// rec0_20130405_101112_65.4.png. A name that would pass 255 bytes loses the end of its stem.
QString captureFileName(const QString& recordingName, qint64 playMs);
