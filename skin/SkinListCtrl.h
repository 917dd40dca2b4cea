#pragma once
// The report list of the skin: every cell painted by the list itself (type codes in their colours,
// the selected row in the accent colour, the rows its owner marks greyed with an underlined type
// code), multi-selection, and the clicks, double clicks, selection changes and
// column-0 header clicks posted to the parent as WM_USER / SkinNotify.

#include "platform/ui/WindowBase.h"
#include "skin/SkinListHeader.h"

#include <functional>
#include <optional>

#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtWidgets/QTableWidget>

inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;

// Colour and shown text of a cell by the type-code table.
struct ListCellStyle {
    COLORREF color = 0;
    QString text;
    bool typeCode = false;  // the text is one of the ten type codes
};
// How the owner's model marks its parking recordings in the type column: whether PM and PE are
// spelled out (else both show as P), and whether motion is green and event red (else motion purple
// and event green).
struct ListParkingMarks {
    bool spelledOut = false;
    bool motionGreen = false;
};
ListCellStyle ListCellStyleFor(const QString& text, const ListParkingMarks& marks, bool selected);

class CSkinListCtrl : public WindowBase<QTableWidget> {
public:
    explicit CSkinListCtrl(QWidget* parent = nullptr, int id = 0);

    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    int InsertItem(int item, const QString& text);
    // Appends count rows, each cell's text from text(row among them, column): one insertion and one
    // repaint for all of them, where InsertItem and SetItemText announce every row and cell.
    void AppendItems(int count, const std::function<QString(int row, int column)>& text);
    BOOL SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const;
    int GetItemCount() const { return rowCount(); }
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    UINT GetSelectedCount() const;
    void SetRowHeight(int height);
    void SetGridLines(bool on);

    int GetFirstSelected() const;
    void GetSelectedText(QString& out) const;
    int GetSelectedItems(QStringList& indexes, QStringList& texts, int column) const;

    CSkinListHeader* m_header;
    int m_nLastItem = -1;
    // Drawing width of column 0; 0 draws over the column's own width.
    int m_nColumn0Width = 0;
    int& m_nFirstColumnWidth = m_nColumn0Width;
    // How the cells show the parking type codes; the owner sets them for its model.
    ListParkingMarks m_parkingMarks;

    // Rows to grey: asked per painted cell; beginPass runs before each paint pass.
    void SetMarkedRows(std::function<bool(int row)> marked, std::function<void()> beginPass = nullptr);

    // The list as it is painted now (header and cells).
    QImage Render();
    // Paints one cell into rc (the delegate's hook).
    void paintCell(QPainter& p, QRect rc, int row, int column);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void post(int code, LPARAM value);
    void reselectLast();
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    // The cells' faces, made for the first cell painted: a list shown empty loads none of them.
    struct CellFonts {
        QFont normal;
        QFont small;
        QFont bold;
        QFont boldUnderline;
    };
    const CellFonts& cellFonts();
    QString m_cellFace;  // the interface face when the list was made
    std::optional<CellFonts> m_cellFonts;

    bool m_bDoubleClicked = false;
    std::function<bool(int)> m_rowMarked;
    std::function<void()> m_beginPass;
};
