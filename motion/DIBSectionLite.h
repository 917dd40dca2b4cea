#pragma once
// One still frame held as a device-independent bitmap: header, colour table and zero-filled pixel
// memory of the header's size. It loads the picture from a BMP file and draws it stretched, without
// smoothing, into any painter. The rectangle motion-area editor keeps one as its picture.

#include "motion/BmpFormat.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>
#include <optional>

class QPainter;

class CDIBSectionLite {
public:
    CDIBSectionLite();
    virtual ~CDIBSectionLite();
    CDIBSectionLite(const CDIBSectionLite&) = delete;
    CDIBSectionLite& operator=(const CDIBSectionLite&) = delete;

    // Replaces the picture with the file's. A refused file leaves the picture held before; only a
    // failure to make the new section empties the holder.
    BOOL LoadBmp(const QString& path);
    // A new section from a header with its colour table and, when given, biSizeImage pixel bytes.
    BOOL CreateSection(const BITMAPINFO* info, const void* bits);
    // Draws the whole picture into (x, y, cx, cy) of dc; FALSE when nothing is held.
    BOOL DrawStretched(QPainter* dc, int x, int y, int cx, int cy);
    // The held picture in a drawable form, until ReleaseMemDC; null when nothing is held.
    const QImage* AcquireMemDC();
    BOOL ReleaseMemDC();
    void ReleaseSection();

    // The colour-table size that a header implies.
    static int ColorTableEntries(WORD bitCount, DWORD clrUsed, DWORD compression);

    // The section's pixel memory, owned by the holder; null when the holder is empty.
    std::unique_ptr<BYTE[]> m_hSection;
    qint64 m_nSectionSize = 0;
    BYTE* m_pBits = nullptr;
    BITMAPINFO m_Info{};
    int m_nColorEntries = 0;
    std::optional<QImage> m_dcMem;
};
