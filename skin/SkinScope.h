#pragma once
// The black panel under the G-sensor graph: three columns of sample values (time, X, Y, Z and the
// vector norm) in the graph's series colours. It paints only the fifteen texts it is given; which
// rows show and how tall they are follows the rows of the graph, which its owner hands it.

#include "platform/ui/Wnd.h"

#include <QtCore/QString>

#include <vector>

// One shown row of a column: its index (0 time .. 4 norm), its top and its colour.
struct ScopeRow {
    int row;
    int top;
    COLORREF color;
    friend bool operator==(const ScopeRow&, const ScopeRow&) = default;
};
// graphRows: 3 (the three axes), 4 (a text row above them) or 5 (and the vector norm below).
std::vector<ScopeRow> ScopeRowsFor(int graphRows, int height);
// The text height of the panel's Arial font for the graph's rows.
int ScopeFontHeight(int graphRows);

class CSkinScope : public CWnd {
public:
    explicit CSkinScope(QWidget* parent = nullptr, int id = 0);

    // Text k is row k % 5 of column k / 5.
    void SetTexts(const QString (&texts)[15]);

    RECT m_rcClient{};
    QString m_texts[15];
    // The rows of the graph whose values the panel shows (3, 4 or 5); they decide the rows and the font.
    int m_nGraphRows = 4;

    // The panel as it is painted now.
    QImage Render();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};
