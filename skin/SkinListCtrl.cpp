/*
 * Paints a table widget cell by cell through its own delegate, and maps list-control style calls
 * (insert, text, state, selection) onto the table and its selection model. Selection changes,
 * clicks, double clicks and column-0 header clicks are posted to the parent as WM_USER, with a
 * SkinNotify code in wParam and a row in lParam. m_nLastItem follows the last row whose selection
 * changed or that was double-clicked, and a click on empty space selects that row again. The
 * owner's marked-rows predicate and the parking marks feed paintCell, which looks each cell's text
 * up in the type-code table.
 */
#include "skin/SkinListCtrl.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/SkinCodes.h"
#include "skin/SkinPalette.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyledItemDelegate>

#include <set>

// The first exact match in the table wins, so "N_" is never taken for "N". Example: "PM" with
// neither mark set shows "P" in purple; with both set it shows "PM" in green. Any other text keeps
// its words and gets the accent colour, or the accent-text colour on a selected row.
ListCellStyle ListCellStyleFor(const QString& text, const ListParkingMarks& marks, bool selected)
{
    const bool longCodes = marks.spelledOut;
    struct Code {
        const char* stored;
        COLORREF color;
        const char* shown;
    };
    const Code codes[] = {
        {"N", g_ColorBlue, "N"},
        {"N_", g_ColorGrey, "N"},
        {"E", g_ColorRed, "E"},
        {"E_", g_ColorGrey, "E"},
        {"PM", marks.motionGreen ? g_ColorGreen : g_ColorPurple, longCodes ? "PM" : "P"},
        {"PV", g_ColorRed, "P"},
        {"PE", marks.motionGreen ? g_ColorRed : g_ColorGreen, longCodes ? "PE" : "P"},
        {"P", g_ColorGreen, "P"},
        {"P_", g_ColorGrey, "P"},
        {"U", g_ColorGraph2, "U"},
    };
    for (const Code& code : codes) {
        if (text == QLatin1String(code.stored))
            return {code.color, QString::fromLatin1(code.shown), true};
    }
    return {selected ? g_ColorAccentText : g_ColorAccent, text, false};
}

namespace {

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(CSkinListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}
    // Every cell goes through paintCell, so the style's own selection and focus drawing is never
    // used.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_list->paintCell(*painter, option.rect, index.row(), index.column());
    }

private:
    CSkinListCtrl* m_list;
};

}  // namespace

CSkinListCtrl::CSkinListCtrl(QWidget* parent, int id) : WindowBase<QTableWidget>(parent)
{
    SetDlgCtrlID(id);
    m_cellFace = g_UiFaceName;

    m_header = new CSkinListHeader(this);
    m_header->m_textFont = font();
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(g_ColorListBack));
    setPalette(pal);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CSkinListCtrl::onSelectionChanged);
    // Only the first column's header reports a click, and lParam is the list's id.
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0)
            post(SN_LIST_COLUMN_CLICK, GetDlgCtrlID());
    });
}

void CSkinListCtrl::post(int code, LPARAM value)
{
    PostMessage(parentWidget(), WM_USER, WPARAM(code), value);
}

int CSkinListCtrl::InsertColumn(int column, const QString& heading, int format, int width)
{
    // An out-of-range position appends or prepends instead of failing. Right alignment wins when
    // both the right and centre bits are set.
    column = std::clamp(column, 0, columnCount());
    insertColumn(column);
    auto* item = new QTableWidgetItem(heading);
    item->setTextAlignment(format & LVCFMT_RIGHT    ? Qt::AlignRight
                           : format & LVCFMT_CENTER ? Qt::AlignHCenter
                                                    : Qt::AlignLeft);
    setHorizontalHeaderItem(column, item);
    if (width >= 0)
        setColumnWidth(column, width);
    return column;
}

int CSkinListCtrl::InsertItem(int item, const QString& text)
{
    item = std::clamp(item, 0, rowCount());
    insertRow(item);
    // Only the columns that exist now get cells. A column added later has none until SetItemText
    // makes one, and GetItemText reads a missing cell as empty.
    for (int c = 0; c < columnCount(); ++c)
        setItem(item, c, new QTableWidgetItem(c == 0 ? text : QString()));
    return item;
}

void CSkinListCtrl::AppendItems(int count, const std::function<QString(int, int)>& text)
{
    const int first = rowCount();
    const int columns = columnCount();
    // A zero or negative count changes nothing. With no columns the rows are still added, just
    // empty.
    if (count <= 0)
        return;
    setRowCount(first + count);
    if (columns == 0)
        return;
    {
        // Each cell set would tell the view of its change; the view hears of all of them at once below.
        const QSignalBlocker quiet(model());
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < columns; ++c)
                setItem(first + r, c, new QTableWidgetItem(text(r, c)));
        }
    }
    // setRowCount above already announced the rows; this one range covers every cell set while the
    // model was silent.
    emit model()->dataChanged(model()->index(first, 0), model()->index(first + count - 1, columns - 1));
}

BOOL CSkinListCtrl::SetItemText(int item, int subItem, const QString& text)
{
    if (item < 0 || item >= rowCount() || subItem < 0 || subItem >= columnCount())
        return FALSE;
    if (QTableWidgetItem* cell = this->item(item, subItem))
        cell->setText(text);
    else
        setItem(item, subItem, new QTableWidgetItem(text));
    return TRUE;
}

QString CSkinListCtrl::GetItemText(int item, int subItem) const
{
    const QTableWidgetItem* cell = this->item(item, subItem);
    return cell ? cell->text() : QString();
}

BOOL CSkinListCtrl::DeleteItem(int item)
{
    if (item < 0 || item >= rowCount())
        return FALSE;
    removeRow(item);
    return TRUE;
}

BOOL CSkinListCtrl::DeleteAllItems()
{
    // Clearing the selection first posts SN_LIST_ITEM_CHANGED for each selected row while those
    // rows still exist.
    clearSelection();
    setRowCount(0);
    return TRUE;
}

BOOL CSkinListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    if (item < 0 || item >= rowCount())
        return FALSE;
    if (mask & LVIS_SELECTED) {
        const auto command =
            (state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
        selectionModel()->select(model()->index(item, 0), command | QItemSelectionModel::Rows);
    }
    // Focus can only be moved here, and NoUpdate keeps the selection as it is.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        selectionModel()->setCurrentIndex(model()->index(item, 0), QItemSelectionModel::NoUpdate);
    return TRUE;
}

UINT CSkinListCtrl::GetItemState(int item, UINT mask) const
{
    if (item < 0 || item >= rowCount())
        return 0;
    UINT state = 0;
    if (selectionModel()->isRowSelected(item, QModelIndex()))
        state |= LVIS_SELECTED;
    if (currentIndex().isValid() && currentIndex().row() == item)
        state |= LVIS_FOCUSED;
    return state & mask;
}

UINT CSkinListCtrl::GetSelectedCount() const
{
    return UINT(selectionModel()->selectedRows().size());
}

void CSkinListCtrl::SetRowHeight(int height)
{
    // A minimum of 1 lets heights below the header's default minimum take effect, and Fixed keeps
    // the user from resizing rows.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void CSkinListCtrl::SetGridLines(bool on)
{
    setShowGrid(on);
}

int CSkinListCtrl::GetFirstSelected() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (selectionModel()->isRowSelected(row, QModelIndex()))
            return row;
    }
    return -1;
}

void CSkinListCtrl::GetSelectedText(QString& out) const
{
    const int row = GetFirstSelected();
    out = row < 0 ? QString() : GetItemText(row, 0);
}

int CSkinListCtrl::GetSelectedItems(QStringList& indexes, QStringList& texts, int column) const
{
    indexes.clear();
    texts.clear();
    for (int row = 0; row < rowCount(); ++row) {
        if (!selectionModel()->isRowSelected(row, QModelIndex()))
            continue;
        indexes << QString::number(row);
        texts << GetItemText(row, column);
    }
    // The count comes from the selection model's rows, matching the entries collected.
    return int(GetSelectedCount());
}

void CSkinListCtrl::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Losses first, so that the remembered item ends on the newly selected row.
    for (const QItemSelection* part : {&deselected, &selected}) {
        // indexes holds one entry per cell, so the set collapses them to each row once, in
        // ascending order. Example: with row 2 selected, a click on row 5 posts 2 and then 5,
        // leaving m_nLastItem at 5.
        std::set<int> rows;
        for (const QModelIndex& index : part->indexes())
            rows.insert(index.row());
        for (int row : rows) {
            m_nLastItem = row;
            post(SN_LIST_ITEM_CHANGED, row);
        }
    }
}

void CSkinListCtrl::reselectLast()
{
    // The remembered row may have been deleted since, so it is checked against the current row
    // count.
    if (m_nLastItem < 0 || m_nLastItem >= rowCount())
        return;
    selectionModel()->select(model()->index(m_nLastItem, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CSkinListCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    // The base handler runs first, so the selection already reflects this click; rowAt gives -1
    // below the last row.
    WindowBase<QTableWidget>::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const int row = rowAt(e->position().toPoint().y());
    // The release that ends a double click is no click of its own.
    if (m_bDoubleClicked) {
        m_bDoubleClicked = false;
        if (row < 0)
            reselectLast();
        return;
    }
    if (row >= 0) {
        post(SN_LIST_CLICK, row);
    } else {
        reselectLast();
        post(SN_LIST_CLICK_EMPTY, -1);
    }
}

void CSkinListCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    WindowBase<QTableWidget>::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // The flag makes the release that follows skip its click post.
    m_bDoubleClicked = true;
    const int row = rowAt(e->position().toPoint().y());
    // A double click below the rows posts nothing, but it still swallows the next release's click.
    if (row >= 0) {
        m_nLastItem = row;
        post(SN_LIST_DBLCLK, row);
    }
}

void CSkinListCtrl::SetMarkedRows(std::function<bool(int)> marked, std::function<void()> beginPass)
{
    m_rowMarked = std::move(marked);
    m_beginPass = std::move(beginPass);
    viewport()->update();
}

void CSkinListCtrl::paintEvent(QPaintEvent* e)
{
    // beginPass runs once before the cells are painted, so the marked predicate can rely on state
    // it prepares per pass.
    if (m_beginPass)
        m_beginPass();
    WindowBase<QTableWidget>::paintEvent(e);
}

QImage CSkinListCtrl::Render()
{
    return grab().toImage().convertToFormat(QImage::Format_RGB32);
}

const CSkinListCtrl::CellFonts& CSkinListCtrl::cellFonts()
{
    // Built once and kept, from the face captured at construction, so a later change of the
    // interface face does not reach this list.
    if (!m_cellFonts) {
        CellFonts fonts;
        fonts.normal = CreateSkinFont(15, 400, m_cellFace);
        fonts.small = CreateSkinFont(12, 400, m_cellFace);
        fonts.bold = CreateSkinFont(15, 700, m_cellFace);
        fonts.boldUnderline = fonts.bold;
        fonts.boldUnderline.setUnderline(true);
        m_cellFonts = fonts;
    }
    return *m_cellFonts;
}

void CSkinListCtrl::paintCell(QPainter& p, QRect rc, int row, int column)
{
    // A set column-0 drawing width overrides the delegate's rectangle, so the text centres within
    // it.
    if (column == 0 && m_nColumn0Width > 0)
        rc.setWidth(m_nColumn0Width);
    const QString text = GetItemText(row, column);
    const bool selected = selectionModel()->isRowSelected(row, QModelIndex());
    const ListCellStyle style = ListCellStyleFor(text, m_parkingMarks, selected);
    // A greyed row underlines only its type code, in the bold column-0 font; other columns never
    // underline.
    const bool listed = m_rowMarked && m_rowMarked(row);
    const bool underline = listed && style.typeCode;

    const CellFonts& fonts = cellFonts();
    p.save();
    if (column == 0)
        p.setFont(underline ? fonts.boldUnderline : fonts.bold);
    else
        p.setFont(text.contains('~') ? fonts.small : fonts.normal);
    const RECT cell = fromQRect(rc);
    // Selection beats marking: a selected marked row is painted in the accent colour.
    FillSolidRect(p, cell, selected ? g_ColorAccent : listed ? RGB(0xC6, 0xC6, 0xC6) : g_ColorListBack);
    p.setPen(toQColor(style.color));
    // A text wider than its cell (a row name in a wide face) steps down to a readable size.
    DrawFittedText(p, style.text, cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                   SmallestFontFor(QFontInfo(p.font()).pixelSize()));
    p.restore();
}
