/*
 * Turns a picture file into the front screen's indexed form and back into pixels. decodeSupported
 * gates both IsSupportedPicture and ScalePicture. ScalePicture produces the 480 x 272 RGB888 image
 * that QuantizePicture requires. QuantizePicture builds the palette with CQuantizer and maps each
 * pixel with nearestEntry. DrawIndexedImage paints the indices and palette into a QImage.
 */
#include "content/PictureReduction.h"

#include "content/Quantizer.h"

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <cstring>

namespace {

// The format is taken from the content: Qt would also decode GIF and, with a plugin, TIFF.
bool decodeSupported(const QString& path, QImage& image)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The pixels are taken as stored, without applying any EXIF orientation.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (format != "bmp" && format != "jpeg" && format != "png")
        return false;
    image = reader.read();
    return !image.isNull();
}

BYTE nearestEntry(const BYTE* palette, int red, int green, int blue)
{
    int best = 0;
    int bestDistance = INT_MAX;
    // Only entries 0-251 are searched, so the four fixed entries never receive a pixel. On equal
    // distances the lower entry wins, since only a strictly smaller distance replaces it.
    for (int e = 0; e < PreviewColors; ++e) {
        const BYTE* entry = palette + 4 * e;
        const int db = blue - entry[0];
        const int dg = green - entry[1];
        const int dr = red - entry[2];
        const int distance = db * db + dg * dg + dr * dr;
        if (distance < bestDistance) {
            best = e;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return BYTE(best);
}

}  // namespace

BOOL IsSupportedPicture(const QString& path)
{
    QImage image;
    return decodeSupported(path, image) ? TRUE : FALSE;
}

BOOL ScalePicture(const QString& source, QImage& result)
{
    QImage decoded;
    if (!decodeSupported(source, decoded))
        return FALSE;
    // Non-premultiplied ARGB keeps the colour stored for every pixel, transparent or not.
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    QImage scaled(PreviewWidth, PreviewHeight, QImage::Format_RGB888);
    if (image.isNull() || scaled.isNull())
        return FALSE;
    const qint64 w = image.width();
    const qint64 h = image.height();
    // Each target pixel takes the source pixel under its centre: no blending, so no new colours.
    for (int y = 0; y < PreviewHeight; ++y) {
        // The source row for target row y is the one under its centre: a 544-row picture gives row
        // 1 for y 0. Columns work alike, with x 479 of a 960-wide picture giving column 959.
        const auto* from =
            reinterpret_cast<const QRgb*>(image.constScanLine(int((2 * y + 1) * h / (2 * PreviewHeight))));
        uchar* to = scaled.scanLine(y);
        for (int x = 0; x < PreviewWidth; ++x) {
            const QRgb pixel = from[(2 * x + 1) * w / (2 * PreviewWidth)];
            // RGB888 stores red, green and blue in that byte order.
            to[3 * x] = uchar(qRed(pixel));
            to[3 * x + 1] = uchar(qGreen(pixel));
            to[3 * x + 2] = uchar(qBlue(pixel));
        }
    }
    result = scaled;
    return TRUE;
}

BOOL QuantizePicture(BYTE* palette, const QImage& picture, BYTE* indices)
{
    if (!palette || !indices || picture.format() != QImage::Format_RGB888 ||
        picture.width() != PreviewWidth || picture.height() != PreviewHeight)
        return FALSE;
    // The 256 entries of 4 bytes start zeroed, so any entry the octree leaves empty is black.
    std::memset(palette, 0, 1024);
    {
        // The quantizer's block ends after FillPalette, which frees its tree before the pixel
        // pass.
        CQuantizer quantizer(PreviewColors, 8);
        if (!quantizer.CollectColors(picture))
            return FALSE;
        quantizer.FillPalette(palette, PreviewColors);
    }
    for (int e = 0; e < 4; ++e) {
        BYTE* entry = palette + 4 * (PreviewColors + e);
        // FixedPaletteColors are listed red, green, blue, while palette entries store blue first.
        entry[0] = FixedPaletteColors[e][2];
        entry[1] = FixedPaletteColors[e][1];
        entry[2] = FixedPaletteColors[e][0];
        entry[3] = 0;
    }

    // The search is the same for every pixel of one colour; a photo repeats its colours a lot.
    QHash<uint, BYTE> known;
    BYTE* out = indices;
    // Rows are written from y 271 up to 0, so the bottom row's indices come first.
    for (int y = PreviewHeight - 1; y >= 0; --y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < PreviewWidth; ++x) {
            const uint key = (uint(row[3 * x]) << 16) | (uint(row[3 * x + 1]) << 8) | row[3 * x + 2];
            auto it = known.constFind(key);
            if (it == known.constEnd())
                it = known.insert(key, nearestEntry(palette, row[3 * x], row[3 * x + 1], row[3 * x + 2]));
            *out++ = it.value();
        }
    }
    return TRUE;
}

int DrawIndexedImage(const BYTE* indices, const BYTE* palette, QImage* dc, int width, int height)
{
    if (!indices || !palette || !dc || dc->isNull() || width <= 0 || height <= 0)
        return 0;
    QRgb colors[256];
    // Entries are stored blue, green, red, so the table swaps them into QRgb order.
    for (int e = 0; e < 256; ++e)
        colors[e] = qRgb(palette[4 * e + 2], palette[4 * e + 1], palette[4 * e]);
    const QImage::Format format = dc->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        *dc = dc->convertToFormat(QImage::Format_RGB32);
    const int rows = std::min(height, dc->height());
    const int columns = std::min(width, dc->width());
    for (int y = 0; y < rows; ++y) {
        // Picture row y reads index row height - 1 - y, which undoes the bottom-first order: for
        // height 272, y 0 reads the last stored row.
        const BYTE* from = indices + qsizetype(height - 1 - y) * width;
        auto* to = reinterpret_cast<QRgb*>(dc->scanLine(y));
        for (int x = 0; x < columns; ++x)
            to[x] = colors[from[x]];
    }
    return height;
}
