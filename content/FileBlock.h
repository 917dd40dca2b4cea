#pragma once
// A file read whole into memory, and the drawing of a one-file LED glyph as a grid of dots.

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <climits>
#include <memory>

class QImage;

struct FileBlock {
    int size = 0;
    std::unique_ptr<unsigned char[]> data;
};

// The whole file as a new block. nullptr when the file cannot be opened, is not a regular file, is
// empty, holds more than maxSize bytes or memory is short; reason then says which.
std::unique_ptr<FileBlock> ReadWholeFile(const QString& path, qint64 maxSize = INT_MAX,
                                         QString* reason = nullptr);

// Draws the glyph's columns as dotSize squares (bit j of a byte is row j, row 0 at the top): black
// for a set bit, white otherwise, with the left edge at x and the top at y = 0. Returns the width
// drawn (dotSize x columns); 0 without a picture, -1 without a glyph, -2 for a glyph of no bytes.
int DrawDotColumns(int dotSize, const FileBlock* glyph, QImage* dc, int x);
