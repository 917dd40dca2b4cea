#include "skin/SkinScope.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "skin/SkinPalette.h"

#include <gtest/gtest.h>

namespace {

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// Pixels close to a colour inside a box of the image (smoothed text edges count when near enough).
int countIn(const QImage& img, QRect box, COLORREF color)
{
    const QColor want = toQColor(color);
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = QColor::fromRgb(img.pixel(x, y));
            n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                     std::abs(c.blue() - want.blue()) <
                 60;
        }
    return n;
}

}  // namespace

TEST(SkinScope, RowsByModel)
{
    EXPECT_EQ(ScopeRowsFor(ModelGraphRows(303), 60),
              (std::vector<ScopeRow>{{1, 0, g_ColorGraph1}, {2, 20, g_ColorGraph2}, {3, 40, g_ColorGraph3}}));
    EXPECT_EQ(ScopeRowsFor(ModelGraphRows(205), 62), (std::vector<ScopeRow>{{0, 0, g_ColorText},
                                                                            {1, 12, g_ColorGraph1},
                                                                            {2, 24, g_ColorGraph2},
                                                                            {3, 36, g_ColorGraph3},
                                                                            {4, 48, g_ColorGraph4}}));
    EXPECT_EQ(
        ScopeRowsFor(ModelGraphRows(304), 62),
        (std::vector<ScopeRow>{
            {0, 0, g_ColorText}, {1, 15, g_ColorGraph1}, {2, 30, g_ColorGraph2}, {3, 45, g_ColorGraph3}}));
    EXPECT_EQ(ScopeFontHeight(ModelGraphRows(101)), 15);
    EXPECT_EQ(ScopeFontHeight(ModelGraphRows(205)), 13);
    EXPECT_EQ(ScopeFontHeight(ModelGraphRows(306)), 14);
}

TEST(SkinScope, FrameDividersAndShownTexts)
{
    CSkinScope scope;
    scope.resize(181, 80);  // not a multiple of 3: the last divider falls inside the right edge
    QImage img = scope.Render();
    const int w = 181 / 3;
    for (int x : {0, w, 2 * w, 3 * w, 180})
        EXPECT_EQ(img.pixel(x, 40), px(g_ColorText)) << x;
    EXPECT_EQ(img.pixel(90, 0), px(g_ColorText));
    EXPECT_EQ(img.pixel(90, 79), px(g_ColorText));
    EXPECT_EQ(img.pixel(w + 1, 40), px(g_ColorAccentText));
    EXPECT_EQ(img.pixel(179, 40), px(g_ColorAccentText));
    // Empty texts: only the frame and dividers.
    EXPECT_EQ(countIn(img, QRect(1, 1, w - 1, 78), g_ColorText), 0);

    QString texts[15];
    for (int k = 0; k < 15; ++k)
        texts[k] = "8888";
    scope.SetTexts(texts);
    struct Case {
        int model;
        bool timeShown, normShown;
    };
    for (const Case& c : {Case{303, false, false}, Case{205, true, true}, Case{304, true, false}}) {
        SCOPED_TRACE(c.model);
        scope.m_nGraphRows = ModelGraphRows(c.model);
        img = scope.Render();
        for (int k = 0; k < 3; ++k) {
            const QRect column(k * w + 1, 1, w - 2, 78);
            EXPECT_EQ(countIn(img, column, g_ColorText) > 0, c.timeShown);
            EXPECT_EQ(countIn(img, column, g_ColorGraph4) > 0, c.normShown);
            EXPECT_GT(countIn(img, column, g_ColorGraph1), 0);
        }
    }
}

// Samples without a time (text samples, MP4 boxes) leave the time row empty: the value rows then
// fill the panel from its top rather than sit under an empty band.
TEST(SkinScope, ValueRowsTakeTheTimeRowsPlaceWhenNoTimeIsShown)
{
    CSkinScope scope;
    scope.resize(300, 62);
    scope.m_nGraphRows = ModelGraphRows(304);
    QString texts[15];
    for (int k = 0; k < 3; ++k) {
        texts[k * 5 + 1] = "X 8888";
        texts[k * 5 + 2] = "Y 8888";
        texts[k * 5 + 3] = "Z 8888";
    }
    scope.SetTexts(texts);
    QImage img = scope.Render();
    const QRect topQuarter(1, 1, 98, 14);
    const QRect bottomQuarter(1, 47, 98, 14);
    EXPECT_GT(countIn(img, topQuarter, g_ColorGraph1), 0);
    EXPECT_GT(countIn(img, bottomQuarter, g_ColorGraph3), 0);
    // With a time shown, the time takes the top row and X the second.
    for (int k = 0; k < 3; ++k)
        texts[k * 5] = "2024-03-02 14:05:01";
    scope.SetTexts(texts);
    img = scope.Render();
    EXPECT_GT(countIn(img, topQuarter, g_ColorText), 0);
    EXPECT_EQ(countIn(img, topQuarter, g_ColorGraph1), 0);
}
