#include "player/mainwindow/PlayLabelPaint.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"

#include <QtWidgets/QWidget>

void PaintPlayLabel(QWidget& label, const QString& face, int fontHeight, COLORREF fill, const QString& text)
{
    OffscreenImage dc(label.width(), label.height(), fill);
    QPainter& p = dc.painter();
    p.setFont(CreateSkinFont(fontHeight, 400, face));
    p.setPen(toQColor(g_ColorAccent));
    RECT rc{0, 0, label.width(), label.height()};
    const bool whole =
        DrawFittedText(p, text, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE, SmallestFontFor(fontHeight));
    label.setToolTip(whole ? QString() : text);
    QPainter target(&label);
    dc.copyTo(target, 0, 0);
}
