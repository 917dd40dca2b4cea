/*
 * Tracks a node selection through press, move, release and cancel. The selection before the press
 * is saved so that release or cancel can restore it. Each call reports whether it acted, and only
 * Press acts without the capture.
 */
#include "motion/NodeRectDrag.h"

bool NodeRectDrag::Press(POINT node)
{
    if (m_bCapture)
        return false;
    m_bCapture = true;
    m_rcSelSaved = m_rcSel;
    m_rcSel = RECT{node.x, node.y, node.x, node.y};
    return true;
}

bool NodeRectDrag::Move(POINT node)
{
    if (!m_bCapture)
        return false;
    const RECT before = m_rcSel;
    m_rcSel.right = node.x;
    m_rcSel.bottom = node.y;
    // A move that leaves no width or height keeps the previous corner.
    if (m_rcSel.IsRectEmpty())
        m_rcSel = before;
    return true;
}

bool NodeRectDrag::Release()
{
    if (!m_bCapture)
        return false;
    m_bCapture = false;
    if (m_rcSel.IsRectEmpty())
        m_rcSel = m_rcSelSaved;
    return true;
}

bool NodeRectDrag::Cancel()
{
    if (!m_bCapture)
        return false;
    m_bCapture = false;
    m_rcSel = m_rcSelSaved;
    return true;
}
