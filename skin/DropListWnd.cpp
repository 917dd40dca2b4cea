/*
 * Lays out and runs a popup menu: free functions turn a layout id and item count into rows, row
 * height, hover row, opening position and font. Create sets the window up hidden, AddItem fills
 * captions and values, and ShowAt places it. Each paint recomputes m_nRowHeight, which the mouse
 * handlers use to find the hovered row. A left press outside or release inside posts m_result to
 * the owner.
 */
#include "skin/DropListWnd.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

int DropMenuLayoutRows(int id, int count)
{
    switch (id) {
        case 105:
            return count;
        case 106:
        case 107:
            return 2;
        default:
            return 0;
    }
}

int DropMenuRowHeight(int clientHeight, int rows)
{
    if (rows <= 0)
        return 0;
    // Each row leaves a one-pixel gap: a 61-pixel client with 3 rows gives (61 - 3) / 3 = 19, tops
    // at 1, 21 and 41.
    return (clientHeight - rows) / rows;
}

int DropMenuHoverAt(int y, int height, int rowHeight, int count, int oldHover)
{
    if (y == 0)
        return 0;
    if (y == height)
        return count;
    // With rowHeight 19, y = 25 lies in row 2's band (21 to 39) and gives 2; y = 20 falls in the
    // gap and keeps oldHover.
    for (int i = 0; i < count; ++i) {
        const int top = DropMenuRowTop(i, rowHeight);
        if (y >= top && y < top + rowHeight)
            return i + 1;
    }
    return oldHover;
}

int DropMenuShowY(int id, int y, int height, int count)
{
    if (id != 105)
        return y;
    // An empty menu has no row to add.
    const int row = count > 0 ? height / count : 0;
    // For height 100 and 4 items the popup's top lands 125 pixels above y.
    return y - (row + height);
}

QFont DropMenuFont(int id, const QString& face)
{
    const bool verdana = face == QLatin1String("Verdana");
    if (id == 107)
        return CreateSkinFont(verdana ? 23 : 25, 100, face);
    return CreateSkinFont(verdana ? 13 : 15, 400, face);
}

CDropListWnd::CDropListWnd(QWidget* parent) : CWnd(parent)
{
    hide();
}

CDropListWnd::~CDropListWnd() = default;

BOOL CDropListWnd::Create(QWidget* owner, UINT id, int width, int height)
{
    setParent(owner, Qt::Popup | Qt::FramelessWindowHint);
    // The press that closes the popup is not replayed to the widget beneath, and tracking delivers
    // moves without a button held, so the hover follows the pointer.
    setAttribute(Qt::WA_NoMouseReplay);
    setMouseTracking(true);
    resize(0, 0);
    hide();
    m_pOwner = owner;
    m_nId = int(id);
    m_nWidth = width;
    m_nHeight = height;
    m_bCreated = TRUE;
    return TRUE;
}

void CDropListWnd::AddItem(const QString& caption, float value)
{
    m_captions.append(caption);
    // 0.25 is kept as 250.
    m_values.push_back(DWORD(std::lround(value * 1000.0f)));
    m_nCount = int(m_captions.size());
}

void CDropListWnd::ShowAt(int y, int x)
{
    m_nHover = 0;
    m_nPrevHover = 0;
    m_bPressed = FALSE;
    y = DropMenuShowY(m_nId, y, m_nHeight, m_nCount);
    m_nX = x;
    m_nY = y;
    setGeometry(x, y, m_nWidth, m_nHeight);
    repaint();
}

void CDropListWnd::paintRows(QPainter& target, qreal pixelRatio)
{
    const int w = width();
    const int h = height();
    const int rows = DropMenuLayoutRows(m_nId, m_nCount);
    // Kept for the mouse handlers, which find no row before the first paint since m_nRowHeight
    // starts at 0.
    m_nRowHeight = DropMenuRowHeight(h, rows);

    // The band is two pixels narrower than the popup and copied in at x = 1, leaving a
    // face-coloured column on each side.
    OffscreenImage band(w - 2, h, 0, pixelRatio);
    const QFont font = DropMenuFont(m_nId, g_UiFaceName);
    auto drawRow = [&](int i, COLORREF fill) {
        const int top = DropMenuRowTop(i, m_nRowHeight);
        const int bottom = top + m_nRowHeight;
        QPainter& p = band.painter();
        FillSolidRect(p, RECT{0, top, w - 2, bottom}, fill);
        const bool current =
            m_fCurrentValue != 0.0f && m_fCurrentValue == float(m_values[size_t(i)]) / 1000.0f;
        p.setFont(font);
        p.setPen(toQColor(current ? RGB(255, 0, 0) : g_ColorAccent));
        RECT text{0, top, w - 2, bottom};
        DrawText(p, m_captions[i], text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        m_graphics.DrawRectOutline(band.pixels(), 0, top, w - 3, bottom - 1, g_ColorText);
    };
    if (rows > 0) {
        for (int i = 0; i < m_nCount; ++i)
            drawRow(i, g_ColorFace);
        // The hovered row is drawn again over the first pass in the hover colour.
        if (m_nHover >= 1 && m_nHover <= m_nCount)
            drawRow(m_nHover - 1, g_ColorHover);
    }

    target.fillRect(QRect(0, 0, w, h), toQColor(g_ColorFace));
    band.copyTo(target, 1, 0);
}

void CDropListWnd::paintTo(QPainter& target, qreal pixelRatio)
{
    // The band needs a positive width, w - 2, so a popup 2 pixels wide or less is only filled.
    if (width() > 2 && height() > 0)
        paintRows(target, pixelRatio);
    else
        target.fillRect(QRect(0, 0, std::max(1, width()), std::max(1, height())), toQColor(g_ColorFace));
}

QImage CDropListWnd::Render()
{
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    {
        // The painter ends with this block, before the image is returned.
        QPainter p(&image);
        paintTo(p, 1);
    }
    return image;
}

void CDropListWnd::paintEvent(QPaintEvent*)
{
    // The captions are drawn at the pixel ratio of the screen the popup shows on.
    QPainter p(this);
    paintTo(p, devicePixelRatioF());
}

void CDropListWnd::fillResult()
{
    m_result.index = m_nHover;
    m_result.id = m_nId;
    // m_nHover is 1-based; 0, for no row, gives value 0.
    if (m_nHover <= 0 || m_nHover > m_nCount)
        m_result.value = 0.0f;
    else
        m_result.value = float(m_values[size_t(m_nHover - 1)]) / 1000.0f;
}

void CDropListWnd::mouseMoveEvent(QMouseEvent* e)
{
    // While the button is down the hover stays put, so the release reports the row hovered at the
    // press.
    if (m_bPressed)
        return;
    const int hover = DropMenuHoverAt(int(e->position().y()), m_nHeight, m_nRowHeight, m_nCount, m_nHover);
    if (hover != m_nHover) {
        m_nPrevHover = m_nHover;
        m_nHover = hover;
        repaint();
    }
}

void CDropListWnd::mousePressEvent(QMouseEvent* e)
{
    // Qt would close the popup on any press without telling the owner: the presses are ours.
    if (e->button() != Qt::LeftButton)
        return;
    fillResult();
    const QPoint pt = e->position().toPoint();
    const RECT rc = GetClientRect();
    if (pt.x() < 0 || pt.x() > rc.right || pt.y() < 0 || pt.y() > rc.bottom) {
        hide();
        // lParam carries the address of m_result, which the next press or release overwrites.
        PostMessage(m_pOwner, WM_USER, SN_MENU_DISMISSED, reinterpret_cast<LPARAM>(&m_result));
        return;
    }
    m_bPressed = TRUE;
}

void CDropListWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    fillResult();
    const QPoint pt = e->position().toPoint();
    const RECT rc = GetClientRect();
    // A release outside hides the popup without posting; one inside posts even with no row
    // hovered, then with index 0 and value 0.
    if (pt.x() >= 0 && pt.x() <= rc.right && pt.y() >= 0 && pt.y() <= rc.bottom)
        PostMessage(m_pOwner, WM_USER, SN_MENU_CHOSEN, reinterpret_cast<LPARAM>(&m_result));
    m_bPressed = FALSE;
    hide();
}
