/*
 * Turns left presses and double clicks into STN_CLICKED notifications to the parent, and passes
 * other buttons on to CWnd.
 */
#include "content/ui/ClickStatic.h"

#include <QtGui/QMouseEvent>

CClickStatic::CClickStatic(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void CClickStatic::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        CWnd::mousePressEvent(e);
        return;
    }
    m_lastClick = fromQPoint(e->position().toPoint());
    // WPARAM carries the control id in its low word and STN_CLICKED, 0, in its high word; lParam
    // is 0.
    SendMessage(parentWidget(), WM_COMMAND, WPARAM(DWORD(GetDlgCtrlID()) | (DWORD(STN_CLICKED) << 16)),
                LPARAM(0));
}

void CClickStatic::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second click on a cell adds its glyph again.
    mousePressEvent(e);
}
