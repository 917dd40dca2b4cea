#include "settings/ui/OptionLine.h"

#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>

COptionLine::COptionLine(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void COptionLine::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    OffscreenImage dc(width(), height(), g_ColorBack, devicePixelRatioF());
    const int y = height() / 2;
    // LineTo(right) stops before x = right: every pixel of the row inside the control.
    FillSolidRect(dc.painter(), RECT{0, y, width(), y + 1}, g_ColorText);
    QPainter target(this);
    dc.copyTo(target, 0, 0);
}
