#pragma once
// A painter over an off-screen picture of a rectangle, copied to the target at the rectangle's
// position when it goes out of scope. Drawing is relative to the rectangle's top-left corner. With
// a caller's image it paints into that image (not owned); otherwise into one of its own. An owner
// that composes into its own image clears m_pTarget so that nothing is copied.

#include "platform/WinTypes.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

class CMemDC2 : public QPainter {
public:
    CMemDC2(const RECT* rect, QPainter* target, QImage* bitmap = nullptr);
    ~CMemDC2();
    CMemDC2(const CMemDC2&) = delete;
    CMemDC2& operator=(const CMemDC2&) = delete;

    QPainter* m_pTarget;

private:
    RECT m_rect{};
    QImage* m_pBitmap = nullptr;
    bool m_bOwnsBitmap = false;
};
