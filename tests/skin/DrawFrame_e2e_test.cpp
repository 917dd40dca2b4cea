/*
 * Shows a skinned frame with caption boxes, buttons, radio buttons and a check box on a real
 * display and checks pixels of the screen grab. Panel builds the client content in its
 * constructor; the window is the client plus a 2-pixel border and a 30-pixel caption, so client
 * points are shifted by (2, 30) in the grab.
 */
#include "skin/DrawFrame.h"
#include "skin/SkinButton.h"
#include "skin/SkinCheckBox.h"
#include "skin/SkinPalette.h"
#include "skin/SkinRadioButton.h"
#include "support/ScreenGrab.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>

namespace {

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

class Panel : public CDrawFrame {
public:
    Panel() : CDrawFrame(101)
    {
        // The caption style with system boxes, so the close box used at 868 exists.
        m_nCaptionStyle = FCS_SYSBOXES;
        SetClientSize(420, 120);
        int x = 10;
        // Five buttons 60 wide, each 66 from the previous, from x = 10.
        for (int id : {173, 176, 172, 141, 168}) {
            auto* b = new CSkinButton(GetClientWidget(), id);
            b->setGeometry(x, 10, 60, 24);
            x += 66;
        }
        auto* ok = new CSkinButton(GetClientWidget(), 170);
        ok->setGeometry(340, 10, 70, 24);
        front = new CSkinRadioButton(GetClientWidget(), 255);
        front->setGeometry(10, 50, 120, 20);
        // Front is checked, so its dot is red at 865 while the rear radio stays unchecked.
        front->SetCheck(TRUE);
        auto* rear = new CSkinRadioButton(GetClientWidget(), 256);
        rear->setGeometry(140, 50, 120, 20);
        auto* check = new CSkinCheckBox(GetClientWidget(), 1170);
        check->setGeometry(10, 85, 16, 16);
        check->m_bChecked = TRUE;
    }
    CSkinRadioButton* front = nullptr;
};

}  // namespace

TEST(DrawFrameOnScreen, FrameWithButtonsAsTheServerShowsIt)
{
    g_CountryCode = 1;
    SetUiFace(g_CountryCode);
    Panel panel;
    panel.move(40, 40);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(200);

    const QImage shot = kcvtest::grabWindowShown(panel, "skin-frame.png");
    // 420 + 2 + 2 wide and 120 + 30 + 2 high.
    ASSERT_EQ(shot.size(), QSize(424, 152));

    EXPECT_EQ(shot.pixel(200, 3), px(g_ColorCaptionBack));
    EXPECT_EQ(shot.pixel(0, 100), px(g_ColorCaptionBack));
    // Client point (300, 100), right of every control and below the button row.
    EXPECT_EQ(shot.pixel(2 + 300, 30 + 100), px(g_ColorBack));
    EXPECT_EQ(shot.pixel(2 + 10, 30 + 10), px(g_ColorText));             // frame of the first button
    EXPECT_EQ(shot.pixel(2 + 10 + 4, 30 + 10 + 12), px(g_ColorAccent));  // its bar
    EXPECT_EQ(shot.pixel(2 + 10 + 5, 30 + 50 + 10), px(g_ColorRed));     // checked radio's dot

    // The mouse over the close box lights it on screen.
    QTest::mouseMove(&panel, QPoint(424 - 33, 12));
    // Gives the hover repaint time to reach the screen before the second grab.
    QTest::qWait(100);
    EXPECT_EQ(panel.m_nCloseState, SBS_HOVER);
    // Grabbed straight from the screen, without saving a file.
    const QImage hover = QGuiApplication::primaryScreen()
                             ->grabWindow(panel.winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(hover.pixel(424 - 33, 12), px(g_ColorHover));
}
