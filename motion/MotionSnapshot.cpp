/*
 * Loads an 8- or 24-bit BMP snapshot in order: file header, info header, a 256-entry colour table
 * for 8 bits, then the pixel bytes, deleting the file only after all of them are read.
 * MotionSnapshotImage then draws the parsed picture onto a black canvas of a caller-given size.
 */
#include "motion/MotionSnapshot.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>

BOOL ReadMotionSnapshot(const QString& path, MotionSnapshot& snapshot)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    BYTE fileBytes[kBmpFileHeaderSize];
    BYTE infoBytes[kBmpInfoHeaderSize];
    if (file.read(reinterpret_cast<char*>(fileBytes), sizeof fileBytes) != qint64(sizeof fileBytes))
        return FALSE;
    // Built in a local and moved out only on success, so the caller's snapshot is untouched by any
    // failure.
    MotionSnapshot s;
    s.file = ParseBmpFileHeader(fileBytes);
    if (s.file.bfType != kBmpSignature)
        return FALSE;
    if (file.read(reinterpret_cast<char*>(infoBytes), sizeof infoBytes) != qint64(sizeof infoBytes))
        return FALSE;
    s.info.bmiHeader = ParseBmpInfoHeader(infoBytes);
    const BITMAPINFOHEADER& h = s.info.bmiHeader;
    qint64 pixelBytes = 0;
    if (h.biBitCount == 8) {
        BYTE colorBytes[4 * 256];
        if (file.read(reinterpret_cast<char*>(colorBytes), sizeof colorBytes) != qint64(sizeof colorBytes))
            return FALSE;
        ParseBmpColors(colorBytes, 256, s.info.bmiColors);
        // The pixel bytes are taken as everything after the headers and a full 1024-byte table;
        // bfOffBits is not consulted.
        pixelBytes = file.size() - (kBmpFileHeaderSize + kBmpInfoHeaderSize + sizeof colorBytes);
    } else if (h.biBitCount == 24) {
        pixelBytes = file.size() - (kBmpFileHeaderSize + kBmpInfoHeaderSize);
    } else {
        return FALSE;
    }
    // Every row the header promises must be there: the picture is drawn from all of them.
    const qint64 rows = h.biHeight < 0 ? -qint64(h.biHeight) : qint64(h.biHeight);
    if (h.biWidth <= 0 || rows == 0 || h.biWidth > kBmpMaxDimension || rows > kBmpMaxDimension ||
        pixelBytes < BmpStride(h.biBitCount, h.biWidth) * rows)
        return FALSE;
    // Reads all remaining bytes, which may be more than the rows need.
    s.pixels = file.read(pixelBytes);
    if (s.pixels.size() != pixelBytes)
        return FALSE;
    file.close();
    // Removed only after a complete read.
    file.remove();
    snapshot = std::move(s);
    return TRUE;
}

QImage MotionSnapshotImage(const MotionSnapshot& snapshot, int width, int height)
{
    if (width <= 0 || height <= 0 || width > kBmpMaxDimension || height > kBmpMaxDimension)
        return QImage();
    QImage canvas(width, height, QImage::Format_RGB32);
    // A canvas that could not be allocated is returned null.
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::black);
    // Drawn unscaled at the origin: a larger picture is cropped and a smaller one leaves black
    // margins. A picture that fails to convert leaves the canvas plain black.
    const QImage picture = DibToImage(
        snapshot.info, reinterpret_cast<const BYTE*>(snapshot.pixels.constData()), snapshot.pixels.size());
    if (!picture.isNull()) {
        QPainter p(&canvas);
        p.drawImage(0, 0, picture);
    }
    return canvas;
}
