#include "skin/TextProgressCtrl.h"

#include "platform/ui/ColorConvert.h"
#include "platform/ui/SysColors.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

namespace {

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// A bar with distinct colours for its four roles, so that every pixel tells which one painted it.
struct ColoredBar {
    CTextProgressCtrl bar;
    static constexpr COLORREF kBar = RGB(0, 0, 200);
    static constexpr COLORREF kBack = RGB(0, 200, 0);
    static constexpr COLORREF kText = RGB(250, 250, 0);
    static constexpr COLORREF kTextOnBar = RGB(250, 0, 250);

    explicit ColoredBar(QSize size)
    {
        bar.resize(size);
        bar.SetBarColor(kBar);
        bar.SetBkColor(kBack);
        bar.SetTextColor(kText);
        bar.SetTextBkColor(kTextOnBar);
    }
};

}  // namespace

TEST(TextProgressMessages, RangePositionAndStep)
{
    CTextProgressCtrl bar;
    // 16-bit words in, the old range packed the same way out.
    EXPECT_EQ(bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100)), MAKELPARAM(0, 100));
    EXPECT_EQ(bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(10, 60000)), MAKELPARAM(0, 100));
    PBRANGE range{};
    EXPECT_EQ(bar.SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 10);
    EXPECT_EQ(range.iLow, 10);
    EXPECT_EQ(range.iHigh, 60000);
    EXPECT_EQ(bar.SendMessage(PBM_GETRANGE, FALSE, 0), 60000);
    EXPECT_EQ(bar.SendMessage(PBM_SETRANGE32, 0, 100), MAKELPARAM(10, 60000));

    struct Case {
        int start;
        UINT message;
        int wParam;
        int expectedPos;
    };
    const Case cases[] = {
        {37, PBM_SETPOS, 150, 100},  {37, PBM_SETPOS, -5, 0}, {37, PBM_DELTAPOS, 10, 47},
        {95, PBM_DELTAPOS, 10, 100}, {95, PBM_STEPIT, 0, 5},  // step 10 wraps past the maximum
        {100, PBM_STEPIT, 0, 10},
    };
    for (const Case& c : cases) {
        bar.SetPos(c.start);
        EXPECT_EQ(bar.SendMessage(c.message, WPARAM(c.wParam), 0), c.start) << c.message << " " << c.wParam;
        EXPECT_EQ(bar.GetPos(), c.expectedPos) << c.message << " " << c.wParam;
    }
    EXPECT_EQ(bar.SetStep(-10), 10);
    bar.SetPos(5);
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 95);  // below the minimum wraps to the top
}

TEST(TextProgressMessages, MarqueeRaisesTheUpperBoundAndHidesTheText)
{
    CTextProgressCtrl bar;
    EXPECT_EQ(bar.SetShowText(TRUE), TRUE);
    EXPECT_EQ(bar.SetMarquee(TRUE, 30), TRUE);
    EXPECT_TRUE(bar.GetStyle() & PBS_MARQUEE);
    EXPECT_TRUE(bar.HasTimer(1));
    bar.SetPos(150);
    EXPECT_EQ(bar.GetPos(), 120);
    bar.SetMarqueeLength(50);
    bar.SetPos(500);
    EXPECT_EQ(bar.GetPos(), 150);

    EXPECT_EQ(bar.SetMarquee(FALSE, 0), FALSE);
    EXPECT_FALSE(bar.GetStyle() & PBS_MARQUEE);
    EXPECT_FALSE(bar.HasTimer(1));
    bar.SetPos(150);
    EXPECT_EQ(bar.GetPos(), 100);
    // Turning the marquee off leaves the percentage off until asked for.
    EXPECT_EQ(bar.SetShowText(TRUE), FALSE);
}

TEST(TextProgressMessages, ColoursReturnOldValuesAndResolveUnsetOnes)
{
    CTextProgressCtrl bar;
    EXPECT_EQ(bar.GetBarColor(), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(bar.GetBkColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(bar.GetTextColor(), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(bar.GetTextBkColor(), GetSysColor(COLOR_WINDOW));

    EXPECT_EQ(bar.SetBarColor(RGB(1, 2, 3)), kColorUnset);
    EXPECT_EQ(bar.SetBarColor(kColorUnset), RGB(1, 2, 3));
    EXPECT_EQ(bar.GetBarColor(), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(bar.SetBkColor(RGB(4, 5, 6)), kColorUnset);
    EXPECT_EQ(bar.GetBkColor(), RGB(4, 5, 6));
    EXPECT_EQ(bar.SetTextColor(RGB(7, 8, 9)), kColorUnset);
    EXPECT_EQ(bar.GetTextColor(), RGB(7, 8, 9));
    EXPECT_EQ(bar.SetTextBkColor(RGB(10, 11, 12)), kColorUnset);
    EXPECT_EQ(bar.GetTextBkColor(), RGB(10, 11, 12));
    EXPECT_EQ(bar.SetTextPos(0), 1);
    EXPECT_EQ(bar.SetTextPos(2), 0);
    // Messages from elsewhere reach the same handling.
    EXPECT_EQ(::SendMessage(&bar, TPCM_GETBKCOLOR, 0, 0), LRESULT(RGB(4, 5, 6)));
}

TEST(TextProgressPaint, HorizontalBarEdgeAndTextColours)
{
    ColoredBar b(QSize(204, 24));
    b.bar.SetPos(37);
    const QImage img = b.bar.Render();
    // The flat sunken edge, then the bar over 37 of the inner 200 pixels.
    EXPECT_EQ(img.pixel(0, 0), px(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(img.pixel(1, 1), px(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(img.pixel(2, 3), px(ColoredBar::kBar));
    EXPECT_EQ(img.pixel(2 + 74 - 1, 3), px(ColoredBar::kBar));
    EXPECT_EQ(img.pixel(2 + 74, 3), px(ColoredBar::kBack));
    EXPECT_EQ(img.pixel(201, 20), px(ColoredBar::kBack));

    // The text lies across the bar's edge at 50%: red only comes from text, and a text pixel on
    // the bar is blended from magenta (no green) while one beside it is from yellow (no blue).
    b.bar.SetPos(50);
    const QImage half = b.bar.Render();
    int onBar = 0, onBack = 0;
    for (int y = 2; y < 22; ++y) {
        for (int x = 2; x < 202; ++x) {
            const QColor c = QColor::fromRgb(half.pixel(x, y));
            if (c.red() == 0)
                continue;
            if (x < 102) {
                EXPECT_EQ(c.green(), 0) << x << "," << y;
                ++onBar;
            } else {
                EXPECT_EQ(c.blue(), 0) << x << "," << y;
                ++onBack;
            }
        }
    }
    EXPECT_GT(onBar, 0);
    EXPECT_GT(onBack, 0);
}

TEST(TextProgressPaint, VerticalBarGrowsUpwards)
{
    ColoredBar b(QSize(24, 104));
    b.bar.ModifyStyle(0, PBS_VERTICAL);
    b.bar.SetShowText(FALSE);
    b.bar.SetPos(25);
    const QImage img = b.bar.Render();
    // Inner rectangle rows 2..101; the bar covers its bottom 25.
    EXPECT_EQ(img.pixel(10, 101), px(ColoredBar::kBar));
    EXPECT_EQ(img.pixel(10, 77), px(ColoredBar::kBar));
    EXPECT_EQ(img.pixel(10, 76), px(ColoredBar::kBack));
    EXPECT_EQ(img.pixel(10, 2), px(ColoredBar::kBack));

    // The rotated percentage: taller than wide, inside the bar.
    b.bar.SetShowText(TRUE);
    b.bar.SetPos(100);
    const QImage text = b.bar.Render();
    int top = 1000, bottom = -1, left = 1000, right = -1;
    for (int y = 2; y < 102; ++y)
        for (int x = 2; x < 22; ++x)
            if (text.pixel(x, y) != px(ColoredBar::kBar)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, right - left);
}

TEST(TextProgressPaint, MarqueeBlockAndEmptyRange)
{
    ColoredBar b(QSize(104, 20));
    b.bar.SetMarquee(TRUE, 1000);
    b.bar.SetPos(50);
    const QImage img = b.bar.Render();
    // Leading edge at 2 + 50, reaching back 20 pixels.
    EXPECT_EQ(img.pixel(2 + 29, 10), px(ColoredBar::kBack));
    EXPECT_EQ(img.pixel(2 + 30, 10), px(ColoredBar::kBar));
    EXPECT_EQ(img.pixel(2 + 49, 10), px(ColoredBar::kBar));
    EXPECT_EQ(img.pixel(2 + 50, 10), px(ColoredBar::kBack));
    // Past the end the block is clipped to the inner rectangle.
    b.bar.SetPos(110);
    const QImage end = b.bar.Render();
    EXPECT_EQ(end.pixel(2 + 89, 10), px(ColoredBar::kBack));
    EXPECT_EQ(end.pixel(2 + 90, 10), px(ColoredBar::kBar));
    EXPECT_EQ(end.pixel(101, 10), px(ColoredBar::kBar));
    EXPECT_EQ(end.pixel(103, 10), px(GetSysColor(COLOR_BTNSHADOW)));

    b.bar.SetRange(50, 50);
    const QImage empty = b.bar.Render();
    EXPECT_EQ(empty.pixel(0, 0), px(RGB(255, 255, 255)));
    EXPECT_EQ(empty.pixel(50, 10), px(RGB(255, 255, 255)));
}

TEST(TextProgressMarquee, TimerBouncesWithOneDirectionForAllBars)
{
    EXPECT_EQ(g_MarqueeDirection, 1);
    CTextProgressCtrl bar;
    bar.SetMarquee(TRUE, 10);
    bar.SetPos(118);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_MarqueeDirection == -1; }, 60000));
    EXPECT_GE(bar.GetPos(), 119);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.GetPos() <= 115; }, 60000));

    // A second bar at its minimum turns the shared direction for the first one as well.
    CTextProgressCtrl other;
    other.SetMarquee(TRUE, 10);
    bar.SetMarquee(FALSE, 0);
    const int frozen = bar.GetPos();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_MarqueeDirection == 1; }, 60000));
    EXPECT_EQ(bar.GetPos(), frozen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.GetPos() >= 2; }, 60000));

    // Only timer 1 moves the bar.
    other.SetMarquee(FALSE, 0);
    const int pos = other.GetPos();
    other.WindowProc(WM_TIMER, 2, 0);
    EXPECT_EQ(other.GetPos(), pos);
    other.WindowProc(WM_TIMER, 1, 0);
    EXPECT_EQ(other.GetPos(), pos + 1);
}
