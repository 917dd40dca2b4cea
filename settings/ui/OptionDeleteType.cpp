/*
 * Stores a label text and paints it as one line, centred both ways, in the row font and the text
 * colour. Drawing goes to an offscreen image over the dialog background, which is then copied to
 * the widget.
 */
#include "settings/ui/OptionDeleteType.h"

#include "platform/ui/ColorConvert.h"
#include "settings/ui/OptionString.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>

COptionDeleteType::COptionDeleteType(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void COptionDeleteType::SetText(const QString& text)
{
    m_strText = text;
}

void COptionDeleteType::paintEvent(QPaintEvent*)
{
    // A widget with no area paints nothing.
    if (width() <= 0 || height() <= 0)
        return;
    RECT rc = GetClientRect();
    OffscreenImage dc(width(), height(), g_ColorBack, devicePixelRatioF());
    QPainter& p = dc.painter();
    p.setFont(OptionRowFont());
    p.setPen(toQColor(g_ColorText));
    DrawText(p, m_strText, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    QPainter target(this);
    dc.copyTo(target, 0, 0);
}
