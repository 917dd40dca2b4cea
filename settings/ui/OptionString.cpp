/*
 * Supplies the option-row font and a row caption that keeps a text and a highlight flag. The
 * caption paints offscreen with DrawFittedText and shows the full text as a tooltip only when it
 * was not drawn whole.
 */
#include "settings/ui/OptionString.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>

QFont OptionRowFont()
{
    return CreateSkinFont(UiFacePixelSize(15), 400, g_UiFaceName);
}

COptionString::COptionString(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void COptionString::SetText(const QString& text, BOOL highlight)
{
    m_strText = text;
    m_bHighlight = highlight;
}

void COptionString::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    RECT rc = GetClientRect();
    // Only the value 1 selects the band colour; any other nonzero BOOL paints the plain
    // background.
    OffscreenImage dc(width(), height(), m_bHighlight == 1 ? g_ColorPressed : g_ColorBack,
                      devicePixelRatioF());
    QPainter& p = dc.painter();
    p.setFont(OptionRowFont());
    p.setPen(toQColor(g_ColorOptionText));
    // DrawFittedText reports whether all of the text was drawn; SmallestFontFor of the current
    // pixel size is passed to it.
    const bool whole =
        DrawFittedText(p, m_strText, rc, DT_VCENTER | DT_SINGLELINE, SmallestFontFor(p.font().pixelSize()));
    // Reset on each paint, so the tooltip follows the current text and width.
    setToolTip(whole ? QString() : m_strText);
    QPainter target(this);
    dc.copyTo(target, 0, 0);
}
