/*
 * Checks the static label control: its default fields, the reset done by SetTextStyle, the outline
 * drawn as right-shifted copies under the text, the font rebuilt only on a point-size change, the
 * text box left inside the margins and frame, and when DestroyWindow deletes the object. Each test
 * builds a label on its own and reads either its public fields or the QImage that Render returns.
 */
#include "skin/IpStaticLabel.h"

#include "skin/GdiDraw.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace {

// Leftmost and rightmost columns holding a pixel of the colour (within a tolerance for smoothing).
std::pair<int, int> columnsOf(const QImage& img, QRgb color)
{
    // lo starts past the last column and hi at -1, so an image without the colour yields a pair
    // whose second is below its first, which the callers reject with ASSERT_GE.
    int lo = img.width(), hi = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == color) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

}  // namespace

TEST(IpStaticLabel, DefaultsAndStyle)
{
    CIpStaticLabel label;
    EXPECT_EQ(label.m_nPointSize, 12);
    EXPECT_EQ(label.m_nDrawTextFlags, DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE);
    EXPECT_EQ(label.m_rcTextMargin, (RECT{1, 1, 1, 1}));
    EXPECT_EQ(label.m_clrFrame, kNoColor);
    label.m_nOutlineWidth = 3;
    label.m_clrOutline[2] = RGB(255, 0, 0);
    label.m_bItalic = 1;
    // The outline width, outline colour and italic flag were set to non-default values first, so
    // that their reset by SetTextStyle can be seen.
    label.SetTextStyle(20, TRUE, "Arial", RGB(0, 0, 255), RGB(255, 255, 255), 2, DT_SINGLELINE);
    EXPECT_EQ(label.m_nOutlineWidth, 0);
    EXPECT_EQ(label.m_clrOutline[2], kNoColor);
    EXPECT_EQ(label.m_bItalic, 0);
}

TEST(IpStaticLabel, OutlineCopiesToTheRight)
{
    CIpStaticLabel label;
    label.resize(200, 40);
    label.SetTextStyle(14, TRUE, "Arial", RGB(0, 0, 255), RGB(255, 255, 255), 2, DT_VCENTER | DT_SINGLELINE);
    label.SetWindowText("IIII");
    // The blue span without an outline is the reference that both later spans are compared
    // against.
    const auto plain = columnsOf(label.Render(), qRgb(0, 0, 255));
    ASSERT_GE(plain.second, plain.first);

    label.m_nOutlineWidth = 2;
    label.m_clrOutline[2] = RGB(255, 0, 0);
    const QImage outlined = label.Render();
    const auto red = columnsOf(outlined, qRgb(255, 0, 0));
    // Copies at +1 and +2 only: nothing left of the text, the last copy two pixels further right.
    EXPECT_GE(red.first, plain.first + 1);
    // With an outline width of 2, if the text ends at column 40 the last red copy must end at
    // exactly column 42.
    EXPECT_EQ(red.second, plain.second + 2);
    // An unchanged blue span shows the outline was drawn beneath the text and covered none of it.
    EXPECT_EQ(columnsOf(outlined, qRgb(0, 0, 255)), plain);  // the text itself on top
}

TEST(IpStaticLabel, FontMadeAgainOnlyWhenThePointSizeChanges)
{
    CIpStaticLabel label;
    label.resize(100, 30);
    label.SetWindowText("Text");
    label.Render();
    // m_nFontPointSize records the size the cached m_font was built for, which here is the default
    // of 12.
    EXPECT_EQ(label.m_nFontPointSize, 12);
    const int twelve = label.m_font.pixelSize();
    label.m_nPointSize = 18;
    label.Render();
    EXPECT_EQ(label.m_nFontPointSize, 18);
    // 18 points gives 24 pixels, four pixels for every three points.
    EXPECT_EQ(label.m_font.pixelSize(), 24);
    EXPECT_NE(label.m_font.pixelSize(), twelve);
    // An underline set after the font was built is not picked up, because only a change of point
    // size rebuilds m_font.
    label.m_bUnderline = 1;
    label.Render();
    EXPECT_FALSE(label.m_font.underline());
}

TEST(IpStaticLabel, MarginsFrameAndArrows)
{
    CIpStaticLabel label;
    label.resize(100, 30);
    label.m_clrFrame = RGB(0, 128, 0);
    label.m_rcOuterMargin = RECT{2, 2, 2, 2};
    label.m_rcInnerMargin = RECT{3, 3, 3, 3};
    label.SetTextStyle(12, FALSE, "Arial", RGB(0, 0, 0), RGB(200, 200, 200), 2, DT_VCENTER | DT_SINGLELINE);
    label.m_bArrows = TRUE;
    const QImage img = label.Render();
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(3, 3), qRgb(0, 128, 0));
    EXPECT_EQ(img.pixel(5, 5), qRgb(200, 200, 200));
    // Each side loses 2 for the outer margin, 3 for the inner one and 1 for the text margin, so
    // 100 x 30 leaves {6, 6, 94, 24}.
    EXPECT_EQ(label.m_rcLastText, (RECT{6, 6, 94, 24}));
    // The yellow arrows reach towards both ends, one left of column 30 and one right of column 70.
    const auto yellow = columnsOf(img, qRgb(255, 255, 0));
    EXPECT_LT(yellow.first, 30);
    EXPECT_GT(yellow.second, 70);
}

TEST(IpStaticLabel, DeleteOnDestroy)
{
    QPointer<CIpStaticLabel> kept = new CIpStaticLabel;
    kept->DestroyWindow();
    // Runs any pending deleteLater, so the QPointer check afterwards shows whether DestroyWindow
    // scheduled a deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(kept.isNull());
    // Without m_bDeleteOnDestroy the label outlives DestroyWindow, so the test must free it
    // itself.
    delete kept.data();

    QPointer<CIpStaticLabel> owned = new CIpStaticLabel;
    owned->m_bDeleteOnDestroy = TRUE;
    owned->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owned.isNull());
}
