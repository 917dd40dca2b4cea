#include "content/CropGeometry.h"

#include <gtest/gtest.h>

namespace {

constexpr POINT kNoLimit{0, 0};

}  // namespace

TEST(CropGeometry, FitOfLandscapePortraitSquareAndThinPictures)
{
    struct Case {
        int w, h;
        double scale;
        int fitW, fitH, dispW, dispH;
        POINT limit;
    };
    const Case cases[] = {
        {640, 480, 0.75, 640, 426, 480, 360, {490, 370}},      // less wide than 3:2: dispH past the pane
        {1920, 1080, 0.25, 1920, 1280, 480, 270, {490, 280}},  // wider than 3:2
        {1080, 1920, 1.0 / 6, 2880, 1920, 180, 320, {190, 330}},
        {1000, 1000, 0.32, 1500, 1000, 320, 320, {330, 330}},
        {4, 1000, 0.32, 1500, 1000, 1, 320, {11, 330}},
        {480, 320, 1.0, 480, 320, 480, 320, {490, 330}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const PictureFit fit = FitPictureToPane(c.w, c.h);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.fitW, c.fitW);
        EXPECT_EQ(fit.fitH, c.fitH);
        EXPECT_EQ(fit.dispW, c.dispW);
        EXPECT_EQ(fit.dispH, c.dispH);
        EXPECT_EQ(CropLimits(fit).x, c.limit.x);
        EXPECT_EQ(CropLimits(fit).y, c.limit.y);
    }
}

TEST(CropGeometry, FrameFollowsZoomAndZoomIsCutToThePicture)
{
    EXPECT_EQ(CropFrameForZoom(RECT{}, 50), (RECT{10, 10, 250, 170}));
    EXPECT_EQ(CropFrameForZoom(RECT{}, 100), (RECT{10, 10, 490, 330}));
    EXPECT_EQ(CropFrameForZoom(RECT{40, 0, 0, 0}, 1), (RECT{40, 0, 44, 3}));

    struct Case {
        int w, h, zoom, cut;
    };
    const Case cases[] = {
        {1920, 1080, 100, 84},                        // frame higher than the picture's 270 rows
        {1920, 1080, 84, 84},  {640, 480, 100, 100},  // dispH 360 holds the whole pane height
        {1080, 1920, 50, 37},                         // frame wider than dispW 180
        {1000, 1000, 100, 66}, {4, 1000, 50, 1},      // dispW 1 would give zoom 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " zoom " << c.zoom);
        const PictureFit fit = FitPictureToPane(c.w, c.h);
        EXPECT_EQ(CutZoomToPicture(c.zoom, CropFrameForZoom(RECT{}, c.zoom), fit), c.cut);
    }
}

TEST(CropGeometry, ClampPastEachEdgeAndLimit)
{
    struct Case {
        RECT frame;
        POINT limit;
        RECT clamped;
    };
    const Case cases[] = {
        {{5, 20, 245, 180}, kNoLimit, {10, 20, 250, 180}},         // past the left edge
        {{300, 20, 540, 180}, kNoLimit, {250, 20, 490, 180}},      // past the right edge
        {{20, 2, 260, 162}, kNoLimit, {20, 10, 260, 170}},         // past the top
        {{20, 200, 260, 360}, kNoLimit, {20, 170, 260, 330}},      // past the bottom
        {{100, 100, 340, 260}, {300, 250}, {60, 90, 300, 250}},    // past both limits
        {{100, 100, 340, 260}, {490, 370}, {100, 100, 340, 260}},  // a limit below the pane
        {{300, 200, 540, 360}, {520, 370}, {250, 170, 490, 330}},  // the pane's edge before a limit
        {{5, 5, 245, 165}, {100, 100}, {10, 10, 250, 170}},        // left and top win over limits
    };
    for (const Case& c : cases) {
        RECT frame = c.frame;
        ClampCropFrame(frame, c.limit);
        EXPECT_EQ(frame, c.clamped) << c.frame.left << "," << c.frame.top;
    }
}

TEST(CropGeometry, ArrowsAndDrag)
{
    RECT frame{10, 10, 250, 170};
    // Before the first drawing the limits are not set: Right and Down do nothing.
    EXPECT_FALSE(MoveCropFrameByKey(frame, CropStep::Right, kNoLimit));
    EXPECT_FALSE(MoveCropFrameByKey(frame, CropStep::Down, kNoLimit));
    EXPECT_FALSE(MoveCropFrameByKey(frame, CropStep::Left, kNoLimit));
    EXPECT_FALSE(MoveCropFrameByKey(frame, CropStep::Up, kNoLimit));
    EXPECT_EQ(frame, (RECT{10, 10, 250, 170}));

    const POINT limit{490, 280};
    EXPECT_TRUE(MoveCropFrameByKey(frame, CropStep::Right, limit));
    EXPECT_TRUE(MoveCropFrameByKey(frame, CropStep::Down, limit));
    EXPECT_EQ(frame, (RECT{11, 11, 251, 171}));
    EXPECT_TRUE(MoveCropFrameByKey(frame, CropStep::Left, limit));
    EXPECT_TRUE(MoveCropFrameByKey(frame, CropStep::Up, limit));
    EXPECT_EQ(frame, (RECT{10, 10, 250, 170}));
    RECT atLimit{250, 120, 490, 280};
    EXPECT_FALSE(MoveCropFrameByKey(atLimit, CropStep::Right, limit));
    EXPECT_FALSE(MoveCropFrameByKey(atLimit, CropStep::Down, limit));

    // The drag centres the frame on the cursor, inside the pane (edges included) and the limits.
    RECT dragged{10, 10, 250, 170};
    EXPECT_TRUE(CentreCropFrame(dragged, POINT{200, 150}, limit));
    EXPECT_EQ(dragged, (RECT{80, 70, 320, 230}));
    EXPECT_TRUE(CentreCropFrame(dragged, POINT{490, 280}, limit));
    EXPECT_EQ(dragged, (RECT{370, 200, 610, 360}));
    RECT still{10, 10, 250, 170};
    EXPECT_FALSE(CentreCropFrame(still, POINT{200, 281}, limit));
    EXPECT_FALSE(CentreCropFrame(still, POINT{9, 100}, limit));
    EXPECT_FALSE(CentreCropFrame(still, POINT{200, 150}, kNoLimit));
    EXPECT_EQ(still, (RECT{10, 10, 250, 170}));
}

TEST(CropGeometry, SourceRectAndZoomText)
{
    const PictureFit wide = FitPictureToPane(1920, 1080);
    EXPECT_EQ(CropSourceRect(RECT{10, 10, 250, 170}, 50, wide), (RECT{0, 0, 960, 640}));
    EXPECT_EQ(CropSourceRect(RECT{110, 20, 350, 180}, 50, wide), (RECT{400, 40, 1360, 680}));
    // A tiny picture at zoom 1 still gives one pixel.
    const PictureFit tiny = FitPictureToPane(100, 50);
    EXPECT_EQ(CropSourceRect(RECT{10, 10, 14, 13}, 1, tiny), (RECT{0, 0, 1, 1}));

    EXPECT_EQ(ZoomFromText("50"), 50);
    EXPECT_EQ(ZoomFromText(" 7x"), 7);
    EXPECT_EQ(ZoomFromText("abc"), 0);
    EXPECT_EQ(ZoomFromText(""), 0);
    EXPECT_EQ(ZoomFromText("-5"), -5);
    EXPECT_EQ(ZoomFromText("99999999999"), INT_MAX);
}
