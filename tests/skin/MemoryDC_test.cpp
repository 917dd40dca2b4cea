/*
 * Checks the background a memory DC starts from and CMemoryDC itself. MemoryDCBackground gives the
 * button-face system colour for a dialog, the palette background for an auto-filled widget, and
 * white for a plain one. CMemoryDC is painted in the target's own coordinates, starts filled with
 * that background, and copies only its rectangle when it goes out of scope.
 */
#include "skin/MemoryDC.h"

#include "platform/ui/SysColors.h"

#include <gtest/gtest.h>

#include <QtWidgets/QDialog>

TEST(MemoryDC, BackgroundByWindowKind)
{
    QDialog dialog;
    QWidget filled;
    filled.setAutoFillBackground(true);
    QPalette pal = filled.palette();
    pal.setColor(filled.backgroundRole(), QColor(10, 20, 30));
    filled.setPalette(pal);
    QWidget plain;
    EXPECT_EQ(MemoryDCBackground(&dialog), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(MemoryDCBackground(&filled), RGB(10, 20, 30));
    EXPECT_EQ(MemoryDCBackground(&plain), RGB(255, 255, 255));
}

TEST(MemoryDC, DrawsInTargetCoordinatesAndCopiesOnlyItsRectangle)
{
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        QWidget plain;
        CMemoryDC dc(p, &plain, RECT{10, 10, 30, 30});
        // The 4 x 4 fill covers columns and rows 12 to 15, so (16, 16) keeps the background.
        dc.painter().fillRect(QRect(12, 12, 4, 4), QColor(200, 0, 0));
        // Not copied before the end of the scope.
        EXPECT_EQ(target.pixel(12, 12), qRgb(0, 0, 0));
    }
    EXPECT_EQ(target.pixel(12, 12), qRgb(200, 0, 0));
    EXPECT_EQ(target.pixel(15, 15), qRgb(200, 0, 0));
    EXPECT_EQ(target.pixel(16, 16), qRgb(255, 255, 255));
    // White at (10, 10) and (29, 29) is the plain widget's background filling the whole rectangle,
    // while (30, 30) and (9, 9) outside it keep the target's black.
    EXPECT_EQ(target.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(29, 29), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(30, 30), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(9, 9), qRgb(0, 0, 0));
}
