#include "telemetry/ui/DataParser.h"

#include "platform/ui/ColorConvert.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>

CDataParser::CDataParser(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDataParser::Invalidate()
{
    update();
}

void CDataParser::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(g_ColorAccentText));
    p.setPen(toQColor(g_ColorGrey));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
