/*
 * Builds a bottom-up 24-bit BMP in memory from a picture of exactly the display size and hands the
 * bytes to the replacing file writer. The size is checked first. The picture is then converted to
 * RGB888 and the 54-byte header is filled in little-endian. The rows are copied last to first with
 * red and blue swapped, and the target path is resolved just before the write.
 */
#include "content/DisplayPicture.h"

#include "content/ReplaceFile.h"
#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"

#include <QtCore/QtEndian>
#include <QtGui/QImage>

namespace {

// 14-byte file header plus 40-byte info header; the pixel data starts right after it.
constexpr int kHeaderSize = 54;
// 480 × 3 = 1440 bytes per row, a multiple of 4, so BMP rows need no padding.
constexpr int kRowBytes = DisplayPictureWidth * 3;
// 1440 × 320 = 460800 bytes of pixel data.
constexpr int kImageBytes = kRowBytes * DisplayPictureHeight;

void put16(QByteArray& bytes, int offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}
void put32(QByteArray& bytes, int offset, quint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

}  // namespace

BOOL WritePictureBmp(const QString& path, const QImage& picture, QString* reason)
{
    if (picture.width() != DisplayPictureWidth || picture.height() != DisplayPictureHeight) {
        if (reason)
            *reason = QStringLiteral("the picture is %1 x %2, %3 x %4 expected")
                          .arg(picture.width())
                          .arg(picture.height())
                          .arg(DisplayPictureWidth)
                          .arg(DisplayPictureHeight);
        return FALSE;
    }
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes(kHeaderSize + kImageBytes, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, kHeaderSize + kImageBytes);
    put32(bytes, 10, kHeaderSize);
    put32(bytes, 14, 40);
    put32(bytes, 18, DisplayPictureWidth);
    put32(bytes, 22, DisplayPictureHeight);
    put16(bytes, 26, 1);
    put16(bytes, 28, 24);
    put32(bytes, 34, kImageBytes);
    for (int y = 0; y < DisplayPictureHeight; ++y) {
        // BMP rows run bottom to top, so output row 0 takes the picture's last scan line.
        const uchar* from = rgb.constScanLine(DisplayPictureHeight - 1 - y);
        auto* to = reinterpret_cast<uchar*>(bytes.data()) + kHeaderSize + y * kRowBytes;
        for (int x = 0; x < DisplayPictureWidth; ++x) {
            // RGB888 stores red, green, blue, but BMP wants blue, green, red, so bytes 0 and 2
            // trade places.
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    // When resolveExistingPath gives an empty string, the path is resolved on the card instead.
    const QString existing = resolveExistingPath(path);
    // The card's "Setup" folder stays on the card: one that is a link leading away is refused.
    const QString target = existing.isEmpty() ? resolveCardPath(path) : existing;
    return WriteFileReplacing(target, bytes, reason, cardOfSetupFile(target));
}
