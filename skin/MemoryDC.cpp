/*
 * Gives flicker-free painting. The constructor makes a surface over the paint rectangle, in the
 * target's pixel ratio and in the window's background colour. It translates the surface's painter
 * so that the caller draws in the target's coordinates. The destructor copies the surface to the
 * target in one call.
 */
#include "skin/MemoryDC.h"

#include "platform/ui/ColorConvert.h"
#include "platform/ui/SysColors.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

#include <algorithm>

COLORREF MemoryDCBackground(const QWidget* window)
{
    // A dialog is checked first, so it gets the button face even when it fills its own background.
    if (qobject_cast<const QDialog*>(window))
        return GetSysColor(COLOR_BTNFACE);
    if (window && window->autoFillBackground())
        return fromQColor(window->palette().color(window->backgroundRole()));
    return RGB(255, 255, 255);
}

CMemoryDC::CMemoryDC(QPainter& target, const QWidget* window, const RECT& rect)
    : m_target(target),
      m_rect(rect),
      m_image(std::max(1, rect.right - rect.left), std::max(1, rect.bottom - rect.top),
              MemoryDCBackground(window), target.device() ? target.device()->devicePixelRatioF() : 1),
      m_pPainter(&m_image.painter())
{
    // A rectangle starting at (10, 20) puts target point (10, 20) at surface pixel (0, 0).
    m_pPainter->translate(-rect.left, -rect.top);
}

CMemoryDC::~CMemoryDC()
{
    // The surface is at least 1 by 1, but an empty or inverted rectangle copies nothing.
    if (m_rect.right > m_rect.left && m_rect.bottom > m_rect.top)
        m_image.copyTo(m_target, m_rect.left, m_rect.top);
}
