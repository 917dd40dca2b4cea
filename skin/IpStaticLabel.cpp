/*
 * Paints a text label in layers on a rectangle that shrinks at each step. The client rectangle,
 * less the outer margin, is filled with the frame colour; less the inner margin, with the back
 * colour when the back mode is 2; less the text margin, it takes the arrows, the outline copies
 * and then the text. The font is kept in m_font and made again in paintTo only when m_nPointSize
 * differs from m_nFontPointSize, the size it was last made for. Render and paintEvent share
 * paintTo: Render paints onto a white image the client's size.
 */
#include "skin/IpStaticLabel.h"

#include "platform/ui/ColorConvert.h"
#include "skin/DialogLayout.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>

namespace {

constexpr int kLogPixelsY = 96;

// Each side of `by` moves that edge inward: rc {0,0,100,30} by {1,1,1,1} gives {1,1,99,29}.
RECT shrink(const RECT& rc, const RECT& by)
{
    return RECT{rc.left + by.left, rc.top + by.top, rc.right - by.right, rc.bottom - by.bottom};
}

// Both corners move by the same amount, so the size is kept.
RECT shifted(const RECT& rc, int dx, int dy)
{
    return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

}  // namespace

CIpStaticLabel::CIpStaticLabel(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    // Back mode 1 means paintTo fills no background, so the parent shows through around the text.
    SetTextStyle(12, FALSE, QLatin1String(kGulimFace), RGB(0, 0, 0), RGB(255, 255, 255), 1,
                 DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE);
}

void CIpStaticLabel::SetTextStyle(int pointSize, BOOL bold, const QString& face, COLORREF textColor,
                                  COLORREF backColor, int backMode, UINT drawTextFlags)
{
    m_nPointSize = pointSize;
    m_bBold = bold;
    m_strFaceName = face;
    m_clrText = textColor;
    m_clrBack = backColor;
    m_nBackMode = backMode;
    m_nDrawTextFlags = drawTextFlags;
    // These are cleared on every call, so italic, underline, strike-out and the outline must be
    // set after SetTextStyle, never before it.
    m_bItalic = m_bUnderline = m_bStrikeOut = 0;
    m_nOutlineWidth = 0;
    for (COLORREF& color : m_clrOutline)
        color = kNoColor;
    update();
}

void CIpStaticLabel::SetWindowText(const QString& text)
{
    m_strText = text;
    update();
}

void CIpStaticLabel::DestroyWindow()
{
    if (m_bDeleteOnDestroy)
        deleteLater();
    else
        hide();
}

QFont CIpStaticLabel::makeFont(int pointSize) const
{
    // The point size becomes a negative height, which CreateSkinFont takes as the character height
    // in pixels at 96 DPI: 12 points gives -MulDiv(12, 96, 72) = -16.
    QFont font = CreateSkinFont(-MulDiv(pointSize, kLogPixelsY, 72), m_bBold ? 700 : 400, m_strFaceName);
    font.setItalic(m_bItalic != 0);
    font.setUnderline(m_bUnderline != 0);
    font.setStrikeOut(m_bStrikeOut != 0);
    return font;
}

void CIpStaticLabel::enterEvent(QEnterEvent*)
{
    // Without a cursor of its own, the label goes back to the cursor it inherits.
    if (m_hCursor)
        setCursor(*m_hCursor);
    else
        unsetCursor();
}

QImage CIpStaticLabel::Render()
{
    // At least 1 by 1 so that a label of zero size still gives a valid image; the white fill is
    // what shows where back mode 2 paints nothing.
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintTo(p);
    return image;
}

void CIpStaticLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTo(p);
}

void CIpStaticLabel::paintTo(QPainter& p)
{
    // Rebuilds the font only for a new point size; a change of face or bold alone leaves m_font as
    // it is until the size changes.
    if (m_nPointSize != m_nFontPointSize) {
        m_font = makeFont(m_nPointSize);
        m_nFontPointSize = m_nPointSize;
    }
    RECT r = shrink(GetClientRect(), m_rcOuterMargin);
    if (m_clrFrame != kNoColor)
        FillSolidRect(p, r, m_clrFrame);
    r = shrink(r, m_rcInnerMargin);
    if (m_nBackMode == 2)
        FillSolidRect(p, r, m_clrBack);
    r = shrink(r, m_rcTextMargin);

    p.save();
    // The arrows use 8/10 of the point size in integer steps (12 points gives 9) and are drawn in
    // yellow. Each sits in a box 20 pixels wide, inset one pixel from the text box: the left one
    // is left-aligned and the right one is right-aligned.
    if (m_bArrows) {
        p.setFont(makeFont(m_nPointSize * 8 / 10));
        p.setPen(QColor(255, 255, 0));
        const UINT flags = DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE;
        RECT left{r.left + 1, r.top + 1, r.left + 21, r.bottom - 1};
        DrawText(p, QString(QChar(0x25C0)), left, flags);
        RECT right{r.right - 21, r.top + 1, r.right - 1, r.bottom - 1};
        DrawText(p, QString(QChar(0x25B6)), right, flags | DT_RIGHT);
    }
    p.setFont(m_font);
    // The rows are in the order left, up, right, down, matching m_clrOutline. Ring i shifts the
    // text by i pixels, so a width of 2 draws each coloured direction at 1 and at 2 pixels.
    // Directions left at kNoColor are skipped.
    const int offsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (int i = 1; i <= m_nOutlineWidth; ++i) {
        for (int k = 0; k < 4; ++k) {
            if (m_clrOutline[k] == kNoColor)
                continue;
            p.setPen(toQColor(m_clrOutline[k]));
            // DrawText takes its RECT by reference and can change it, so each call gets a copy.
            RECT copy = shifted(r, offsets[k][0] * i, offsets[k][1] * i);
            DrawText(p, m_strText, copy, m_nDrawTextFlags);
        }
    }
    // This is the box after every margin, stored before the text is drawn.
    m_rcLastText = r;
    p.setPen(toQColor(m_clrText));
    RECT text = r;
    DrawText(p, m_strText, text, m_nDrawTextFlags);
    p.restore();
}
