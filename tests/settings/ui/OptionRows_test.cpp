// The row widgets of the settings pages, drawn offscreen.

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "settings/ui/OptionDeleteType.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionString.h"
#include "skin/SkinPalette.h"

#include <gtest/gtest.h>

namespace {

QImage render(QWidget& w)
{
    // The grab paints the widget offscreen. RGB32 makes pixel() return opaque values that compare
    // directly with px().
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// Columns (x) holding a pixel other than the background.
int inkRight(const QImage& image, QRgb background)
{
    // Stays -1 when every pixel is the background, which the tests read as nothing drawn;
    // otherwise it ends as the largest such x in any row.
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                right = std::max(right, x);
        }
    }
    return right;
}

TEST(OptionRows, StringHighlightOnlyWhenTheFlagIsOne)
{
    g_UiFaceName = "Times New Roman";
    struct Case {
        BOOL flag;
        COLORREF background;
    } const cases[] = {{0, g_ColorBack}, {1, g_ColorPressed}, {2, g_ColorBack}, {-1, g_ColorBack}};
    for (const Case& c : cases) {
        COptionString text;
        text.resize(120, 22);
        text.SetText(QString(), c.flag);
        const QImage empty = render(text);
        // An empty text draws nothing beyond the fill.
        EXPECT_EQ(inkRight(empty, px(c.background)), -1) << c.flag;  // only the background

        text.SetText("Recording Mode", c.flag);
        const QImage shot = render(text);
        EXPECT_EQ(shot.pixel(0, 0), px(c.background)) << c.flag;
        EXPECT_GT(inkRight(shot, px(c.background)), 20) << c.flag;
    }
}

TEST(OptionRows, StringIsOneLineShortenedWithATooltip)
{
    COptionString text;
    text.resize(60, 20);
    const QString wide = "A caption far wider than its control";
    text.SetText(wide, FALSE);
    const QImage shot = render(text);
    EXPECT_EQ(shot.width(), 60);
    // At width 60 the ink reaches at least x 50 but stays below 60, so the text is cut short at
    // the edge rather than clipped off early.
    EXPECT_GE(inkRight(shot, px(g_ColorBack)), 50);  // drawn up to the ellipsis at the edge
    EXPECT_LT(inkRight(shot, px(g_ColorBack)), 60);
    EXPECT_EQ(text.toolTip(), wide);
    text.resize(400, 20);
    // The repaint at width 400 clears the tooltip, so the tooltip is set during painting and only
    // while the text is shortened.
    render(text);
    EXPECT_TRUE(text.toolTip().isEmpty());

    // A line break does not make a second line: nothing in the bottom rows.
    COptionString broken;
    broken.resize(200, 40);
    broken.SetText("upper\nlower", FALSE);
    // The two-line text in a 40-pixel control is drawn as one centred line, so rows 1 and 38 keep
    // the background across the full width.
    const QImage two = render(broken);
    for (int x = 0; x < two.width(); ++x) {
        EXPECT_EQ(two.pixel(x, 1), px(g_ColorBack));
        EXPECT_EQ(two.pixel(x, 38), px(g_ColorBack));
    }
}

TEST(OptionRows, LineAcrossTheMiddleRow)
{
    struct Case {
        int height;
        int lineY;
    } const cases[] = {{1, 0}, {2, 1}, {3, 1}, {5, 2}};
    for (const Case& c : cases) {
        COptionLine line;
        line.resize(40, c.height);
        const QImage shot = render(line);
        for (int y = 0; y < c.height; ++y) {
            for (int x : {0, 20, 39})
                EXPECT_EQ(shot.pixel(x, y), px(y == c.lineY ? g_ColorText : g_ColorBack))
                    << c.height << " " << y;
        }
    }
    COptionLine none;
    none.resize(40, 0);
    // A zero-height grab may come back null or as an image of height 0; either passes.
    EXPECT_TRUE(render(none).isNull() || render(none).height() == 0);
}

TEST(OptionRows, DeleteTypeCentred)
{
    COptionDeleteType label;
    label.resize(100, 20);
    label.SetText("50%");
    const QImage shot = render(label);
    int left = shot.width(), right = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != px(g_ColorBack)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0);
    // The ink's midpoint must lie within 3 pixels of 50, the centre of the 100-pixel label.
    EXPECT_NEAR((left + right) / 2.0, 50, 3);
}

}  // namespace
