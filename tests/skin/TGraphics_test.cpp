/*
 * Checks CTGraphics drawing into RGB32 QImages against grey levels worked out by hand. Each case
 * fills a canvas with one grey, draws a shape, and then compares every pixel, so a stray write
 * shows up as well as a wrong value. The expected numbers follow one rule: a pixel at coverage c
 * becomes trunc(c * colour) + trunc((1 - c) * old), and end points and fully covered pixels take
 * the colour itself.
 */
#include "skin/TGraphics.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <map>
#include <utility>

namespace {

// Grey levels keep the hand computations to one channel; each case checks all three.
COLORREF grey(int v)
{
    return RGB(v, v, v);
}

QImage canvas(int w, int h, int background)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(background, background, background));
    return img;
}

// Every pixel's grey level; fails when a pixel's channels differ.
int level(const QImage& img, int x, int y)
{
    // The check is non-fatal, so a pixel whose channels differ reports its position and the red
    // channel is still returned for the caller's comparison.
    const QRgb p = img.pixel(x, y);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
    return qRed(p);
}

using Pixels = std::map<std::pair<int, int>, int>;

// The listed pixels hold their values and every other one still holds the background.
void expectPixels(const QImage& img, const Pixels& expected, int background)
{
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const auto it = expected.find({x, y});
            EXPECT_EQ(level(img, x, y), it == expected.end() ? background : it->second)
                << "pixel " << x << "," << y;
        }
    }
}

}  // namespace

TEST(TGraphics, LinesFollowTheBlendRuleInEitherDirection)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        int color, background;
        Pixels expected;
    };
    // For (0,0)-(4,1) in 200 over 0, the line drops 0.25 per column: column 1 gets 0.75 * 200 =
    // 150 on row 0 and 50 on row 1, and column 2 splits 100/100. The reversed cases expect
    // identical pixels, so the result must not depend on which end comes first.
    const Case cases[] = {
        {"horizontal",
         0,
         1,
         4,
         1,
         200,
         90,
         {{{0, 1}, 200}, {{1, 1}, 200}, {{2, 1}, 200}, {{3, 1}, 200}, {{4, 1}, 200}}},
        {"x-major",
         0,
         0,
         4,
         1,
         200,
         0,
         {{{0, 0}, 200},
          {{1, 0}, 150},
          {{1, 1}, 50},
          {{2, 0}, 100},
          {{2, 1}, 100},
          {{3, 0}, 50},
          {{3, 1}, 150},
          {{4, 1}, 200}}},
        {"x-major reversed",
         4,
         1,
         0,
         0,
         200,
         0,
         {{{0, 0}, 200},
          {{1, 0}, 150},
          {{1, 1}, 50},
          {{2, 0}, 100},
          {{2, 1}, 100},
          {{3, 0}, 50},
          {{3, 1}, 150},
          {{4, 1}, 200}}},
        // Both products are cut separately: white over white loses one level inside the line.
        {"separate truncation",
         0,
         0,
         4,
         1,
         255,
         255,
         {{{1, 0}, 254}, {{1, 1}, 254}, {{2, 0}, 254}, {{2, 1}, 254}, {{3, 0}, 254}, {{3, 1}, 254}}},
        {"y-major",
         0,
         0,
         1,
         4,
         200,
         0,
         {{{0, 0}, 200},
          {{0, 1}, 150},
          {{1, 1}, 50},
          {{0, 2}, 100},
          {{1, 2}, 100},
          {{0, 3}, 50},
          {{1, 3}, 150},
          {{1, 4}, 200}}},
        {"y-major reversed",
         1,
         4,
         0,
         0,
         200,
         0,
         {{{0, 0}, 200},
          {{0, 1}, 150},
          {{1, 1}, 50},
          {{0, 2}, 100},
          {{1, 2}, 100},
          {{0, 3}, 50},
          {{1, 3}, 150},
          {{1, 4}, 200}}},
        {"45 degrees", 0, 0, 3, 3, 200, 30, {{{0, 0}, 200}, {{1, 1}, 200}, {{2, 2}, 200}, {{3, 3}, 200}}},
        {"one point", 2, 2, 2, 2, 200, 30, {{{2, 2}, 200}}},
    };
    // In the separate truncation case, coverage 0.75 gives trunc(191.25) + trunc(63.75) = 191 + 63
    // = 254, and 0.5 gives 127 + 127 = 254; the end points stay at 255 and so are left unlisted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = canvas(6, 6, c.background);
        CTGraphics().DrawLine(img, c.x1, c.y1, c.x2, c.y2, grey(c.color));
        expectPixels(img, c.expected, c.background);
    }
}

TEST(TGraphics, DrawingTwiceBlendsTheEdgesAgain)
{
    QImage img = canvas(6, 3, 0);
    CTGraphics g;
    // The second pass blends over what the pixel now holds, not over the canvas grey: at (2,0)
    // that is 100 + trunc(0.5 * 100) = 150.
    g.DrawLine(img, 0, 0, 4, 1, grey(200));
    g.DrawLine(img, 0, 0, 4, 1, grey(200));
    // 150 + trunc(0.25 * 150); 50 + trunc(0.75 * 50); the end points stay in the full colour.
    expectPixels(img,
                 {{{0, 0}, 200},
                  {{1, 0}, 187},
                  {{1, 1}, 87},
                  {{2, 0}, 150},
                  {{2, 1}, 150},
                  {{3, 0}, 87},
                  {{3, 1}, 187},
                  {{4, 1}, 200}},
                 0);
}

// With n points, DrawPolygon draws n sides, the last from the final point back to the first. One
// point gives a single pixel, and zero points with a null array leave the image alone.
TEST(TGraphics, PolygonsCloseFromFirstToLastPoint)
{
    CTGraphics g;
    {
        SCOPED_TRACE("triangle");
        QImage img = canvas(6, 6, 10);
        const POINT pts[] = {{0, 0}, {4, 0}, {0, 4}};
        g.DrawPolygon(img, pts, 3, grey(220));
        Pixels expected;
        for (int i = 0; i <= 4; ++i) {
            expected[{i, 0}] = 220;      // first side
            expected[{4 - i, i}] = 220;  // second side, coverage 1 on the diagonal
            expected[{0, i}] = 220;      // closing side
        }
        expectPixels(img, expected, 10);
    }
    {
        SCOPED_TRACE("one point");
        QImage img = canvas(4, 4, 10);
        const POINT pt[] = {{1, 2}};
        g.DrawPolygon(img, pt, 1, grey(220));
        expectPixels(img, {{{1, 2}, 220}}, 10);
    }
    {
        SCOPED_TRACE("two points draw the segment twice");
        QImage img = canvas(6, 3, 0);
        const POINT pts[] = {{0, 0}, {4, 1}};
        // Two points give the side and the closing side back, the same segment reversed, so the
        // edge pixels reach the doubled values 187 and 87 from the DrawingTwice test.
        g.DrawPolygon(img, pts, 2, grey(200));
        EXPECT_EQ(level(img, 1, 0), 187);
        EXPECT_EQ(level(img, 1, 1), 87);
    }
    QImage untouched = canvas(3, 3, 10);
    g.DrawPolygon(untouched, nullptr, 0, grey(220));
    expectPixels(untouched, {}, 10);
}

TEST(TGraphics, CircleBlendsBothPassesAndIsSymmetric)
{
    // Box (0,0)-(4,4): centre (2,2), radii 2. The column pass gives e = 2*sqrt(0.75) = 1.7320508 at
    // i = +-1 (coverage 0.2679492 / 0.7320508); the row pass (n = 1) touches the four diagonal
    // pixels a second time.
    QImage img = canvas(5, 5, 0);
    CTGraphics().DrawEllipse(img, 0, 0, 4, 4, grey(255));
    // 0.7320508 * 255 truncates to 186 and 0.2679492 * 255 to 68. The row pass then lays the
    // 0.2679492 share over the 68 already at each diagonal pixel: 68 + trunc(0.7320508 * 68) = 68
    // + 49 = 117.
    const Pixels expected = {
        {{2, 0}, 255}, {{2, 4}, 255}, {{0, 2}, 255}, {{4, 2}, 255},  // extremes
        {{1, 0}, 186}, {{3, 0}, 186}, {{1, 4}, 186}, {{3, 4}, 186},  // column pass
        {{0, 1}, 186}, {{0, 3}, 186}, {{4, 1}, 186}, {{4, 3}, 186},  // row pass
        {{1, 1}, 117}, {{3, 1}, 117}, {{1, 3}, 117}, {{3, 3}, 117},  // both: 68, then 117
    };
    expectPixels(img, expected, 0);

    // A wider box checks that the outline is unchanged by a half turn about the centre (6,3), that
    // the four extremes get full colour, and that the centre stays untouched.
    QImage wide = canvas(13, 7, 0);
    CTGraphics().DrawEllipse(wide, 0, 0, 12, 6, grey(255));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(level(wide, x, y), level(wide, 12 - x, 6 - y)) << x << "," << y;
    EXPECT_EQ(level(wide, 0, 3), 255);
    EXPECT_EQ(level(wide, 12, 3), 255);
    EXPECT_EQ(level(wide, 6, 0), 255);
    EXPECT_EQ(level(wide, 6, 6), 255);
    EXPECT_EQ(level(wide, 6, 3), 0);
}

TEST(TGraphics, ZeroRadiiDrawStraightLinesOrTheCentre)
{
    CTGraphics g;
    {
        SCOPED_TRACE("rx 0");
        QImage img = canvas(4, 7, 40);
        // A box one pixel wide gives rx 0, and the shape becomes the segment from (1,1) to (1,5)
        // in full colour with no partial pixels.
        g.DrawEllipse(img, 1, 1, 1, 5, grey(250));
        expectPixels(img, {{{1, 1}, 250}, {{1, 2}, 250}, {{1, 3}, 250}, {{1, 4}, 250}, {{1, 5}, 250}}, 40);
    }
    {
        SCOPED_TRACE("ry 0");
        QImage img = canvas(7, 4, 40);
        g.DrawEllipse(img, 1, 2, 5, 2, grey(250));
        expectPixels(img, {{{1, 2}, 250}, {{2, 2}, 250}, {{3, 2}, 250}, {{4, 2}, 250}, {{5, 2}, 250}}, 40);
    }
    {
        SCOPED_TRACE("both 0");
        QImage img = canvas(4, 4, 40);
        g.DrawEllipse(img, 2, 1, 2, 1, grey(250));
        expectPixels(img, {{{2, 1}, 250}}, 40);
    }
}

TEST(TGraphics, PixelsOffTheImageAreSkipped)
{
    // The same shapes on a larger image, moved by 8, must match wherever the small image exists.
    CTGraphics g;
    QImage small = canvas(4, 4, 20);
    QImage large = canvas(20, 20, 20);
    // Each call on the small image is the large one shifted by -8 on both axes, so the large
    // image's 4x4 region at (8,8) must match pixel for pixel. Off-image points that were clamped
    // onto the border or wrapped would show up as a difference.
    g.DrawLine(small, -2, -2, 8, 3, grey(230));
    g.DrawLine(large, 6, 6, 16, 11, grey(230));
    g.DrawEllipse(small, -3, -3, 3, 3, RGB(200, 100, 50));
    g.DrawEllipse(large, 5, 5, 11, 11, RGB(200, 100, 50));
    g.DrawRectOutline(small, -1, 2, 9, 9, grey(120));
    g.DrawRectOutline(large, 7, 10, 17, 17, grey(120));
    EXPECT_EQ(small, large.copy(8, 8, 4, 4));
}

TEST(TGraphics, RectOutlineIsCrispAndRoundRectCutsItsCorners)
{
    CTGraphics g;
    QImage img = canvas(6, 5, 0);
    // The outline covers the box's edges including right and bottom, in full colour with no
    // blending.
    g.DrawRectOutline(img, 1, 1, 4, 3, grey(255));
    Pixels expected;
    for (int x = 1; x <= 4; ++x)
        expected[{x, 1}] = expected[{x, 3}] = 255;
    expected[{1, 2}] = expected[{4, 2}] = 255;
    expectPixels(img, expected, 0);

    QImage round = canvas(20, 12, 0);
    g.DrawRoundRect(round, 2, 1, 17, 10, grey(255));
    const int r = CTGraphics::kRoundRadius;
    EXPECT_EQ(level(round, 2, 1), 0);  // corners stay open
    EXPECT_EQ(level(round, 17, 10), 0);
    EXPECT_EQ(level(round, 2 + r, 1), 255);  // sides run from corner arc to corner arc
    EXPECT_EQ(level(round, 17 - r, 1), 255);
    EXPECT_EQ(level(round, 2, 1 + r), 255);
    EXPECT_EQ(level(round, 17, 10 - r), 255);
    EXPECT_EQ(level(round, 9, 5), 0);
    // The round rectangle (2,1)-(17,10) maps onto itself under x to 19 - x and y to 11 - y, so all
    // four corners must be cut alike.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(level(round, x, y), level(round, 19 - x, 11 - y)) << x << "," << y;
}
