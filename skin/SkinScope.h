#pragma once
// The black panel under the G-sensor graph: three columns of sample values (time, X, Y, Z and the
// vector norm) in the graph's series colours. It paints only the fifteen texts it is given; which
// rows show and how tall they are depends on the model.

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
std::vector<ScopeRow> ScopeRowsFor(int modelCode, int height);
// The text height of the panel's Arial font for a model.
int ScopeFontHeight(int modelCode);

class CSkinScope : public CWnd {
public:
    explicit CSkinScope(QWidget* parent = nullptr, int id = 0);

    // Text k is row k % 5 of column k / 5.
    void SetTexts(const QString (&texts)[15]);

    RECT m_rcClient{};
    QString m_texts[15];
    // The model whose telemetry the panel shows; it decides the rows and the font.
    int m_nModelCode = 0;

    // The panel as it is painted now.
    QImage Render();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};
