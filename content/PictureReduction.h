#pragma once
// A picture made into the form the device's 480 x 272 front screen shows: stretched to 480 x 272,
// reduced to at most 252 octree colours plus four fixed palette entries, every pixel replaced by
// the index of its nearest colour among entries 0-251 (no dithering).

#include "platform/WinTypes.h"

#include <QtCore/QString>

class QImage;

inline constexpr int PreviewWidth = 480;
inline constexpr int PreviewHeight = 272;
inline constexpr int PreviewColors = 252;

// Entries 252 to 255 as red, green, blue.
inline constexpr BYTE FixedPaletteColors[4][3] = {{143, 143, 144}, {247, 255, 255}, {6, 6, 6}, {0, 16, 60}};

// TRUE when the file's content decodes as a BMP, JPEG or PNG picture, whatever its name says.
BOOL IsSupportedPicture(const QString& path);

// The picture at source (BMP, JPEG or PNG) stretched whole to 480 x 272 without smoothing, as a
// 24-bit QImage::Format_RGB888. Transparency is dropped: pixels keep the colours stored for them.
BOOL ScalePicture(const QString& source, QImage& result);

// Reduces a 480 x 272 picture (QImage::Format_RGB888): palette receives 256 entries of blue,
// green, red, reserved (the octree colours from entry 0, black up to 251, the fixed entries from
// 252); indices receives 480 x 272 bytes, the bottom row first.
BOOL QuantizePicture(BYTE* palette, const QImage& picture, BYTE* indices);

// Draws 8-bit indices (bottom row first) with their palette at (0, 0) of dc at their own size.
// Returns the rows drawn; 0, drawing nothing, without a palette, indices or picture.
int DrawIndexedImage(const BYTE* indices, const BYTE* palette, QImage* dc, int width, int height);
