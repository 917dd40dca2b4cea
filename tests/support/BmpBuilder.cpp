/*
 * Assembles a BMP in memory from header fields that can be set one by one. The setters only store
 * values. build() writes the 14-byte file header, the info header padded or cut to biSize, a
 * colour table and the pixel bytes, deriving each field left unset through stride, impliedColors
 * and pixelBytes. It reads the stored state without changing it, so it may be called any number of
 * times; write saves its result to a file.
 */
#include "support/BmpBuilder.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

namespace kcvtest {

namespace {

// Appends v in little-endian using exactly sizeof(T) bytes, so put<quint16> writes 2.
template <typename T>
void put(QByteArray& out, T v)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(v, bytes);
    out.append(bytes, sizeof(T));
}

}  // namespace

BmpBuilder::BmpBuilder(int width, int height, int bitCount)
    : width_(width), height_(height), bitCount_(bitCount)
{
    // The default table holds 256 entries in blue, green, red, reserved order, each a grey whose
    // three channels equal its index.
    colors_.resize(4 * 256);
    for (int i = 0; i < 256; ++i) {
        colors_[4 * i] = colors_[4 * i + 1] = colors_[4 * i + 2] = char(i);
        colors_[4 * i + 3] = 0;
    }
}

BmpBuilder& BmpBuilder::type(quint16 v)
{
    type_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::fileSize(quint32 v)
{
    fileSize_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::offBits(quint32 v)
{
    offBits_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::infoSize(quint32 v)
{
    infoSize_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::planes(quint16 v)
{
    planes_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::compression(quint32 v)
{
    compression_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::sizeImage(quint32 v)
{
    sizeImage_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::clrUsed(quint32 v)
{
    clrUsed_ = v;
    return *this;
}
BmpBuilder& BmpBuilder::colorEntries(int count)
{
    colorEntries_ = count;
    return *this;
}
BmpBuilder& BmpBuilder::color(int index, quint8 r, quint8 g, quint8 b)
{
    // Precondition: index must be within 0..255, the size of the stored table.
    colors_[4 * index] = char(b);
    colors_[4 * index + 1] = char(g);
    colors_[4 * index + 2] = char(r);
    return *this;
}
BmpBuilder& BmpBuilder::pixels(const QByteArray& bytes)
{
    pixels_ = bytes;
    pixelsSet_ = true;
    return *this;
}
BmpBuilder& BmpBuilder::truncatePixels(qint64 count)
{
    truncate_ = count;
    return *this;
}

qint64 BmpBuilder::stride() const
{
    // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, rounded up to 96,
    // giving 12 bytes.
    return ((qint64(bitCount_) * width_ + 31) & ~qint64(31)) / 8;
}

int BmpBuilder::impliedColors() const
{
    if (colorEntries_ >= 0)
        return colorEntries_;
    // The depth implies a palette for 1, 4 and 8 bits, three masks for compression 3 at 16 or 32
    // bits, and nothing otherwise. A nonzero biClrUsed lowers the count only when it is not
    // larger; a larger biClrUsed leaves the implied count.
    const int n = bitCount_ == 1                                              ? 2
                  : bitCount_ == 4                                            ? 16
                  : bitCount_ == 8                                            ? 256
                  : (bitCount_ == 16 || bitCount_ == 32) && compression_ == 3 ? 3
                                                                              : 0;
    return clrUsed_ != 0 && clrUsed_ <= quint32(n) ? int(clrUsed_) : n;
}

QByteArray BmpBuilder::pixelBytes() const
{
    QByteArray bytes = pixels_;
    if (!pixelsSet_) {
        // The default pattern uses |height| rows, so a negative, top-down height gets the same
        // amount of data.
        bytes.resize(qMax<qint64>(0, stride() * qAbs(qint64(height_))));
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 37 + 11) & 0xFF);
    }
    if (truncate_ >= 0)
        bytes.truncate(truncate_);
    return bytes;
}

QByteArray BmpBuilder::build() const
{
    QByteArray info;
    put<quint32>(info, infoSize_);
    put<qint32>(info, width_);
    put<qint32>(info, height_);
    put<quint16>(info, planes_);
    put<quint16>(info, quint16(bitCount_));
    put<quint32>(info, compression_);
    put<quint32>(info, sizeImage_);
    put<qint32>(info, 2835);
    put<qint32>(info, 2835);
    put<quint32>(info, clrUsed_);
    put<quint32>(info, 0);
    // resize pads with zeros when biSize is above 40 and cuts the 40 written bytes when it is
    // below.
    info.resize(infoSize_, '\0');

    QByteArray colors;
    for (int i = 0; i < impliedColors(); ++i)
        colors += colors_.mid(4 * (i % 256), 4);
    const QByteArray pixels = pixelBytes();
    const qint64 off = offBits_ >= 0 ? offBits_ : 14 + info.size() + colors.size();

    QByteArray out;
    put<quint16>(out, type_);
    // The default bfSize runs from the larger of the header end and bfOffBits, plus the pixel
    // bytes.
    const qint64 total = qMax<qint64>(14 + info.size() + colors.size(), off) + pixels.size();
    put<quint32>(out, quint32(fileSize_ >= 0 ? fileSize_ : total));
    put<quint16>(out, 0);
    put<quint16>(out, 0);
    put<quint32>(out, quint32(off));
    out += info;
    out += colors;
    // Pixels go at bfOffBits when it lies a little past the headers, else straight after them (a test's
    // absurd offset must not make the file absurdly large).
    if (out.size() < off && off - out.size() <= (1 << 20))
        out.append(QByteArray(off - out.size(), '\0'));
    out += pixels;
    return out;
}

bool BmpBuilder::write(const QString& path) const
{
    QFile f(path);
    const QByteArray bytes = build();
    // False when the file cannot be opened or fewer bytes than built were written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace kcvtest
