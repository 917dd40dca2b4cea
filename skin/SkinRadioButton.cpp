/*
 * Draws and drives the radio buttons of the option grids. A button's control id decides almost
 * everything: its row and so its shading, whether it loads a fixed caption from the string table,
 * its font height and whether the caption takes the accent colour. drawFace paints one face into
 * an offscreen image; paintEvent copies that image to the screen, and Render returns it at a pixel
 * ratio of 1. A left press checks the button and posts its id to the parent.
 */
#include "skin/SkinRadioButton.h"

#include "platform/StringTable.h"
#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace {

// Rows of four consecutive ids: row 2 is 207-210, row 3 211-214, ... row 13 251-254.
int optionRow(int id)
{
    if (id < 207 || id > 254)
        return 0;
    // Example: id 215 gives (215 - 207) / 4 + 2 = 4. Ids outside 207-254 have row 0 and are never
    // shaded.
    return (id - 207) / 4 + 2;
}

}  // namespace

bool SkinRadioShaded(int id, BOOL shadeOddRows, BOOL shadeLastRow, int plainRow)
{
    const int row = optionRow(id);
    if (row == 0)
        return false;
    // Odd-row banding takes precedence over shadeLastRow: the odd rows from 3 to 11 are shaded
    // except plainRow, and row 13 stays plain.
    if (shadeOddRows) {
        if (row == plainRow)
            return false;
        return row == 3 || row == 5 || row == 7 || row == 9 || row == 11;
    }
    if (shadeLastRow)
        return row == 13;
    // With neither flag set, the even rows from 2 to 10 are shaded, and rows 12 and 13 stay plain.
    return row == 2 || row == 4 || row == 6 || row == 8 || row == 10;
}

int SkinRadioCaptionStringId(int id)
{
    switch (id) {
        case 255:
            return 511;
        case 256:
            return 512;
        case 257:
            return 513;
        case 258:
            return 504;
        case 259:
            return 505;
        case 260:
            return 500;
        case 261:
            return 501;
        case 262:
            return 502;
        case 263:
            return 503;
        case 264:
            return 506;
        case 265:
            return 507;
        case 266:
            return 508;
        case 267:
            return 509;
        case 268:
            return 514;
        case 269:
            return 515;
        case 1189:
            return 301;
        case 1190:
            return 302;
        default:
            return 0;
    }
}

int SkinRadioFontHeight(int id, bool hasOwnText)
{
    // Ids 258-269 use 18 whatever their text; other ids take 15 when they have their own text and
    // 25 when they do not.
    if (id >= 258 && id <= 269)
        return 18;
    return hasOwnText ? 15 : 25;
}

CSkinRadioButton::CSkinRadioButton(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinRadioButton::SetCheck(BOOL checked)
{
    m_bChecked = checked;
    update();
}

void CSkinRadioButton::SetText(const QString& text)
{
    m_strText = text;
    update();
}

QString CSkinRadioButton::CaptionText() const
{
    const int stringId = SkinRadioCaptionStringId(GetDlgCtrlID());
    return stringId ? loadString(UINT(stringId)) : m_strText;
}

void CSkinRadioButton::mousePressEvent(QMouseEvent* e)
{
    // A disabled button, or any button other than the left, does nothing. A press on a button that
    // is already checked still posts.
    if (e->button() != Qt::LeftButton || !m_bEnabled)
        return;
    m_bChecked = TRUE;
    PostMessage(parentWidget(), WM_USER, SN_RADIO_CLICK, LPARAM(GetDlgCtrlID()));
    update();
}

void CSkinRadioButton::moveEvent(QMoveEvent*)
{
    update();
}

void CSkinRadioButton::drawFace(OffscreenImage& dc)
{
    const int id = GetDlgCtrlID();
    m_rcClient = GetClientRect();
    const RECT rc = m_rcClient;
    // Example for a client 20 pixels high: m is 10, so the ring spans 5 to 16 down and 0 to 11
    // across. The dot spans 7 to 14 and 2 to 9, which keeps it inside the ring.
    const int m = (rc.bottom - rc.top) / 2;
    QPainter& p = dc.painter();

    FillSolidRect(
        p, rc,
        SkinRadioShaded(id, m_bShadeOddRows, m_bShadeLastRow, m_nPlainRow) ? g_ColorPressed : g_ColorBack);
    const RECT ring{rc.left, rc.top + m - 5, rc.left + 11, rc.bottom - m + 6};
    GdiEllipse(p, ring, g_ColorText, g_ColorText);
    // Each shape is drawn twice: once with the painter, then again by m_graphics straight into the
    // image's pixels.
    m_graphics.DrawEllipse(dc.pixels(), ring.left, ring.top, ring.right, ring.bottom, g_ColorText);

    const COLORREF dotColor = m_bChecked ? g_ColorRed : g_ColorFace;
    const RECT dot{rc.left + 2, rc.top + m - 3, rc.left + 9, rc.bottom - m + 4};
    GdiEllipse(dc.painter(), dot, dotColor, dotColor);
    m_graphics.DrawEllipse(dc.pixels(), dot.left, dot.top, dot.right, dot.bottom, dotColor);

    const bool accent = id == 255 || id == 256 || id == 257 || id == 1189 || id == 1190;
    QPainter& text = dc.painter();
    // The height depends on whether m_strText is empty, even for ids whose caption comes from the
    // string table.
    text.setFont(CreateSkinFont(SkinRadioFontHeight(id, !m_strText.isEmpty()), 400, g_UiFaceName));
    text.setPen(toQColor(accent ? g_ColorAccent : g_ColorText));
    RECT textRect{rc.left + 17, rc.top, rc.right, rc.bottom};
    const QString caption = CaptionText();
    const bool whole = DrawFittedText(text, caption, textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                                      SmallestFontFor(text.font().pixelSize()));
    // The tooltip carries the caption only when DrawFittedText reports that the caption was not
    // drawn whole.
    setToolTip(whole ? QString() : caption);
}

QImage CSkinRadioButton::Render()
{
    OffscreenImage dc(width(), height(), 0, 1);
    drawFace(dc);
    return dc.pixels();
}

void CSkinRadioButton::paintEvent(QPaintEvent*)
{
    // This draws the same face as Render, but at the screen's device pixel ratio.
    OffscreenImage dc(width(), height(), 0, devicePixelRatioF());
    drawFace(dc);
    QPainter screen(this);
    dc.copyTo(screen, 0, 0);
}
