#include "skin/SkinScope.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/OffscreenImage.h"
#include "skin/SkinPalette.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

std::vector<ScopeRow> ScopeRowsFor(int graphRows, int height)
{
    const COLORREF graph[4] = {g_ColorGraph1, g_ColorGraph2, g_ColorGraph3, g_ColorGraph4};
    std::vector<ScopeRow> rows;
    if (graphRows == 3) {
        const int a = int(std::trunc(height / 3.0));
        for (int r = 1; r <= 3; ++r)
            rows.push_back({r, (r - 1) * a, graph[r - 1]});
        return rows;
    }
    const int count = graphRows;
    const int a = int(std::trunc(height / double(count)));
    rows.push_back({0, 0, g_ColorText});
    for (int r = 1; r < count; ++r)
        rows.push_back({r, r * a, graph[r - 1]});
    return rows;
}

namespace {
constexpr int kScopeSmallestFont = 10;
}  // namespace

int ScopeFontHeight(int graphRows)
{
    switch (graphRows) {
        case 3:
            return 15;
        case 5:
            return 13;
        default:
            return 14;
    }
}

CSkinScope::CSkinScope(QWidget* parent, int id) : CWnd(parent)
{
    SetDlgCtrlID(id);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinScope::SetTexts(const QString (&texts)[15])
{
    for (int i = 0; i < 15; ++i)
        m_texts[i] = texts[i];
    update();
}

void CSkinScope::resizeEvent(QResizeEvent*)
{
    m_rcClient = GetClientRect();
}

QImage CSkinScope::Render()
{
    return grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void CSkinScope::paintEvent(QPaintEvent*)
{
    m_rcClient = GetClientRect();
    const int w = m_rcClient.right - m_rcClient.left;
    const int h = m_rcClient.bottom - m_rcClient.top;
    if (w <= 0 || h <= 0)
        return;
    OffscreenImage dc(w, h, g_ColorAccentText, devicePixelRatioF());
    QPainter& p = dc.painter();
    const int l = m_rcClient.left, t = m_rcClient.top, r = m_rcClient.right - 1, b = m_rcClient.bottom - 1;
    GdiLine(p, l, t, l, b, g_ColorText);
    GdiLine(p, l, b, r, b, g_ColorText);
    GdiLine(p, r, b, r, t, g_ColorText);
    GdiLine(p, r, t, l, t, g_ColorText);
    const int third = w / 3;
    for (int k = 1; k <= 3; ++k)
        GdiLine(p, k * third, t, k * third, b, g_ColorText);

    // Every value in one size: the model's, or a smaller one where a value would not fit its cell
    // inside the panel's lines.
    std::vector<ScopeRow> rows = ScopeRowsFor(m_nGraphRows, h);
    // Samples without a time leave the time row empty: the value rows then share the whole height
    // rather than sit under an empty band.
    const bool noTime = !rows.empty() && rows.front().row == 0 && m_texts[0].isEmpty() &&
                        m_texts[5].isEmpty() && m_texts[10].isEmpty();
    if (noTime && rows.size() > 1) {
        rows.erase(rows.begin());
        const int a = int(std::trunc(h / double(rows.size())));
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].top = int(i) * a;
    }
    constexpr UINT kFlags = DT_VCENTER | DT_SINGLELINE;
    const auto cell = [&](int k, std::size_t i) {
        // A row may take the first pixel line of the next, and the last one the frame's line: the
        // lines of tall Hangul and kana need it where five rows share the panel, and glyphs start
        // below their ascent.
        const int bottom = i + 1 < rows.size() ? rows[i + 1].top + 1 : h;
        return RECT{k * third + 3, std::max(rows[i].top, 1), (k + 1) * third, bottom};
    };
    QFont font = CreateSkinFont(ScopeFontHeight(m_nGraphRows), 400, QStringLiteral("Arial"));
    // Five rows in a panel of 51 pixels leave 10 a row: the figures may go one pixel below the
    // captions' smallest size.
    const int floor = std::min(font.pixelSize(), kScopeSmallestFont);
    const auto allFit = [&] {
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (!TextFitsBox(font, m_texts[k * 5 + rows[i].row], cell(k, i), kFlags))
                    return false;
        return true;
    };
    while (font.pixelSize() > floor && !allFit())
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        p.setPen(toQColor(rows[i].color));
        for (int k = 0; k < 3; ++k)
            DrawFittedText(p, m_texts[k * 5 + rows[i].row], cell(k, i), kFlags, floor);
    }
    QPainter target(this);
    dc.copyTo(target, 0, 0);
}
