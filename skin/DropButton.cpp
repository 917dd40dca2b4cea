/*
 * Runs a drop button of the settings pages. Create ties a button id to its selection message
 * through DropListBindingFor and builds a hidden CListWnd popup. A left click posts DBN_DROPDOWN
 * and shows the popup below the button, sized by DropPopupRect. A chosen row comes back to
 * WindowProc as that message, and OnSelect relays it to the parent. Painting goes through DrawItem
 * into an offscreen image, both for the screen and for Render.
 */
#include "skin/DropButton.h"

#include "platform/ui/ColorConvert.h"
#include "skin/DropList.h"
#include "skin/GdiDraw.h"
#include "skin/ListWnd.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

std::optional<DropListBinding> DropListBindingFor(int buttonId)
{
    // Ids 102 to 104 have fixed bindings, and the range from 110 maps onto consecutive list ids
    // and messages; for example, 112 gives list 2026 and DBN_SELECT_110 + 2.
    switch (buttonId) {
        case 102:
            return DropListBinding{1125, DBN_SELECT_102};
        case 103:
            return DropListBinding{1128, DBN_SELECT_103};
        case 104:
            return DropListBinding{1129, DBN_SELECT_104};
        default:
            if (buttonId >= 110 && buttonId < 110 + kDropButtonRangeCount) {
                const int k = buttonId - 110;
                return DropListBinding{2024 + k, UINT(DBN_SELECT_110 + k)};
            }
            return std::nullopt;
    }
}

RECT DropPopupRect(const RECT& button, int width, int maxHeight, int count, int itemHeight)
{
    int height = maxHeight;
    // With count 0 the list keeps maxHeight. With 3 rows of 20 and maxHeight 100, the height
    // shrinks to 60.
    if (count > 0 && count * itemHeight < height)
        height = count * itemHeight;
    // The top starts at button.bottom - 1, so the popup's top border covers the button's bottom
    // edge.
    return RECT{button.left, button.bottom - 1, button.left + width, button.bottom - 1 + height};
}

CDropButton::CDropButton(QWidget* parent) : CWnd(parent)
{
    hide();
}

CDropButton::~CDropButton() = default;

BOOL CDropButton::Create(const QString& text, QWidget* parent, UINT id, COLORREF textColor,
                         COLORREF openTextColor, const QFont* font, COLORREF listBackColor, const RECT& rect,
                         COLORREF fillColor, COLORREF openFillColor)
{
    const std::optional<DropListBinding> binding = DropListBindingFor(int(id));
    // Returning here leaves the button hidden, unparented and without a popup, and m_nMessage
    // stays 0.
    if (!binding)
        return FALSE;
    m_nMessage = binding->message;

    // A default fill replaces both fills, so openFillColor is ignored whenever fillColor is
    // kDropNoColor.
    if (fillColor == kDropNoColor) {
        m_clrFill = kDropDefaultFill;
        m_clrOpenFill = kDropDefaultOpenFill;
    } else {
        m_clrFill = fillColor;
        m_clrOpenFill = openFillColor;
    }
    if (font) {
        m_font = *font;
        m_bOwnFont = 0;
    } else {
        m_font = CreateSkinFont(15, 400, g_UiFaceName);
        m_bOwnFont = 1;
    }
    m_clrText = textColor == kDropNoColor ? 0 : textColor;
    m_clrOpenText = openTextColor == kDropNoColor ? 0 : openTextColor;

    setParent(parent);
    SetDlgCtrlID(int(id));
    m_strText = text;
    setGeometry(toQRect(rect));
    show();

    m_rcClient = GetClientRect();
    // The popup width is fixed here from the client rect at creation; later resizes of the button
    // do not change it.
    m_nWidth = m_rcClient.right - m_rcClient.left;
    m_pPopup = new CListWnd(this);
    m_pPopup->Create(id + 1, this);
    if (!m_pPopup->m_pList->HasFont())
        m_pPopup->m_pList->SetFont(m_font, m_bOwnFont ? 15 : 0);
    m_pPopup->m_pList->SetBackColor(listBackColor);
    m_pParent = parent;
    m_nId = int(id);
    return TRUE;
}

bool CDropButton::popupVisible() const
{
    return m_pPopup && m_pPopup->isVisible();
}

void CDropButton::OpenList()
{
    if (!m_pPopup || !m_pPopup->m_pList)
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const RECT screen{topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()};
    CDropList* list = m_pPopup->m_pList;
    m_rcPopup = DropPopupRect(screen, m_nWidth, m_nListHeight, list->GetCount(), list->ItemHeight());
    const int h = m_rcPopup.bottom - m_rcPopup.top;
    // The window is one pixel taller than the rectangle so its bottom border is included.
    m_pPopup->setGeometry(m_rcPopup.left, m_rcPopup.top, m_nWidth, h + 1);
    m_pPopup->show();
    update();
}

void CDropButton::OnSelect(int index)
{
    CDropList* list = m_pPopup->m_pList;
    if (m_bCaptionFollows) {
        m_strText = list->GetText(index);
        update();
    }
    // The parent gets the message asynchronously; the list's selection is recorded right after
    // posting.
    PostMessage(m_pParent, m_nMessage, WPARAM(m_nId), LPARAM(index));
    list->m_nSelected = index;
}

void CDropButton::SetWindowText(const QString& text)
{
    m_strText = text;
    update();
}

LRESULT CDropButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The check against 0 keeps an uncreated button from treating message 0 as a selection.
    if (m_nMessage != 0 && message == m_nMessage) {
        OnSelect(int(wParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDropButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_bHot = 0;
    // While the list is open, any click outside the popup's screen rectangle closes it, including
    // a click on the button above it.
    if (popupVisible()) {
        const QPoint global = e->globalPosition().toPoint();
        if (!toQRect(m_rcPopup).contains(global))
            m_pPopup->hide();
    } else if (m_pPopup) {
        PostMessage(m_pParent, DBN_DROPDOWN, kDropDownWParam, 0);
        OpenList();
    }
    update();
}

void CDropButton::enterEvent(QEnterEvent*)
{
    // The button does not turn hot while its list is open, so the open fill is not shown then.
    if (!m_bHot && !popupVisible()) {
        m_bHot = 1;
        update();
    }
}

void CDropButton::leaveEvent(QEvent*)
{
    if (m_bHot) {
        m_bHot = 0;
        update();
    }
}

void CDropButton::DrawItem(QPainter& p)
{
    const RECT rc = GetClientRect();
    GdiRectangle(p, rc, RGB(0, 0, 0), m_bHot ? m_clrOpenFill : m_clrFill);

    p.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const int mw = metrics.horizontalAdvance(QLatin1Char('M'));
    const int mh = metrics.height();
    // The text and arrow take the open colour when the button is hot or its list is showing.
    const COLORREF color = (m_bHot || popupVisible()) ? m_clrOpenText : m_clrText;

    // The arrow is a downward triangle one 'M' wide at the right edge. With rc.right 100 and mw
    // 10, its points are (85,y), (94,y) and (90,y+5).
    const int y = (rc.bottom - rc.top - mh) / 2 + mh / 3;
    const POINT arrow[3] = {
        {rc.right - mw - 5, y},
        {rc.right - 6, y},
        {rc.right - mw - 5 + mw / 2, y + mw / 2},
    };
    GdiPolygon(p, arrow, 3, color, color);

    p.setPen(toQColor(color));
    // The caption stops mw + 10 pixels short of the right edge to leave room for the arrow.
    RECT caption{5, 0, rc.right - mw - 10, rc.bottom};
    const bool whole =
        DrawFittedText(p, m_strText, caption, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
                       SmallestFontFor(QFontInfo(m_font).pixelSize()));
    // A tooltip with the full text appears only when DrawFittedText could not fit the whole
    // caption.
    setToolTip(whole ? QString() : m_strText);
}

void CDropButton::paintEvent(QPaintEvent*)
{
    OffscreenImage dc(width(), height(), 0, devicePixelRatioF());
    DrawItem(dc.painter());
    QPainter screen(this);
    dc.copyTo(screen, 0, 0);
}

QImage CDropButton::Render()
{
    OffscreenImage dc(width(), height(), 0, 1);
    DrawItem(dc.painter());
    // The copy detaches the pixels from the offscreen buffer, which is destroyed on return.
    return dc.pixels().copy();
}
