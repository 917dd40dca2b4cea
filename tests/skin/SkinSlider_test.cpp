/*
 * Tests the skinned slider in its modes through four kinds of check: the mappings from a press or
 * drag position to a stepped value or range thumb, presses on a shown control and the WM_USER
 * notices they post, SetPos and SetThumbs limits, and rendered pixels of track, thumb and volume
 * wedge. Continuous mode posts the position itself. Stepped and range modes post the address of a
 * record held in the slider, and the parent reads the value through it. SliderFixture places one
 * slider at the parent's origin with a chosen mode and range; drain() returns the posts and clears
 * them.
 */
#include "skin/SkinSlider.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "skin/SkinPalette.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

using kcvtest::RecordedMessage;

namespace {

struct SliderFixture {
    kcvtest::MessageRecorder parent;
    CSkinSlider* slider;

    // The range defaults to 0..100; callers pass their own for stepped and range cases.
    explicit SliderFixture(int mode, QSize size, int min = 0, int max = 100)
    {
        parent.resize(300, 100);
        slider = new CSkinSlider(&parent, 1044);
        slider->setGeometry(QRect(QPoint(0, 0), size));
        slider->m_nMode = mode;
        slider->m_nMin = min;
        slider->m_nMax = max;
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // Processes queued events so the slider's posts reach the recorder, then returns only WM_USER
    // posts and clears the record.
    QList<RecordedMessage> drain()
    {
        QCoreApplication::processEvents();
        const QList<RecordedMessage> posted = parent.withCode(WM_USER);
        parent.clear();
        return posted;
    }
    // QTest sends presses to the slider itself, so an x beyond its width or below 0 still reaches
    // it.
    void press(int x, int y = 10) { QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, y)); }
    void release(int x, int y = 10) { QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, y)); }
    // Builds a move with the left button in the buttons state so the slider sees it as a drag.
    void drag(int x, int y = 10)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &e);
    }
};

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

}  // namespace

TEST(SkinSlider, SteppedPressMapping)
{
    struct Case {
        int mode, x, width, min, max;
        std::optional<int> value;
    };
    // Each case gives mode, press x, width, min, max, and expected value. On 0..6, x 40 gives 2,
    // and on 3..9 it gives 5: the same step counted from the minimum. Inner-stepped mode gives 1
    // and 9 at its ends instead of 0 and 10.
    const Case cases[] = {
        {SKS_STEPPED, 5, 100, 0, 6, 0},   // below d/2: the minimum
        {SKS_STEPPED, 95, 100, 0, 6, 6},  // beyond W - d/2: the maximum
        {SKS_STEPPED, 40, 100, 0, 6, 2},
        {SKS_STEPPED, 40, 100, 3, 9, 5},             // positions count from the minimum
        {SKS_STEPPED, 25, 100, 0, 6, std::nullopt},  // exactly between two steps
        {SKS_INNER_STEPPED, 3, 100, 0, 10, 1},
        {SKS_INNER_STEPPED, 97, 100, 0, 10, 9},
        {SKS_INNER_STEPPED, 42, 100, 0, 10, 4},
        {SKS_INNER_STEPPED, 45, 100, 0, 10, std::nullopt},
        {SKS_STEPPED, 40, 100, 5, 5, std::nullopt},       // no range: no division
        {SKS_INNER_STEPPED, 40, 0, 0, 10, std::nullopt},  // no width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " x=" << c.x << " " << c.min << ".." << c.max);
        EXPECT_EQ(SliderStepValue(c.mode, c.x, c.width, c.min, c.max), c.value);
    }
}

TEST(SkinSlider, RangeDragMapping)
{
    struct Case {
        int thumb, x;
        std::optional<int> value;
    };
    // Width 100 on 0..10, first thumb on 2, second on 6.
    const Case cases[] = {
        {0, 58, 5}, {0, 99, 5}, {0, 3, 1},  {0, 31, 3}, {0, 45, std::nullopt},
        {1, 97, 9}, {1, 20, 3}, {1, 71, 7}, {1, 30, 3}, {2, 50, std::nullopt},
    };
    // The first thumb cannot pass the second: x 58 and 99 both stop at 5, one below 6. The second
    // thumb cannot go below the first: x 20 and 30 both give 3. Thumb index 2 gives no value, and
    // the first thumb gets none at x 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "thumb " << c.thumb << " x=" << c.x);
        EXPECT_EQ(SliderRangeValue(c.thumb, c.x, 100, 0, 10, 2, 6), c.value);
    }
    // Returns 0 or 1 for the thumb under the press and 2 for none. x 24 hits the first thumb, 57
    // the second, and 40 lies between them. With 25 instead of 5 as the second argument, even x 20
    // gives 2.
    EXPECT_EQ(SliderRangeThumbAt(24, 5, 100, 20, 2, 6), 0);
    EXPECT_EQ(SliderRangeThumbAt(57, 5, 100, 20, 2, 6), 1);
    EXPECT_EQ(SliderRangeThumbAt(40, 5, 100, 20, 2, 6), 2);
    EXPECT_EQ(SliderRangeThumbAt(20, 25, 100, 20, 2, 6), 2);
}

TEST(SkinSlider, VolumePressesAndMuting)
{
    SliderFixture f(SKS_CONTINUOUS, QSize(200, 40));
    // A press beyond the 200-pixel width clamps to 100, and one left of it to 0; lParam is the
    // position itself.
    f.press(250);
    f.release(250);
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{{WM_USER, SN_SLIDER_MOVED, 100}}));
    EXPECT_DOUBLE_EQ(f.slider->m_fFraction, 1.0);
    f.press(-5, 30);
    f.release(-5, 30);
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{{WM_USER, SN_SLIDER_MOVED, 0}}));

    // The press at 60 posts 30 and the drag to 100 posts 50, matching x / 2 on this 200-pixel
    // 0..100 slider.
    f.press(60, 30);
    f.drag(100, 30);
    f.release(100, 30);
    EXPECT_EQ(f.drain(),
              (QList<RecordedMessage>{{WM_USER, SN_SLIDER_MOVED, 30}, {WM_USER, SN_SLIDER_MOVED, 50}}));

    // The label mutes; presses and drags while muted change nothing; a second click restores.
    f.press(5, 5);
    f.release(5, 5);
    EXPECT_TRUE(f.slider->m_bMuted);
    // Muting drops the position and fraction to 0, and the second click restores the earlier 50.
    EXPECT_EQ(f.slider->m_nPos, 0);
    EXPECT_EQ(f.slider->m_fFraction, 0.0);
    f.press(150, 30);
    f.drag(180, 30);
    f.release(180, 30);
    EXPECT_EQ(f.slider->m_nPos, 0);
    f.press(5, 5);
    f.release(5, 5);
    EXPECT_FALSE(f.slider->m_bMuted);
    EXPECT_EQ(f.slider->m_nPos, 50);
    EXPECT_DOUBLE_EQ(f.slider->m_fFraction, 0.5);
    const QList<RecordedMessage> posted = f.drain();
    // Of the three posts, the first reports 0 from muting and the last reports 50 from the
    // restore.
    ASSERT_EQ(posted.size(), 3);
    EXPECT_EQ(posted.front().lParam, 0);
    EXPECT_EQ(posted.back().lParam, 50);

    // Hovering the label is tracked.
    QTest::mouseMove(f.slider, QPoint(10, 5));
    EXPECT_TRUE(f.slider->m_bLabelHover);
    QTest::mouseMove(f.slider, QPoint(100, 30));
    EXPECT_FALSE(f.slider->m_bLabelHover);
}

TEST(SkinSlider, SetPosLimitsAndThumbs)
{
    CSkinSlider slider;
    slider.m_nMin = 10;
    slider.m_nMax = 20;
    // 15 is midway in 10..20, so the fraction is 0.5. Values outside the range return false and
    // leave the position unchanged.
    EXPECT_TRUE(slider.SetPos(15));
    EXPECT_DOUBLE_EQ(slider.m_fFraction, 0.5);
    EXPECT_FALSE(slider.SetPos(21));
    EXPECT_FALSE(slider.SetPos(9));
    EXPECT_EQ(slider.m_nPos, 15);
    slider.m_bEnabled = FALSE;
    // A disabled slider refuses SetPos as well.
    EXPECT_FALSE(slider.SetPos(12));
    EXPECT_EQ(slider.m_nPos, 15);

    CSkinSlider thumbs;
    thumbs.m_nMax = 10;
    // With max 10, SetThumbs(35, 40, TRUE) sets range mode with thumbs 3 and 7, and the fraction
    // follows the second thumb. With FALSE the mode becomes inner-stepped, and the fraction
    // follows the first thumb.
    thumbs.SetThumbs(35, 40, TRUE);
    EXPECT_EQ(thumbs.m_nMode, SKS_RANGE);
    EXPECT_EQ(thumbs.m_nFirst, 3);
    EXPECT_EQ(thumbs.m_nSecond, 7);
    EXPECT_DOUBLE_EQ(thumbs.m_fFraction, 0.7);
    thumbs.SetThumbs(35, 40, FALSE);
    EXPECT_EQ(thumbs.m_nMode, SKS_INNER_STEPPED);
    EXPECT_DOUBLE_EQ(thumbs.m_fFraction, 0.3);

    // Without a range nothing divides by zero.
    CSkinSlider flat;
    flat.m_nMin = flat.m_nMax = 4;
    EXPECT_TRUE(flat.SetPos(4));
    EXPECT_EQ(flat.m_fFraction, 0.0);
}

TEST(SkinSlider, RecordsReadThroughThePostedPointer)
{
    SliderFixture stepped(SKS_STEPPED, QSize(60, 30), 0, 6);
    // On 60 pixels over 0..6, x 32 selects step 3.
    stepped.press(32);
    stepped.release(32);
    QList<RecordedMessage> posted = stepped.drain();
    ASSERT_EQ(posted.size(), 1);
    const auto* value = reinterpret_cast<const SliderValueNotify*>(posted[0].lParam);
    // lParam is the address of the slider's own m_valueNotify, so the parent reads the member
    // itself rather than a copy made at post time.
    EXPECT_EQ(value, &stepped.slider->m_valueNotify);
    EXPECT_EQ(value->value, 3);
    EXPECT_EQ(value->id, 1044);

    SliderFixture range(SKS_RANGE, QSize(100, 30), 0, 10);
    range.slider->SetThumbs(20, 40, TRUE);
    // Pressing the first thumb posts nothing; press, drag and release together post a single
    // record.
    range.press(21);
    EXPECT_TRUE(range.drain().isEmpty());
    range.drag(90);
    range.release(90);
    posted = range.drain();
    ASSERT_EQ(posted.size(), 1);
    const auto* record = reinterpret_cast<const SliderRangeNotify*>(posted[0].lParam);
    EXPECT_EQ(record, &range.slider->m_rangeNotify);
    EXPECT_EQ(record->first, 5);  // stops below the second thumb
    EXPECT_EQ(record->second, 6);
    // range is 1 in range mode and 0 in inner-stepped mode.
    EXPECT_EQ(record->range, 1);
    EXPECT_EQ(record->id, 1044);

    SliderFixture inner(SKS_INNER_STEPPED, QSize(100, 30), 0, 10);
    // A press at 99 of 100 gives step 9 in first; second and range stay 0.
    inner.press(99);
    inner.release(99);
    posted = inner.drain();
    ASSERT_EQ(posted.size(), 1);
    record = reinterpret_cast<const SliderRangeNotify*>(posted[0].lParam);
    EXPECT_EQ(record->first, 9);
    EXPECT_EQ(record->second, 0);
    EXPECT_EQ(record->range, 0);
}

TEST(SkinSlider, NoWidthOrNoRangeIgnoresTheMouse)
{
    // A 3..3 range has no span, so press, drag and release post nothing and no thumb is drawn.
    SliderFixture flat(SKS_STEPPED, QSize(60, 30), 3, 3);
    flat.press(20);
    flat.drag(40);
    flat.release(40);
    EXPECT_TRUE(flat.drain().isEmpty());
    const QImage img = flat.slider->Render();
    EXPECT_EQ(img.pixel(20, 5), px(g_ColorBack));  // no thumb

    // Zero width: Render still runs, and a press at x 0 posts nothing.
    SliderFixture empty(SKS_CONTINUOUS, QSize(0, 30));
    empty.slider->Render();
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(0, 5), QPointF(0, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(empty.slider, &e);
    EXPECT_TRUE(empty.drain().isEmpty());
}

TEST(SkinSlider, FillsOfTrackThumbAndWedge)
{
    CSkinSlider stepped;
    stepped.resize(60, 30);
    stepped.m_nMode = SKS_STEPPED;
    stepped.m_nMax = 6;
    // Step 3 of 0..6 on 60 pixels puts the thumb at x 30. The track left of it is red, and the
    // track to its right is in accent text colour.
    stepped.SetPos(3);
    QImage img = stepped.Render();
    EXPECT_EQ(img.pixel(15, 13), px(g_ColorRed));         // filled track
    EXPECT_EQ(img.pixel(30, 5), px(g_ColorRed));          // thumb
    EXPECT_EQ(img.pixel(47, 13), px(g_ColorAccentText));  // rest of the track
    EXPECT_EQ(img.pixel(26, 3), px(g_ColorText));         // thumb outline
    EXPECT_EQ(img.pixel(5, 5), px(g_ColorBack));
    // At either end the thumb shows, whole inside the control, outline included.
    for (const auto& [pos, inside, outline] : {std::tuple{6, 55, 59}, std::tuple{0, 4, 0}}) {
        // At 6 the thumb reaches x 55 with its outline on the last column, 59; at 0 the outline is
        // on column 0.
        SCOPED_TRACE(pos);
        stepped.SetPos(pos);
        img = stepped.Render();
        EXPECT_EQ(img.pixel(inside, 5), px(g_ColorRed));
        EXPECT_EQ(img.pixel(outline, 5), px(g_ColorText));
    }
    stepped.SetPos(3);
    // Shading switches the background to g_ColorPressed.
    stepped.m_bShaded = TRUE;
    EXPECT_EQ(stepped.Render().pixel(5, 5), px(g_ColorPressed));

    CSkinSlider range;
    range.resize(100, 30);
    range.m_nMax = 10;
    range.SetThumbs(20, 40, TRUE);
    // x 10 and the thumb at x 20 show g_ColorGraph1, x 50 shows accent text, and x 85 shows
    // accent.
    img = range.Render();
    EXPECT_EQ(img.pixel(10, 13), px(g_ColorGraph1));
    EXPECT_EQ(img.pixel(20, 5), px(g_ColorGraph1));
    EXPECT_EQ(img.pixel(50, 13), px(g_ColorAccentText));
    EXPECT_EQ(img.pixel(85, 13), px(g_ColorAccent));

    CSkinSlider wedge;
    wedge.resize(100, 40);
    // A slider with no mode set draws the wedge; y 38 is near its 40-pixel bottom.
    wedge.SetPos(50);
    img = wedge.Render();
    EXPECT_EQ(img.pixel(40, 38), px(g_ColorAccent));      // filled part left of the level
    EXPECT_EQ(img.pixel(75, 38), px(g_ColorAccentText));  // the rest
    EXPECT_EQ(img.pixel(30, 20), px(g_ColorBack));        // above the slope
    wedge.m_bEnabled = FALSE;
    // Disabled, the part left of the level loses the accent colour.
    EXPECT_EQ(wedge.Render().pixel(40, 38), px(g_ColorAccentText));
}
