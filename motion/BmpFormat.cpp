/*
 * Turns BMP bytes into header structs, and a DIB into a 32-bit QImage. The parsers copy each field
 * from little-endian bytes at its fixed offset. BmpStride gives the padded row length, which both
 * sizes the pixel buffer and addresses its rows. DibToImage checks depth, compression and size,
 * then decodes row by row through the colour table, the bit masks or the raw blue-green-red bytes.
 */
#include "motion/BmpFormat.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <bit>

namespace {

template <typename T>
T le(const BYTE* p)
{
    return qFromLittleEndian<T>(p);
}

// One colour channel of a masked pixel, scaled to 8 bits.
int maskedChannel(DWORD pixel, DWORD mask)
{
    if (mask == 0)
        return 0;
    // The channel's width is the run of ones at the mask's low end, capped at 31 so the shift
    // below stays defined. Example: mask 0x03E0 gives shift 5, 5 bits and max 31, so a field of 16
    // becomes 16 * 255 / 31 = 131.
    const int shift = std::countr_zero(mask);
    const DWORD field = mask >> shift;
    const int bits = std::min(std::countr_one(field), 31);
    const DWORD max = (DWORD(1) << bits) - 1;
    return int(((pixel & mask) >> shift & max) * 255 / max);
}

}  // namespace

BITMAPFILEHEADER ParseBmpFileHeader(const BYTE bytes[kBmpFileHeaderSize])
{
    BITMAPFILEHEADER h;
    h.bfType = le<WORD>(bytes);
    h.bfSize = le<DWORD>(bytes + 2);
    h.bfReserved1 = le<WORD>(bytes + 6);
    h.bfReserved2 = le<WORD>(bytes + 8);
    h.bfOffBits = le<DWORD>(bytes + 10);
    return h;
}

BITMAPINFOHEADER ParseBmpInfoHeader(const BYTE bytes[kBmpInfoHeaderSize])
{
    BITMAPINFOHEADER h;
    h.biSize = le<DWORD>(bytes);
    h.biWidth = le<LONG>(bytes + 4);
    h.biHeight = le<LONG>(bytes + 8);
    h.biPlanes = le<WORD>(bytes + 12);
    h.biBitCount = le<WORD>(bytes + 14);
    h.biCompression = le<DWORD>(bytes + 16);
    h.biSizeImage = le<DWORD>(bytes + 20);
    h.biXPelsPerMeter = le<LONG>(bytes + 24);
    h.biYPelsPerMeter = le<LONG>(bytes + 28);
    h.biClrUsed = le<DWORD>(bytes + 32);
    h.biClrImportant = le<DWORD>(bytes + 36);
    return h;
}

void ParseBmpColors(const BYTE* bytes, int count, RGBQUAD* colors)
{
    for (int i = 0; i < count; ++i)
        colors[i] = RGBQUAD{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
}

qint64 BmpStride(WORD bitCount, LONG width)
{
    // Bits per row are rounded up to a multiple of 32, then counted in bytes: 24 bits at width 3
    // is 72 bits, padded to 96, so 12 bytes.
    return ((qint64(bitCount) * width + 31) & ~qint64(31)) / 8;
}

QImage DibToImage(const BITMAPINFO& info, const BYTE* bits, qint64 byteCount)
{
    const BITMAPINFOHEADER& h = info.bmiHeader;
    const WORD depth = h.biBitCount;
    const bool masked = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(masked && (depth == 16 || depth == 32)))
        return QImage();
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return QImage();
    const LONG width = h.biWidth;
    const LONG height = h.biHeight < 0 ? -qint64(h.biHeight) : h.biHeight;
    if (width <= 0 || height <= 0 || width > kBmpMaxDimension || height > kBmpMaxDimension)
        return QImage();

    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (depth == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (masked) {
        for (int c = 0; c < 3; ++c) {
            const RGBQUAD& q = info.bmiColors[c];
            const BYTE bytes[4] = {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved};
            // BI_BITFIELDS keeps the red, green and blue masks in the first three colour entries,
            // and each entry's four bytes in order rebuild one little-endian DWORD.
            masks[c] = le<DWORD>(bytes);
        }
    }

    QImage image(width, int(height), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::black);
    const qint64 stride = BmpStride(depth, width);
    const auto color = [&](int index) {
        const RGBQUAD& q = info.bmiColors[index];
        return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    const int entries = depth <= 8 ? 1 << depth : 0;
    // Paletted depths index 2^depth entries, or fewer when biClrUsed is set: at 4 bits with
    // biClrUsed 5, indices 5-15 draw black.
    const DWORD table = qMin<DWORD>(h.biClrUsed == 0 ? DWORD(entries) : h.biClrUsed, DWORD(entries));
    // Only rows whose whole stride lies within byteCount are decoded: stride 12 and 30 bytes
    // decode rows 0 and 1.
    for (qint64 row = 0; row < height && (row + 1) * stride <= byteCount; ++row) {
        const BYTE* src = bits + row * stride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(int(h.biHeight < 0 ? row : height - 1 - row)));
        for (LONG x = 0; x < width; ++x) {
            switch (depth) {
                case 1:
                case 4:
                case 8: {
                    const int perByte = 8 / depth;
                    // Pixels fill a byte from its high bits: at 4 bits, x = 0 is the high nibble
                    // (shift 4) and x = 1 the low one (shift 0).
                    const int shift = 8 - depth * (x % perByte + 1);
                    const int index = (src[x / perByte] >> shift) & ((1 << depth) - 1);
                    dst[x] = DWORD(index) < table ? color(index) : qRgb(0, 0, 0);
                    break;
                }
                case 16:
                case 32: {
                    const DWORD p = depth == 16 ? le<WORD>(src + 2 * x) : le<DWORD>(src + 4 * x);
                    dst[x] = qRgb(maskedChannel(p, masks[0]), maskedChannel(p, masks[1]),
                                  maskedChannel(p, masks[2]));
                    break;
                }
                default:
                    dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                    break;
            }
        }
    }
    return image;
}
