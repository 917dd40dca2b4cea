#include "motion/ui/Motion.h"
#include "motion/ui/MotionAMBACtrl.h"

#include "support/BmpBuilder.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtTest/QTest>

using kcvtest::BmpBuilder;

namespace {

// A 24-bit picture of one grey level.
BmpBuilder greyPicture(int w, int h, char level)
{
    BmpBuilder bmp(w, h, 24);
    bmp.pixels(QByteArray(bmp.stride() * h, level));
    return bmp;
}

QPoint cellCentre(int row, int col, int cellW, int cellH)
{
    return QPoint(col * cellW + cellW / 2, row * cellH + cellH / 2);
}

QImage shown(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(MotionEditors, GridEditorLoadsCrossesAndTogglesCellsByClick)
{
    kcvtest::TempDir dir;
    kcvtest::FakeMainWindow mainWindow;
    mainWindow.snapshotFront = dir.file("Image1.bmp");
    ASSERT_TRUE(greyPicture(320, 240, 0x40).write(mainWindow.snapshotFront));

    CMotion grid(nullptr, 189);
    grid.resize(320, 240);
    grid.m_nImageWidth = 320;
    grid.m_nImageHeight = 240;
    // Before any paint has laid out the grid a click changes nothing.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(300, 220));
    ULONGLONG mask = 0;
    grid.GetMask(&mask);
    EXPECT_EQ(mask, ((1ULL << 42) - 1) & ~0x3FULL);

    grid.SetMask(0xFFFFFFFF, 0xFFFFFFFF);
    grid.SetMask(0xFFFFFFFE, 0xFFFFFFFF);  // cell 0 (bottom right) crossed
    ASSERT_TRUE(grid.LoadSnapshot(1));
    EXPECT_FALSE(QFile::exists(mainWindow.snapshotFront));
    grid.show();
    const QImage image = shown(grid);
    ASSERT_EQ(grid.m_rcImage, (RECT{0, 0, 320, 240}));
    // One diagonal inverts the picture under it in a crossed cell; an open cell shows the picture.
    EXPECT_EQ(image.pixel(280 + 10, 200 + 10), qRgb(0xBF, 0xBF, 0xBF));
    EXPECT_EQ(image.pixel(240 + 10, 200 + 10), qRgb(0x40, 0x40, 0x40));
    EXPECT_EQ(image.pixel(0 + 10, 0 + 10), qRgb(0xBF, 0xBF, 0xBF));  // cell 47 is always crossed

    // Clicks land on release; the bottom-right cell is 0, the top-right 40, the top-left six stay out.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(5, 7, 40, 40));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(0, 7, 40, 40));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(0, 0, 40, 40));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(2, 3, 40, 40));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cellCentre(2, 3, 40, 40));
    // On a grid line nothing changes.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(grid.m_ColumnEdges[4], 100));
    mask = ~0ULL;
    grid.GetMask(&mask);
    EXPECT_EQ(mask, ~0ULL & ~(1ULL << 40));
    EXPECT_FALSE(grid.HasPicture());
}

TEST(MotionEditors, GridEditorInALetterboxIgnoresTheMarginAndRefusesOtherDepths)
{
    kcvtest::TempDir dir;
    kcvtest::FakeMainWindow mainWindow;
    mainWindow.snapshotRear = dir.file("Image2.bmp");
    CMotion grid(nullptr, 190);
    grid.resize(400, 400);
    grid.m_nImageWidth = 320;
    grid.m_nImageHeight = 160;

    ASSERT_TRUE(BmpBuilder(320, 160, 32).write(mainWindow.snapshotRear));
    EXPECT_FALSE(grid.LoadSnapshot(2));
    EXPECT_TRUE(QFile::exists(mainWindow.snapshotRear));
    EXPECT_FALSE(grid.LoadSnapshot(3));

    ASSERT_TRUE(greyPicture(320, 160, 0x40).write(mainWindow.snapshotRear));
    ASSERT_TRUE(grid.LoadSnapshot(2));
    grid.SetMask(0xFFFFFFFF, 0xFFFFFFFF);
    grid.show();
    shown(grid);
    ASSERT_EQ(grid.m_rcImage, (RECT{0, 100, 400, 300}));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(390, 50));   // margin above
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(390, 350));  // margin below
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(390, 290));  // bottom-right cell
    ULONGLONG mask = 0;
    grid.GetMask(&mask);
    EXPECT_EQ(mask, ((1ULL << 42) - 1) & ~1ULL);

    // Without a linked editor the rectangle cannot be read, but the mode ends.
    int sel[4] = {9, 9, 9, 9};
    grid.m_bAmbaMode = TRUE;
    EXPECT_FALSE(grid.GetAmbaRect(sel));
    EXPECT_FALSE(grid.m_bAmbaMode);
    EXPECT_EQ(sel[0], 9);
}

TEST(MotionEditors, RectangleEditorDragsRedThenBlueAndDoubleClickSelectsAll)
{
    CMotionAMBACtrl rect(nullptr, 1053);
    rect.resize(800, 600);
    rect.SetSelection(RECT{1, 1, 2, 2});
    rect.show();
    shown(rect);
    // Before any load the layout fits a 1980 x 1080 picture.
    EXPECT_EQ(rect.m_Nodes[0][0], (POINT{0, 81}));
    EXPECT_EQ(rect.m_Nodes[6][8], (POINT{799, 518}));
    const auto node = [&](int i, int j) { return toQPoint(rect.m_Nodes[i][j]); };

    QTest::mousePress(&rect, Qt::LeftButton, {}, node(2, 3) + QPoint(5, -4));
    EXPECT_TRUE(rect.IsDragging());
    EXPECT_EQ(rect.GetSelection(), (RECT{2, 3, 2, 3}));
    QTest::mouseMove(&rect, node(5, 7) + QPoint(-6, 3));
    EXPECT_EQ(rect.GetSelection(), (RECT{2, 3, 5, 7}));
    // The top edge of the rectangle, halfway along.
    const QPoint edge((node(2, 3).x() + node(5, 3).x()) / 2, node(2, 3).y());
    EXPECT_EQ(shown(rect).pixel(edge), qRgb(255, 0, 0));
    QTest::mouseRelease(&rect, Qt::LeftButton, {}, node(5, 7));
    EXPECT_FALSE(rect.IsDragging());
    EXPECT_EQ(rect.GetSelection(), (RECT{2, 3, 5, 7}));
    EXPECT_EQ(shown(rect).pixel(edge), qRgb(0, 0, 255));

    // A press released on its own node restores what was there.
    QTest::mouseClick(&rect, Qt::LeftButton, {}, node(4, 4));
    EXPECT_EQ(rect.GetSelection(), (RECT{2, 3, 5, 7}));

    QTest::mouseDClick(&rect, Qt::LeftButton, {}, node(3, 3));
    EXPECT_EQ(rect.GetSelection(), (RECT{0, 0, 6, 8}));
    EXPECT_FALSE(rect.IsDragging());

    // Hiding the editor mid-drag cancels it.
    QTest::mousePress(&rect, Qt::LeftButton, {}, node(1, 1));
    QTest::mouseMove(&rect, node(3, 3));
    rect.hide();
    EXPECT_FALSE(rect.IsDragging());
    EXPECT_EQ(rect.GetSelection(), (RECT{0, 0, 6, 8}));
}

TEST(MotionEditors, LinkedEditorsShareTheSnapshotTheRectangleAndThePlace)
{
    kcvtest::TempDir dir;
    kcvtest::FakeMainWindow mainWindow;
    mainWindow.snapshotFront = dir.file("Image1.bmp");
    QWidget parent;
    parent.resize(900, 700);
    auto* grid = new CMotion(&parent, 189);
    auto* rect = new CMotionAMBACtrl(&parent, 1053);
    grid->m_pAmbaCtrl = rect;
    grid->hide();
    rect->show();
    parent.show();

    // The hidden grid editor is moved: the rectangle editor goes with it at once.
    grid->MoveWindow(RECT{10, 20, 650, 500});
    EXPECT_EQ(rect->geometry(), QRect(10, 20, 640, 480));
    EXPECT_EQ(grid->geometry(), QRect(10, 20, 640, 480));

    // A failed load keeps the rectangle the edit started with.
    rect->SetSelection(RECT{1, 2, 3, 4});
    grid->m_bAmbaMode = TRUE;
    const int stored[4] = {0, 1, 6, 7};
    std::copy(stored, stored + 4, grid->m_nAmbaSel);
    EXPECT_FALSE(grid->LoadSnapshot(1));
    EXPECT_EQ(rect->GetSelection(), (RECT{1, 2, 3, 4}));

    ASSERT_TRUE(greyPicture(640, 360, 0x20).write(mainWindow.snapshotFront));
    ASSERT_TRUE(grid->LoadSnapshot(1));
    EXPECT_FALSE(QFile::exists(mainWindow.snapshotFront));
    EXPECT_EQ(rect->GetSelection(), (RECT{0, 1, 6, 7}));
    EXPECT_EQ(rect->m_nImageWidth, 640);
    EXPECT_EQ(rect->m_nImageHeight, 360);
    shown(*rect);
    EXPECT_EQ(rect->m_Nodes[0][0], (POINT{0, 60}));

    int sel[4] = {};
    EXPECT_TRUE(grid->GetAmbaRect(sel));
    EXPECT_FALSE(grid->m_bAmbaMode);
    EXPECT_EQ(std::vector<int>(sel, sel + 4), (std::vector<int>{0, 1, 6, 7}));
}
