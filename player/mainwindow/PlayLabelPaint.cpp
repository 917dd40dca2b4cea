#include "player/mainwindow/PlayLabelPaint.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

void PaintPlayLabel(QWidget& label, const QString& face, int fontHeight, COLORREF fill, const QString& text)
{
    // Straight onto the widget, whose backing store is already the off-screen picture: a picture of the
    // label's own (as large as the video area for its placeholder) would be filled, drawn on and copied
    // at every paint.
    QPainter p(&label);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(label.rect(), toQColor(fill));
    p.setFont(CreateSkinFont(fontHeight, 400, face));
    p.setPen(toQColor(g_ColorAccent));
    RECT rc{0, 0, label.width(), label.height()};
    const bool whole =
        DrawFittedText(p, text, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE, SmallestFontFor(fontHeight));
    label.setToolTip(whole ? QString() : text);
}
