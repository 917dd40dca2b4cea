#pragma once
// Builds BMP files field by field, so that a test can write any header value, including the ones no
// picture writer produces (other info-header sizes, a wrong bfSize or bfOffBits, top-down heights,
// a biClrUsed past the depth, pixel data cut short). Every field left alone gets the value of a
// well-formed file.

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kcvtest {

class BmpBuilder {
public:
    BmpBuilder(int width, int height, int bitCount);

    BmpBuilder& type(quint16 v);
    BmpBuilder& fileSize(quint32 v);  // bfSize; default: the length of the file built
    BmpBuilder& offBits(quint32 v);   // bfOffBits; default: right after the colour table
    BmpBuilder& infoSize(quint32 v);  // biSize; the header is padded or cut to this size
    BmpBuilder& planes(quint16 v);
    BmpBuilder& compression(quint32 v);
    BmpBuilder& sizeImage(quint32 v);
    BmpBuilder& clrUsed(quint32 v);
    // Colour entries written after the info header (4 bytes each); default: what the header implies.
    BmpBuilder& colorEntries(int count);
    // Entry i of the colour table as blue, green, red; unset entries are a grey ramp.
    BmpBuilder& color(int index, quint8 r, quint8 g, quint8 b);
    // The pixel bytes; default: stride x |height| bytes of a fixed pattern.
    BmpBuilder& pixels(const QByteArray& bytes);
    // Keeps only this many pixel bytes.
    BmpBuilder& truncatePixels(qint64 count);

    // Bytes of one padded row.
    qint64 stride() const;
    // The pixel bytes the file will carry.
    QByteArray pixelBytes() const;
    QByteArray build() const;
    // Writes the file; false when it cannot be written.
    bool write(const QString& path) const;

private:
    int width_;
    int height_;
    int bitCount_;
    quint16 type_ = 0x4D42;
    qint64 fileSize_ = -1;
    qint64 offBits_ = -1;
    quint32 infoSize_ = 40;
    quint16 planes_ = 1;
    quint32 compression_ = 0;
    quint32 sizeImage_ = 0;
    quint32 clrUsed_ = 0;
    int colorEntries_ = -1;
    QByteArray colors_;
    QByteArray pixels_;
    bool pixelsSet_ = false;
    qint64 truncate_ = -1;

    int impliedColors() const;
};

}  // namespace kcvtest
