/*
 * Is the popup window that holds a drop-down button's list. Create binds it to its owner button,
 * to the message it sends, and to the list id that the code selects. The list fills the window
 * inside the border and is laid out again on every resize. Showing the popup gives the list focus;
 * hiding it repaints the owner.
 */
#include "skin/ListWnd.h"

#include "skin/DropButton.h"
#include "skin/DropList.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>

CListWnd::CListWnd(QWidget* parent) : CWnd(parent)
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_NoMouseReplay);
    resize(200, 200);
}

CListWnd::~CListWnd() = default;

BOOL CListWnd::Create(UINT code, CDropButton* owner)
{
    m_pOwner = owner;
    // The list code is the button id plus one, so one is taken off to look up the binding.
    const std::optional<DropListBinding> binding = DropListBindingFor(int(code) - 1);
    if (!binding)
        return FALSE;
    m_nMessage = binding->message;
    m_pList = new CDropList(this);
    m_pList->setObjectName(QString::number(binding->listId));
    m_pList->m_selChanged = [this] { OnSelChange(); };
    // One pixel is left at the left, right and top for the black border that paintEvent fills; the
    // list reaches the bottom edge.
    m_pList->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 1));
    return TRUE;
}

void CListWnd::OnSelChange()
{
    // This is decided before hide(): a selection made while the cursor is over the popup counts as
    // a click.
    const bool fromClick = frameGeometry().contains(QCursor::pos());
    hide();
    if (fromClick) {
        ::SendMessage(m_pOwner, m_nMessage, WPARAM(m_pList->currentRow()), 0);
    } else {
        // A selection made by key is undone by putting back m_nSelected.
        m_pList->SelectItem(m_pList->m_nSelected);
    }
}

void CListWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void CListWnd::resizeEvent(QResizeEvent* e)
{
    CWnd::resizeEvent(e);
    // The border runs along the top and the sides; the top line lies on the button's bottom edge.
    if (m_pList)
        m_pList->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 1));
}

void CListWnd::showEvent(QShowEvent* e)
{
    CWnd::showEvent(e);
    if (m_pList)
        m_pList->setFocus();
}

void CListWnd::hideEvent(QHideEvent* e)
{
    CWnd::hideEvent(e);
    // The owner button is repainted once the popup is gone.
    if (m_pOwner)
        m_pOwner->update();
}
