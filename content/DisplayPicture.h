#pragma once
// The device's screen-saver picture, Setup/picture.bmp: 480 x 320 pixels, 24 bits, bottom row first.

#include "platform/WinTypes.h"

#include <QtCore/QString>

class QImage;

inline constexpr int DisplayPictureWidth = 480;
inline constexpr int DisplayPictureHeight = 320;

// Writes a 480 x 320 picture as a 24-bit BMP of 54 + 460800 bytes. The name is matched in any case
// on the card; an existing file is replaced only once the new one is complete. FALSE with reason
// for a picture of another size or a file that cannot be written (a card without its folder).
BOOL WritePictureBmp(const QString& path, const QImage& picture, QString* reason = nullptr);
