/*
 * The constructor picks the image: the caller's, or one of its own the size of the rectangle. It
 * then begins painting on that image. On any failure it holds no image, and the destructor does
 * nothing. Otherwise the destructor ends painting, copies the picture to m_pTarget at the
 * rectangle's top-left, and frees an image it owns.
 */
#include "skin/MemDC2.h"

CMemDC2::CMemDC2(const RECT* rect, QPainter* target, QImage* bitmap) : m_pTarget(target)
{
    if (rect)
        m_rect = *rect;
    if (bitmap) {
        m_pBitmap = bitmap;
    } else if (m_rect.right > m_rect.left && m_rect.bottom > m_rect.top) {
        m_pBitmap = new QImage(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, QImage::Format_RGB32);
        m_bOwnsBitmap = true;
        if (m_pBitmap->isNull()) {
            delete m_pBitmap;
            m_pBitmap = nullptr;
            m_bOwnsBitmap = false;
        }
    }
    // This also covers a caller's null image and a begin() that fails; in each case the painter
    // stays inactive.
    if (!m_pBitmap || m_pBitmap->isNull() || !begin(m_pBitmap)) {
        if (m_bOwnsBitmap)
            delete m_pBitmap;
        m_pBitmap = nullptr;
        m_bOwnsBitmap = false;
    }
}

CMemDC2::~CMemDC2()
{
    if (!m_pBitmap)
        return;
    end();
    if (m_pTarget)
        m_pTarget->drawImage(m_rect.left, m_rect.top, *m_pBitmap);
    if (m_bOwnsBitmap)
        delete m_pBitmap;
}
