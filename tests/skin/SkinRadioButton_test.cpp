/*
 * Tests the skinned radio button and check box through helpers that decide row shading, caption
 * string ids and font heights, through the notices that presses post, and through rendered pixels
 * of ring, dot, mark and background. Render() paints into an image, so pixel cases build controls
 * with a null parent. Press cases use a shown MessageRecorder parent and real mouse events.
 */
#include "skin/SkinRadioButton.h"
#include "skin/SkinCheckBox.h"
#include "skin/SkinPalette.h"

#include "platform/ui/ColorConvert.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

namespace {

// Converts a palette COLORREF to the QRgb form QImage::pixel returns.
QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

}  // namespace

TEST(SkinRadioButton, RowShadingByIdFlagsAndPlainRow)
{
    struct Case {
        int id;
        BOOL odd, last;
        int plainRow;
        bool shaded;
    };
    // Fields are the control id, odd-row flag, last-row flag, plain row, and expected shading. The
    // odd flag flips 207, 211 and 243, and the last flag flips 251. A plain row of 11 shades 239
    // and 235 but not 246.
    const Case cases[] = {
        {207, FALSE, FALSE, 0, true},  {210, FALSE, FALSE, 0, true},  {211, FALSE, FALSE, 0, false},
        {239, FALSE, FALSE, 11, true}, {243, FALSE, FALSE, 0, false}, {251, FALSE, FALSE, 0, false},
        {206, FALSE, FALSE, 0, false}, {255, FALSE, FALSE, 0, false}, {211, TRUE, FALSE, 0, true},
        {207, TRUE, FALSE, 0, false},  {243, TRUE, FALSE, 0, true},   {246, TRUE, FALSE, 11, false},
        {235, TRUE, FALSE, 11, true},  {251, FALSE, TRUE, 0, true},   {254, FALSE, TRUE, 0, true},
        {207, FALSE, TRUE, 0, false},  {251, TRUE, TRUE, 0, false},   {211, TRUE, TRUE, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinRadioShaded(c.id, c.odd, c.last, c.plainRow), c.shaded)
            << c.id << " odd " << c.odd << " last " << c.last << " plain row " << c.plainRow;
}

TEST(SkinRadioButton, CaptionsAndFontHeights)
{
    // Pairs of control id and expected string id; 270 and 207 map to 0.
    const std::pair<int, int> captions[] = {{255, 511},  {257, 513}, {258, 504}, {261, 501},
                                            {264, 506},  {268, 514}, {269, 515}, {1189, 301},
                                            {1190, 302}, {270, 0},   {207, 0}};
    for (const auto& [id, stringId] : captions)
        EXPECT_EQ(SkinRadioCaptionStringId(id), stringId) << id;
    // The flag changes 207's height between 15 and 25, while 258 and 269 give 18.
    EXPECT_EQ(SkinRadioFontHeight(258, false), 18);
    EXPECT_EQ(SkinRadioFontHeight(269, true), 18);
    EXPECT_EQ(SkinRadioFontHeight(207, true), 15);
    EXPECT_EQ(SkinRadioFontHeight(207, false), 25);

    // A caption set with SetText is returned as given.
    CSkinRadioButton own(nullptr, 300);
    own.SetText("Own");
    EXPECT_EQ(own.CaptionText(), "Own");
}

TEST(SkinRadioButton, PressChecksAndReportsEveryTime)
{
    kcvtest::MessageRecorder parent;
    parent.resize(200, 80);
    auto* radio = new CSkinRadioButton(&parent, 211);
    radio->setGeometry(10, 10, 120, 20);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    radio->SetCheck(FALSE);
    QCoreApplication::processEvents();
    EXPECT_TRUE(parent.messages.isEmpty());  // SetCheck posts nothing

    // Two full left clicks each post SN_RADIO_CLICK with the id, including the second one on an
    // already checked button; the right click posts nothing.
    QTest::mousePress(radio, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mousePress(radio, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseRelease(radio, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseClick(radio, Qt::RightButton, {}, QPoint(5, 10));
    QCoreApplication::processEvents();
    const kcvtest::RecordedMessage click{WM_USER, SN_RADIO_CLICK, 211};
    EXPECT_EQ(parent.withCode(WM_USER), (QList<kcvtest::RecordedMessage>{click, click}));
    EXPECT_EQ(radio->m_bChecked, TRUE);

    // Disabled, SetCheck still unchecks, but a click neither posts nor checks.
    radio->m_bEnabled = FALSE;
    radio->SetCheck(FALSE);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.withCode(WM_USER).size(), 2);
    EXPECT_EQ(radio->m_bChecked, FALSE);
}

TEST(SkinRadioButton, BackgroundRingAndDotPixels)
{
    // Client 120 x 20, m = 10: ring box (0, 5)-(11, 16), dot box (2, 7)-(9, 14).
    struct Case {
        BOOL checked;
        BOOL odd;
        COLORREF dot, back;
    };
    const Case cases[] = {{TRUE, FALSE, g_ColorRed, g_ColorBack},
                          {FALSE, FALSE, g_ColorFace, g_ColorBack},
                          {TRUE, TRUE, g_ColorRed, g_ColorPressed}};
    for (const Case& c : cases) {
        CSkinRadioButton radio(nullptr, 213);
        radio.resize(120, 20);
        radio.m_bChecked = c.checked;
        // The odd-row flag switches the background from g_ColorBack to g_ColorPressed.
        radio.m_bShadeOddRows = c.odd;
        const QImage img = radio.Render();
        // (5, 10) lies inside the dot box; (14, 1) and the far corner are background.
        EXPECT_EQ(img.pixel(5, 10), px(c.dot));
        EXPECT_EQ(img.pixel(5, 5), px(g_ColorText));  // top of the ring
        EXPECT_EQ(img.pixel(14, 1), px(c.back));
        EXPECT_EQ(img.pixel(119, 19), px(c.back));
    }
}

TEST(SkinCheckBox, PressTogglesPostsNothingAndShowsTheMark)
{
    kcvtest::MessageRecorder parent;
    parent.resize(100, 60);
    auto* box = new CSkinCheckBox(&parent, 1170);
    box->setGeometry(10, 10, 16, 16);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // Counts dark pixels (grey below 64) in the 10 x 10 inside of the 16 x 16 box, where the mark
    // is drawn when checked.
    const auto darkInside = [&] {
        const QImage img = box->Render();
        int dark = 0;
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x)
                dark += qGray(img.pixel(x, y)) < 64;
        return dark;
    };
    EXPECT_EQ(darkInside(), 0);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(box->m_bChecked, TRUE);
    EXPECT_GT(darkInside(), 5);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(box->m_bChecked, FALSE);
    EXPECT_EQ(darkInside(), 0);
    QCoreApplication::processEvents();
    // Neither click posts anything to the parent.
    EXPECT_TRUE(parent.messages.isEmpty());
}
