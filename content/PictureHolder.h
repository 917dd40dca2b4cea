#pragma once
// A picture decoded from bytes in memory (a compiled-in resource), held until it is replaced or
// released, and drawn stretched into a rectangle.

#include "platform/WinTypes.h"

#include <QtGui/QImage>

class QPainter;

struct PictureHolder {
    QImage picture;
    void ReleasePicture() { picture = QImage(); }
};

// Releases what holder held, then decodes size bytes of data (the format read from the bytes).
// TRUE when a picture with pixels was decoded.
BOOL LoadPictureFromMemory(int size, PictureHolder& holder, const BYTE* data);

// Draws the held picture upright, stretched to (x, y, cx, cy), without smoothing. FALSE when
// nothing is held.
BOOL RenderPicture(const PictureHolder& holder, QPainter* dc, int x, int y, int cx, int cy);
