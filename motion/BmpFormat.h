#pragma once
// The Windows BMP headers as the snapshot files and the still frames carry them, read field by field
// from little-endian bytes (the file header's fields are not aligned, so it is never copied whole),
// and a device-independent picture turned into a QImage for drawing.

#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>

inline constexpr WORD kBmpSignature = 0x4D42;  // "BM"
inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
// Larger pictures are refused before anything is allocated for them.
inline constexpr LONG kBmpMaxDimension = 16384;

struct BITMAPFILEHEADER {
    WORD bfType = 0;
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

// A header with room for the largest colour table.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

BITMAPFILEHEADER ParseBmpFileHeader(const BYTE bytes[kBmpFileHeaderSize]);
BITMAPINFOHEADER ParseBmpInfoHeader(const BYTE bytes[kBmpInfoHeaderSize]);
// Colour entries from 4 bytes each (blue, green, red, reserved).
void ParseBmpColors(const BYTE* bytes, int count, RGBQUAD* colors);

// Bytes of one row of pixels, padded to 4 bytes, in 64 bits so that no header can overflow it.
qint64 BmpStride(WORD bitCount, LONG width);

// The picture of a device-independent bitmap: 1, 4 and 8 bits through the colour table (missing
// entries black), 16 and 32 bits as 5-5-5 and 8-8-8 or through the three masks of BI_BITFIELDS kept
// in the colour table, 24 bits as blue, green, red. Rows are bottom-up for a positive height and
// top-down for a negative one; rows the pixel bytes do not reach stay black. A null image for a depth
// or compression that has no such reading, or a size of zero.
QImage DibToImage(const BITMAPINFO& info, const BYTE* bits, qint64 byteCount);
