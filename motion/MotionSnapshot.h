#pragma once
// The snapshot file the cell editor takes its still frame from: an 8- or 24-bit BMP that the main
// window writes just before the load and that the load deletes.

#include "motion/BmpFormat.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct MotionSnapshot {
    BITMAPFILEHEADER file;
    // The 40-byte header and, for 8 bits, the file's 256 colour entries.
    BITMAPINFO info{};
    QByteArray pixels;
};

// Reads the file and deletes it. FALSE, with the file left in place, when it cannot be opened, is
// shorter than its headers (and colour table), does not begin with "BM", has a depth other than 8 or
// 24 bits, a width or height of zero or past the size limit, or fewer pixel bytes than its rows need.
BOOL ReadMotionSnapshot(const QString& path, MotionSnapshot& snapshot);

// The snapshot's picture on a black W x H canvas, its first pixel at the top-left corner; a null
// image when W or H is not positive or past the size limit.
QImage MotionSnapshotImage(const MotionSnapshot& snapshot, int width, int height);
