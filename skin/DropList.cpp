/*
 * Shows rows painted entirely by CDropList::DrawItem, reached through a private item delegate that
 * also gives every row one size. AddItem keeps m_items, one colour entry per row, in step with the
 * widget's rows, and DrawItem reads both. SetBackColor, SetSelectColor and SetFont change what
 * later paints use. Selection changes made by the user are passed on to m_selChanged.
 */
#include "skin/DropList.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include <QtGui/QFontInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// Sends every row's painting to the list and gives every row the viewport's width and the list's
// ItemHeight, which the uniform item sizes set in the constructor depend on.
class DropItemDelegate : public QStyledItemDelegate {
public:
    explicit DropItemDelegate(CDropList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_list->DrawItem(*p, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_list->viewport()->width(), m_list->ItemHeight());
    }

private:
    CDropList* m_list;
};

}  // namespace

CDropList::CDropList(QWidget* parent) : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setMouseTracking(false);
    setItemDelegate(new DropItemDelegate(this));
    applyColors();
}

CDropList::~CDropList() = default;

int CDropList::AddItem(const QString& text)
{
    // The colour entry goes in before the row, because DrawItem paints nothing for a row that has
    // no entry.
    m_items.push_back(DropItemColors{0, g_ColorText, g_ColorText});
    addItem(text);
    // A row too long for the list ends in "…" when drawn; the tooltip shows it whole.
    item(count() - 1)->setToolTip(text);
    return count() - 1;
}

void CDropList::SelectItem(int index)
{
    if (index >= 0 && index < count()) {
        setCurrentRow(index);
        scrollToItem(item(index), QAbstractItemView::PositionAtTop);
    } else {
        // An index out of range clears the current row instead of keeping the old one.
        setCurrentRow(-1);
    }
}

void CDropList::SetBackColor(COLORREF color)
{
    m_clrBack = color;
    applyColors();
}

void CDropList::SetSelectColor()
{
    m_clrSelect = g_ColorDropText;
    viewport()->update();
}

void CDropList::SetFont(const QFont& font, int itemHeight)
{
    m_font = font;
    m_bHasFont = true;
    QWidget::setFont(font);
    m_boldFont = font;
    m_boldFont.setWeight(QFont::Bold);
    if (itemHeight <= 0) {
        const QFontMetrics metrics(font);
        itemHeight = metrics.ascent() + metrics.descent();
    }
    // The height is at least one pixel, and doItemsLayout makes the view ask the delegate's
    // sizeHint again so rows take the new height.
    m_nItemHeight = std::max(1, itemHeight);
    doItemsLayout();
    viewport()->update();
}

QString CDropList::GetText(int index) const
{
    const QListWidgetItem* row = item(index);
    return row ? row->text() : QString();
}

void CDropList::applyColors()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(m_clrBack));
    pal.setColor(QPalette::Window, toQColor(m_clrBack));
    setPalette(pal);
    viewport()->update();
}

void CDropList::DrawItem(QPainter& p, int index, const QRect& rect, bool selected) const
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    const DropItemColors& colors = m_items[size_t(index)];
    RECT rc = fromQRect(rect);
    // Grown by one pixel each way so that the back-coloured outline falls just outside the row and
    // the brush covers all of it.
    const RECT frame{rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1};
    GdiRectangle(p, frame, m_clrBack, selected ? m_clrSelect : m_clrBack);
    p.save();
    if (m_bHasFont)
        p.setFont(m_font);
    p.setPen(toQColor(selected ? colors.selectedText : colors.text));
    RECT text{rc.left + 4, rc.top, rc.right - 5, rc.bottom};
    // Inset 4 pixels left and 5 right, the text shrinks one pixel size at a time down to two
    // thirds of its size, but not below kSmallestLabelFont, then gets an ellipsis if it still does
    // not fit.
    DrawFittedText(p, GetText(index), text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
                   SmallestFontFor(QFontInfo(p.font()).pixelSize()));
    p.restore();
}

void CDropList::keyPressEvent(QKeyEvent* e)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    // Only a key that moves the current row is reported, so Up on the first row stays silent.
    if (currentRow() != before && m_selChanged)
        m_selChanged();
}

void CDropList::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    QListWidgetItem* row = itemAt(e->position().toPoint());
    if (!row)
        return;
    // Every left release over a row is reported, even on the row that was already current.
    setCurrentItem(row);
    if (m_selChanged)
        m_selChanged();
}

void CDropList::resizeEvent(QResizeEvent* e)
{
    QListWidget::resizeEvent(e);
    m_rcClient = fromQRect(rect());
}
