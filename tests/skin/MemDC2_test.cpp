/*
 * Checks CMemDC2, a painter over an image of the rectangle's size that reaches the target
 * painter's device only when it is destroyed. The tests cover where and how far the copy goes,
 * drawing into a caller's image that outlives it, skipping the copy once m_pTarget is cleared, and
 * an inactive painter for an empty rectangle.
 */
#include "skin/MemDC2.h"

#include <gtest/gtest.h>

TEST(MemDC2, CopiesItsOwnPictureToTheRectangle)
{
    QImage screen(50, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter target(&screen);
        const RECT rc{10, 5, 30, 25};
        // Drawing is relative to the rectangle: (0, 0) here lands at (10, 5) on the screen.
        CMemDC2 dc(&rc, &target);
        dc.fillRect(0, 0, 20, 20, Qt::red);
        EXPECT_EQ(screen.pixel(12, 7), qRgb(255, 255, 255));  // nothing copied before the end
    }
    EXPECT_EQ(screen.pixel(10, 5), qRgb(255, 0, 0));
    // The right and bottom edges are exclusive: (29, 24) is copied, while (30, 25) just outside
    // stays white.
    EXPECT_EQ(screen.pixel(29, 24), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(9, 5), qRgb(255, 255, 255));
    EXPECT_EQ(screen.pixel(30, 25), qRgb(255, 255, 255));
}

TEST(MemDC2, CallersImageStaysAliveAndClearedTargetCopiesNothing)
{
    QImage screen(50, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QImage own(20, 20, QImage::Format_RGB32);
    own.fill(Qt::black);
    {
        QPainter target(&screen);
        const RECT rc{0, 0, 20, 20};
        CMemDC2 dc(&rc, &target, &own);
        // With no target left, the destructor has nowhere to copy and only the caller's image
        // changes.
        dc.m_pTarget = nullptr;
        dc.fillRect(0, 0, 5, 5, Qt::blue);
    }
    EXPECT_EQ(own.pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(own.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(2, 2), qRgb(255, 255, 255));
    {
        QPainter target(&screen);
        const RECT rc{20, 10, 40, 30};
        // Nothing is drawn here, so the destructor copies own's earlier blue corner to (20, 10),
        // making (22, 12) blue.
        CMemDC2 dc(&rc, &target, &own);
    }
    EXPECT_EQ(screen.pixel(22, 12), qRgb(0, 0, 255));
    EXPECT_FALSE(own.isNull());

    // An empty rectangle makes no picture and copies nothing.
    {
        QPainter target(&screen);
        const RECT empty{5, 5, 5, 5};
        CMemDC2 dc(&empty, &target);
        // A width and height of zero leave the painter inactive.
        EXPECT_FALSE(dc.isActive());
    }
}
