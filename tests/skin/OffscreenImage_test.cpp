#include "skin/OffscreenImage.h"

#include "platform/ui/ColorConvert.h"
#include "skin/GdiDraw.h"
#include "skin/TGraphics.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

namespace {

// A caption and an outline drawn as a skinned control draws them, for a screen of the given ratio.
QImage drawnFor(qreal ratio)
{
    OffscreenImage dc(40, 20, RGB(255, 255, 255), ratio);
    QPainter& p = dc.painter();
    p.setFont(CreateSkinFont(-13, 400, "DejaVu Sans"));
    p.setPen(Qt::black);
    RECT box{2, 2, 38, 18};
    DrawText(p, QStringLiteral("Ag"), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    CTGraphics graphics;
    graphics.DrawRectOutline(dc.pixels(), 0, 0, 39, 19, RGB(255, 0, 0));
    return dc.pixels();
}

}  // namespace

// At a scale of 200 % the picture holds two pixels a side for each of the control's: the outline's
// pixels become 2x2 squares in their places, and the caption is drawn at the screen's resolution, not
// the 100 % one doubled. Ratios that are not whole draw at 100 %.
TEST(OffscreenImage, AWholePixelRatioDrawsTextsAtTheScreensResolution)
{
    const QImage one = drawnFor(1);
    const QImage two = drawnFor(2);
    ASSERT_EQ(one.size(), QSize(40, 20));
    ASSERT_EQ(two.size(), QSize(80, 40));
    EXPECT_EQ(two.devicePixelRatio(), 2.0);
    const QRgb red = qRgb(255, 0, 0);
    for (const QPoint& at : {QPoint(0, 0), QPoint(39, 19), QPoint(20, 0), QPoint(0, 10)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        EXPECT_EQ(one.pixel(at), red);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                EXPECT_EQ(two.pixel(at * 2 + QPoint(dx, dy)), red);
    }
    // The text's ink differs from the 100 % drawing doubled: it was drawn anew at 200 %.
    const QImage doubled = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int differing = 0;
    for (int y = 4; y < 36; ++y)
        for (int x = 4; x < 76; ++x)
            differing += two.pixel(x, y) != doubled.pixel(x, y);
    EXPECT_GT(differing, 20);

    for (qreal ratio : {1.5, 1.25}) {
        OffscreenImage dc(40, 20, 0, ratio);
        EXPECT_EQ(dc.pixels().size(), QSize(40, 20)) << ratio;
        EXPECT_EQ(dc.width(), 40);
    }
}
