#pragma once
// Painting without flicker: an off-screen surface over the paint rectangle, drawn in the target's
// own coordinates and copied to the target in one go when the CMemoryDC goes out of scope. The
// surface starts out in the colour the window's background would have: the button face for a
// dialog, the window's palette background when it fills its background itself, else white.

#include "platform/WinTypes.h"
#include "skin/OffscreenImage.h"

#include <QtGui/QPainter>

class QWidget;

// The colour a CMemoryDC over this window starts with.
COLORREF MemoryDCBackground(const QWidget* window);

class CMemoryDC {
public:
    // rect is the area being painted, in the target's coordinates (the paint event's rectangle).
    CMemoryDC(QPainter& target, const QWidget* window, const RECT& rect);
    ~CMemoryDC();
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    // The painter on the surface, translated so that the target's coordinates apply.
    QPainter& painter() { return *m_pPainter; }
    const RECT& rect() const { return m_rect; }

private:
    QPainter& m_target;
    RECT m_rect;
    OffscreenImage m_image;
    QPainter* m_pPainter;
};
