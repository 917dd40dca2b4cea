/*
 * Checks the player's pure helpers and small widgets directly. These are the position/length text,
 * the speed label, the placeholder texts, where the inner video window sits in a pane and that it
 * paints black, and the zoom gauge helpers. The zoom helpers turn a window into gauge lines, a
 * wheel event into level steps, and a level into a centred region of the picture. Each test builds
 * its inputs by hand and compares against fixed results, so the cases double as worked examples of
 * each helper's arithmetic.
 */
#include "player/mainwindow/DrawGps.h"
#include "player/mainwindow/PlayTime.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayWindowEmpty.h"
#include "recordings/PlayZoom.h"

#include "platform/StringTable.h"
#include "skin/SkinPalette.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QImage>

#include <gtest/gtest.h>

TEST(PlayTime, DigitsOfPositionAndLength)
{
    struct Case {
        int length, position;
        const char* text;
    };
    // The position comes first and minutes are not capped at 59. 6059999 ms is 100 min 59.999 s,
    // shown as 100:59 because seconds are truncated, as 3599999 ms shows as 59:59.
    const Case cases[] = {
        {0, 0, "00:00/00:00"},
        {600000, 65000, "01:05/10:00"},
        {600000, 600000, "10:00/10:00"},
        {3599999, 0, "00:00/59:59"},
        {6000000, 6059999, "100:59/100:00"},
        {-1, 1000, "00:01/00:00"},  // length not known
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayTimeText(c.length, c.position), QString::fromLatin1(c.text))
            << c.length << " " << c.position;

    // SetTime keeps the same text that PlayTimeText gives.
    CPlayTime label;
    label.SetTime(600000, 65000);
    EXPECT_EQ(label.m_strTime, "01:05/10:00");
}

TEST(DrawGps, SpeedTextWithAndWithoutAFix)
{
    const QString head = loadString(300u);
    // Confirms the string resource loaded, so the comparisons below do not pass on an empty head.
    ASSERT_FALSE(head.isEmpty());
    // Head plus three spaces and the speed; without a fix, or with an empty speed, the speed is
    // replaced by "---".
    EXPECT_EQ(SpeedLabelText(true, "062"), head + "   062");
    EXPECT_EQ(SpeedLabelText(false, "062"), head + "   ---");
    EXPECT_EQ(SpeedLabelText(false, ""), head + "   ---");
}

TEST(PlayWindowEmpty, TextOfEveryStateAndNoneOutOfRange)
{
    // Maps each state index 0 to 5 to its string table id.
    const UINT ids[] = {916, 915, 911, 913, 912, 914};
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(PlaceholderText(state), loadString(ids[state])) << state;
    EXPECT_EQ(PlaceholderText(PH_REAR_DONE), "Video Playback for Rear camera is complete.");
    // States outside 0 to 5 give an empty text.
    for (int state : {-1, 6, 100})
        EXPECT_TRUE(PlaceholderText(state).isEmpty()) << state;
    CPlayWindowEmpty placeholder;
    // A new placeholder starts at -1, a state with no text.
    EXPECT_EQ(placeholder.m_nState, -1);
}

TEST(PlayWindow, InnerWindowCentredOnlyWhenStrictlySmaller)
{
    struct Case {
        int cw, ch, w, h;
        RECT expected;
    };
    // Centring needs both sides strictly smaller: 640x480 in 1280x720 gives left (1280-640)/2 =
    // 320 and top (720-480)/2 = 120. A 640x720 video fills the whole pane, and 0x0 gives an empty
    // rect at 933/2 = 466, 493/2 = 246.
    const Case cases[] = {
        {1280, 720, 640, 480, {320, 120, 960, 600}}, {1280, 720, 1280, 720, {0, 0, 1280, 720}},
        {1280, 720, 1920, 1080, {0, 0, 1280, 720}},  {1280, 720, 640, 720, {0, 0, 1280, 720}},
        {933, 493, 0, 0, {466, 246, 466, 246}},  // no area
    };
    for (const Case& c : cases)
        EXPECT_TRUE(InnerVideoRect(c.cw, c.ch, c.w, c.h) == c.expected) << c.w << "x" << c.h;

    CPlayWindow pane;
    pane.resize(1280, 720);
    pane.SetVideoSize(0, 0);
    // An empty video size leaves a zero-sized inner window at the pane's centre.
    EXPECT_EQ(pane.VideoWindow()->geometry(), QRect(640, 360, 0, 0));
    pane.SetVideoSize(640, 480);
    EXPECT_EQ(pane.VideoWindow()->geometry(), QRect(320, 120, 640, 480));
    pane.resize(600, 400);
    pane.SetVideoSize(640, 480);  // larger than the pane: stretched
    EXPECT_EQ(pane.VideoWindow()->geometry(), QRect(0, 0, 600, 400));
}

// Until the engine draws, the area it draws in is black, whatever was on screen there before (the
// placeholder's text, a box): the pane and its inner window paint every pixel they cover.
TEST(PlayWindow, VideoAreaIsBlackBeforeTheEngineDraws)
{
    // The pane around the video in a colour of its own, to tell it from the video area's black.
    const COLORREF paneColour = g_ColorVideoBack;
    g_ColorVideoBack = RGB(0x20, 0x30, 0x40);
    // The guard restores the global colour even when the ASSERT below returns early.
    const auto restore = qScopeGuard([&] { g_ColorVideoBack = paneColour; });
    CPlayWindow pane;
    pane.resize(320, 180);
    pane.SetVideoSize(160, 90);
    QImage picture(pane.size(), QImage::Format_RGB32);
    // Magenta marks any pixel the widgets leave unpainted.
    picture.fill(Qt::magenta);
    // Passing only DrawChildren skips the automatic background fill, so every pixel checked must
    // be painted by the pane or its inner window.
    pane.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect inner = pane.VideoWindow()->geometry();
    // A 160x90 video is centred in 320x180 at ((320-160)/2, (180-90)/2) = (80, 45).
    ASSERT_EQ(inner, QRect(80, 45, 160, 90));
    for (const QPoint at : {inner.topLeft(), inner.center(), inner.bottomRight()})
        EXPECT_EQ(QColor(picture.pixel(at)), QColor(Qt::black)) << at.x() << "," << at.y();
    // A pixel outside the inner window shows the pane's colour, not black.
    EXPECT_EQ(QColor(picture.pixel(5, 5)), QColor(0x20, 0x30, 0x40));
}

TEST(PlayZoom, GaugeLinesFromTheVideoWindow)
{
    ZoomLines lines;
    // zoomX takes the window's left edge, 40.
    ASSERT_TRUE(ComputeZoomLines(RECT{40, 100, 1320, 820}, RECT{0, 0, 1280, 720}, 720, lines));
    EXPECT_EQ(lines.zoomX, 40);
    EXPECT_EQ(lines.topLine, 290);
    EXPECT_EQ(lines.baseLine, 360);
    // Half the screen height for the video: L = 90 + 5 + 100 = 195, one more for a low window.
    ASSERT_TRUE(ComputeZoomLines(RECT{0, 100, 640, 460}, RECT{0, 0, 640, 360}, 720, lines));
    EXPECT_EQ(lines.topLine, 196);
    EXPECT_EQ(lines.baseLine, 230);

    // Without a window height or a video height the lines stay as they were.
    const ZoomLines before = lines;
    // A window of zero height with a video of zero height fails.
    EXPECT_FALSE(ComputeZoomLines(RECT{0, 100, 640, 100}, RECT{0, 0, 640, 0}, 720, lines));
    // A zero third argument fails too.
    EXPECT_FALSE(ComputeZoomLines(RECT{0, 100, 640, 460}, RECT{0, 0, 640, 360}, 0, lines));
    EXPECT_EQ(lines.topLine, before.topLine);
    EXPECT_EQ(lines.baseLine, before.baseLine);
    EXPECT_EQ(lines.zoomX, before.zoomX);
}

TEST(PlayZoom, WheelSteps)
{
    const ZoomLines lines{40, 290, 360};
    struct Case {
        const char* name;
        int level, zoomWidth, refWidth;
        ViewMode viewMode;
        bool viewKey;
        int delta;
        int level_after, ref_after;
        std::vector<int> applied;
    };
    // A wheel event toward the user (negative delta) raises the level by one, up to -10 with both
    // panes shown or -18 with one. A positive delta lowers it by one, but not past -70, and delta
    // 0 does nothing. For "window narrowed", -14 is scaled by 400/800 to -7 before the step is
    // capped at -10, and refWidth becomes 400.
    const Case cases[] = {
        {"toward the user from the cap", -11, 800, 800, VIEW_BOTH, false, -120, -10, 800, {-10}},
        {"capped again, same click", -10, 800, 800, VIEW_BOTH, false, -120, -10, 800, {-10}},
        {"one-pane cap", -14, 800, 800, VIEW_FRONT, false, -120, -18, 800, {-18}},
        {"away from the user", -30, 800, 800, VIEW_BOTH, false, 120, -31, 800, {-31}},
        {"away, stops at the top line", -70, 800, 800, VIEW_BOTH, false, 120, -70, 800, {}},
        {"delta 0 clicks nothing", -20, 800, 800, VIEW_BOTH, false, 0, -20, 800, {}},
        {"one step whatever the delta", -30, 800, 800, VIEW_BOTH, false, 960, -31, 800, {-31}},
        {"window narrowed: -14 becomes -7, then cap", -14, 400, 800, VIEW_BOTH, false, -120, -10, 400, {-10}},
        {"width never measured: no rescale", -14, 400, 0, VIEW_FRONT, false, 120, -20, 0, {-20}},
        {"view key above the top line", -80, 800, 800, VIEW_FRONT, true, -120, -69, 800, {-70, -69}},
        {"view key within the gauge", -30, 800, 800, VIEW_FRONT, true, 0, -30, 800, {-30}},
    };
    for (const Case& c : cases) {
        WheelZoomInput in;
        in.level = c.level;
        in.zoomWidth = c.zoomWidth;
        in.refWidth = c.refWidth;
        in.lines = lines;
        in.viewMode = c.viewMode;
        in.viewKeySwitch = c.viewKey;
        in.delta = c.delta;
        const WheelZoomOutcome out = WheelZoomStep(in);
        EXPECT_EQ(out.level, c.level_after) << c.name;
        EXPECT_EQ(out.refWidth, c.ref_after) << c.name;
        // applied lists every level sent, in order. A view-key case above the top line sends the
        // clamped -70 before the stepped -69.
        EXPECT_EQ(out.applied, c.applied) << c.name;
        // The view-key flag is cleared in every case, including the two that set it.
        EXPECT_FALSE(out.viewKeySwitch) << c.name;
    }
}

TEST(PlayZoom, LevelToRegionOfThePicture)
{
    const ZoomLines lines{40, 290, 360};  // a gauge of 70 pixels
    // Level 0 and any positive level give the whole picture.
    EXPECT_EQ(ZoomRegionForLevel(0, lines, 1920, 1080), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(ZoomRegionForLevel(5, lines, 1920, 1080), QRect(0, 0, 1920, 1080));
    // At -35 the region is 768x432, centred at ((1920-768)/2, (1080-432)/2) = (576, 324).
    EXPECT_EQ(ZoomRegionForLevel(-35, lines, 1920, 1080), QRect(576, 324, 768, 432));
    // At -70, the top line, the region is a quarter of each side, 480x270 at (720, 405); deeper
    // levels stay there.
    EXPECT_EQ(ZoomRegionForLevel(-70, lines, 1920, 1080), QRect(720, 405, 480, 270));
    EXPECT_EQ(ZoomRegionForLevel(-200, lines, 1920, 1080), QRect(720, 405, 480, 270));
    // Deeper levels show less of the picture, centred.
    QRect previous = ZoomRegionForLevel(-11, lines, 1280, 720);
    for (int level = -12; level >= -70; --level) {
        const QRect r = ZoomRegionForLevel(level, lines, 1280, 720);
        EXPECT_LE(r.width(), previous.width());
        EXPECT_NEAR(r.center().x(), 640, 1);
        previous = r;
    }
    // A zero-sized picture or default-constructed lines give a null rect.
    EXPECT_TRUE(ZoomRegionForLevel(-20, lines, 0, 0).isNull());
    EXPECT_TRUE(ZoomRegionForLevel(-20, ZoomLines{}, 1280, 720).isNull());
}
