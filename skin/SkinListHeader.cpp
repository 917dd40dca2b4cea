/*
 * Paints a horizontal list header itself: the viewport is cleared to the header colour, then each
 * fixed, unmovable, clickable section gets its own fill, a left and a top line, and its caption in
 * m_textFont.
 */
#include "skin/SkinListHeader.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include <QtGui/QFontInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

CSkinListHeader::CSkinListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // This is the widget font, 12-point in the UI face; captions never use it, because
    // paintSection sets m_textFont on the painter.
    m_heightFont = QFont(g_UiFaceName);
    m_heightFont.setPointSize(12);
    setFont(m_heightFont);
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsMovable(false);
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
}

QImage CSkinListHeader::Render()
{
    return grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void CSkinListHeader::paintEvent(QPaintEvent* e)
{
    {
        QPainter p(viewport());
        // The painter is scoped so that it ends before the base class paints the viewport.
        p.fillRect(viewport()->rect(), toQColor(g_ColorHeaderBack));
    }
    QHeaderView::paintEvent(e);
}

void CSkinListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    const RECT rc = fromQRect(rect);
    FillSolidRect(*painter, rc, g_ColorHeaderBack);
    GdiLine(*painter, rc.left, rc.bottom - 1, rc.left, rc.top, g_ColorHeaderLine);
    GdiLine(*painter, rc.left, rc.top, rc.right, rc.top, g_ColorHeaderLine);
    // Without a model the caption is empty; longer captions are cut to 255 characters.
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString().left(255) : QString();
    const int align =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt() : 0;
    painter->setFont(m_textFont);
    painter->setPen(toQColor(g_ColorHeaderText));
    RECT textRect = rc;
    // Only AlignRight is honoured; any other alignment, or none, centres the caption.
    DrawFittedText(*painter, text, textRect,
                   DT_SINGLELINE | DT_VCENTER | ((align & Qt::AlignRight) ? DT_RIGHT : DT_CENTER),
                   SmallestFontFor(QFontInfo(m_textFont).pixelSize()));
    painter->restore();
}

void CSkinListHeader::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The event is accepted without calling the base class, so QHeaderView's own double-click
    // handling never runs.
    e->accept();
}
