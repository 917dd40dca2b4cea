#pragma once
// The owner-drawn list inside a drop-down button's popup: one row per AddItem in the order added,
// each row painted in the list's back colour (the selection brush when selected) with the row's
// text colour. It reports a user's choice (a click released on a row, a key that moves the
// selection) through m_selChanged; a selection made by the program (SelectItem) is never reported.

#include "platform/WinTypes.h"

#include <QtGui/QFont>
#include <QtWidgets/QListWidget>

#include <functional>
#include <vector>

struct DropItemColors {
    BYTE separator = 0;
    COLORREF text = 0;
    COLORREF selectedText = 0;
};

class CDropList : public QListWidget {
public:
    explicit CDropList(QWidget* parent = nullptr);
    ~CDropList() override;

    // Appends a row with both colours g_ColorText; returns its index.
    int AddItem(const QString& text);
    // Scrolls the row to the top and selects it, reporting nothing.
    void SelectItem(int index);
    void SetBackColor(COLORREF color);
    // The selection brush becomes g_ColorDropText.
    void SetSelectColor();
    // Keeps the font, makes its bold copy and sets the row height: itemHeight, or the font's cell
    // height when 0.
    void SetFont(const QFont& font, int itemHeight = 0);

    bool HasFont() const { return m_bHasFont; }
    int ItemHeight() const { return m_nItemHeight; }
    int GetCount() const { return count(); }
    QString GetText(int index) const;

    // Paints row index into rect (the row's rectangle in viewport coordinates).
    void DrawItem(QPainter& p, int index, const QRect& rect, bool selected) const;

    int m_nSeparatorPending = 0;
    int m_nSelected = 0;
    std::vector<DropItemColors> m_items;
    RECT m_rcClient{};
    QFont m_font;
    QFont m_boldFont;
    COLORREF m_clrBack = RGB(255, 255, 255);
    COLORREF m_clrSelect = 0xEFF7F7;

    // Called on every change of the selection made by the user.
    std::function<void()> m_selChanged;

protected:
    void keyPressEvent(QKeyEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void applyColors();

    bool m_bHasFont = false;
    int m_nItemHeight = 16;
};
