/*
 * Holds one bitmap section and turns it into something drawable. LoadBmp checks a BMP file and
 * reads its header, colour table and pixels, then hands them to CreateSection. CreateSection
 * releases the old section, allocates a zero-filled one sized from the header and copies the bytes
 * in. AcquireMemDC decodes the section into a QImage kept in m_dcMem until ReleaseMemDC, and
 * DrawStretched runs acquire, draw and release in one call. ReleaseSection returns every member to
 * empty and also runs from the destructor.
 */
#include "motion/DIBSectionLite.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>

#include <cstring>
#include <new>

CDIBSectionLite::CDIBSectionLite() = default;

CDIBSectionLite::~CDIBSectionLite()
{
    ReleaseSection();
}

int CDIBSectionLite::ColorTableEntries(WORD bitCount, DWORD clrUsed, DWORD compression)
{
    int n = 0;
    switch (bitCount) {
        case 1:
            n = 2;
            break;
        case 4:
            n = 16;
            break;
        case 8:
            n = 256;
            break;
        case 16:
        case 32:
            n = compression == BI_BITFIELDS ? 3 : 0;
            break;
        default:
            break;
    }
    // biClrUsed can only shrink the table: at 8 bits a value of 10 gives 10 entries, but 0 or 300
    // give 256; depths without a table give 0.
    return clrUsed != 0 && clrUsed <= DWORD(n) ? int(clrUsed) : n;
}

BOOL CDIBSectionLite::LoadBmp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    // Offsets in the header count from this position.
    const qint64 start = file.pos();

    BYTE fileBytes[kBmpFileHeaderSize];
    if (file.read(reinterpret_cast<char*>(fileBytes), sizeof fileBytes) != qint64(sizeof fileBytes))
        return FALSE;
    const BITMAPFILEHEADER fh = ParseBmpFileHeader(fileBytes);
    if (fh.bfType != kBmpSignature)
        return FALSE;

    BYTE infoBytes[kBmpInfoHeaderSize];
    if (file.read(reinterpret_cast<char*>(infoBytes), sizeof infoBytes) != qint64(sizeof infoBytes))
        return FALSE;
    BITMAPINFO info{};
    info.bmiHeader = ParseBmpInfoHeader(infoBytes);
    BITMAPINFOHEADER& h = info.bmiHeader;
    if (h.biSize != DWORD(kBmpInfoHeaderSize))
        return FALSE;

    const int n = ColorTableEntries(h.biBitCount, h.biClrUsed, h.biCompression);
    if (n > 0) {
        // ColorTableEntries never exceeds 256, so n entries always fit this buffer and bmiColors.
        BYTE colorBytes[4 * 256];
        if (file.read(reinterpret_cast<char*>(colorBytes), 4 * n) != qint64(4 * n))
            return FALSE;
        ParseBmpColors(colorBytes, n, info.bmiColors);
    }

    // In 64 bits, so a header cannot wrap a size into a plausible one: a top-down picture and a
    // bfSize below bfOffBits stay negative and are refused.
    const qint64 stride = BmpStride(h.biBitCount, h.biWidth);
    // Example: stride 12 and height 4 give 48 bytes, but bfSize 100 and bfOffBits 54 limit the
    // read to 46.
    const qint64 size = qMin(stride * h.biHeight, qint64(fh.bfSize) - qint64(fh.bfOffBits));
    if (size <= 0 || h.biWidth <= 0 || h.biWidth > kBmpMaxDimension || h.biHeight > kBmpMaxDimension)
        return FALSE;
    // Nothing is allocated for pixels the file cannot hold.
    if (start + qint64(fh.bfOffBits) + size > file.size())
        return FALSE;
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[size_t(size)]);
    if (!bits)
        return FALSE;
    // Pixels are read from bfOffBits, so any bytes between the colour table and the pixels are
    // skipped.
    if (!file.seek(start + qint64(fh.bfOffBits)) ||
        file.read(reinterpret_cast<char*>(bits.get()), size) != size)
        return FALSE;

    // CreateSection copies exactly these bytes, and the rest of the section stays zero.
    h.biSizeImage = DWORD(size);
    return CreateSection(&info, bits.get());
}

BOOL CDIBSectionLite::CreateSection(const BITMAPINFO* info, const void* bits)
{
    // The section is released first, so every failure below leaves the holder empty.
    ReleaseSection();
    if (!info)
        return FALSE;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    m_nColorEntries = ColorTableEntries(h.biBitCount, h.biClrUsed, h.biCompression);
    m_Info.bmiHeader = h;
    std::memcpy(m_Info.bmiColors, info->bmiColors, sizeof(RGBQUAD) * size_t(m_nColorEntries));

    // The depths and compressions a section can be made of, at a size the holder accepts.
    const WORD depth = h.biBitCount;
    const bool depthOk = depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
    const bool compressionOk =
        h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32));
    const qint64 height = h.biHeight < 0 ? -qint64(h.biHeight) : qint64(h.biHeight);
    if (!depthOk || !compressionOk || h.biWidth <= 0 || height == 0 || h.biWidth > kBmpMaxDimension ||
        height > kBmpMaxDimension) {
        ReleaseSection();
        return FALSE;
    }
    const qint64 sectionSize = BmpStride(depth, h.biWidth) * height;
    m_hSection.reset(new (std::nothrow) BYTE[size_t(sectionSize)]());
    if (!m_hSection) {
        ReleaseSection();
        return FALSE;
    }
    m_nSectionSize = sectionSize;
    m_pBits = m_hSection.get();

    // A zero biSizeImage means a full section, and the caller's bits must then hold sectionSize
    // bytes.
    if (m_Info.bmiHeader.biSizeImage == 0)
        m_Info.bmiHeader.biSizeImage = DWORD(sectionSize);
    if (bits)
        std::memcpy(m_pBits, bits, size_t(qMin<qint64>(m_Info.bmiHeader.biSizeImage, sectionSize)));
    return TRUE;
}

const QImage* CDIBSectionLite::AcquireMemDC()
{
    ReleaseMemDC();
    if (!m_pBits)
        return nullptr;
    QImage image = DibToImage(m_Info, m_pBits, m_nSectionSize);
    if (image.isNull())
        return nullptr;
    // The pointer stays valid until the next AcquireMemDC, ReleaseMemDC or ReleaseSection.
    m_dcMem = std::move(image);
    return &*m_dcMem;
}

BOOL CDIBSectionLite::ReleaseMemDC()
{
    m_dcMem.reset();
    return TRUE;
}

BOOL CDIBSectionLite::DrawStretched(QPainter* dc, int x, int y, int cx, int cy)
{
    if (!m_pBits || !dc)
        return FALSE;
    // The image is decoded anew for each draw and released afterwards, which also drops any image
    // a caller acquired earlier.
    const QImage* picture = AcquireMemDC();
    if (!picture)
        return FALSE;
    dc->save();
    // Saving and restoring keeps the painter's own hints, and without smoothing each pixel is
    // drawn as a sharp block.
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc->drawImage(QRect(x, y, cx, cy), *picture);
    dc->restore();
    ReleaseMemDC();
    return TRUE;
}

void CDIBSectionLite::ReleaseSection()
{
    ReleaseMemDC();
    m_hSection.reset();
    m_nSectionSize = 0;
    m_pBits = nullptr;
    m_Info = BITMAPINFO{};
    m_nColorEntries = 0;
}
