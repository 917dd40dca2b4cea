/*
 * Checks the free functions behind the 8 x 6 motion grid of kMotionCellCount cells. They cover
 * cell numbering, conversion between a flag array and a 64-bit mask, click toggling, fitting the
 * picture into a client rectangle, laying out edge lines, hit-testing, and the lines drawn for the
 * grid and for crossed cells. A flag of 0 marks a crossed cell and 1 an open one.
 * LayoutMotionEdges must fill the edge vectors before MotionCellAtPoint can hit anything.
 */
#include "motion/MotionGrid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Lists the cells whose flag is 0, the value these functions use for a crossed cell.
std::vector<int> crossedCells(const int flags[kMotionCellCount])
{
    std::vector<int> cells;
    for (int i = 0; i < kMotionCellCount; ++i)
        if (flags[i] == 0)
            cells.push_back(i);
    return cells;
}

}  // namespace

TEST(MotionGrid, CellNumberingRunsFromTheBottomRight)
{
    // Numbering runs backwards from the bottom right: cell = (7 - col) + (5 - row) * 8. For
    // example, row 0, column 0 gives 7 + 40 = 47.
    EXPECT_EQ(MotionCellAt(5, 7), 0);
    EXPECT_EQ(MotionCellAt(5, 0), 7);
    EXPECT_EQ(MotionCellAt(0, 7), 40);
    EXPECT_EQ(MotionCellAt(0, 0), 47);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(MotionCellAt(row, col), std::abs(col - 7) + std::abs(row - 5) * 8);
}

TEST(MotionGrid, MasksInAndOut)
{
    int flags[kMotionCellCount];
    // InitMotionCells crosses the bottom row's right six cells, 0 to 5. ClearFixedMotionCells adds
    // 42 to 47, the six leftmost cells of the top row.
    InitMotionCells(flags);
    EXPECT_EQ(crossedCells(flags), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ClearFixedMotionCells(flags);
    EXPECT_EQ(crossedCells(flags), (std::vector<int>{0, 1, 2, 3, 4, 5, 42, 43, 44, 45, 46, 47}));

    SetMotionCellsFromMask(flags, 0, 0);
    EXPECT_EQ(crossedCells(flags).size(), 48u);
    // Bits 0 to 41 come from the cells, set where a cell is open; bits 42 to 63 are kept from the
    // second argument, here all ones.
    EXPECT_EQ(MotionMaskFromCells(flags, ~0ULL), ~0ULL << 42);

    // Even an all-ones mask leaves cells 42 to 47 crossed.
    SetMotionCellsFromMask(flags, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(crossedCells(flags), (std::vector<int>{42, 43, 44, 45, 46, 47}));
    EXPECT_EQ(MotionMaskFromCells(flags, 0), (1ULL << 42) - 1);

    // Bits land on their cells: the high word carries cells 32-41.
    SetMotionCellsFromMask(flags, 0x00000005, 0x00000201);
    // Low word 5 opens cells 0 and 2; high word 0x201 opens cells 32 and 41.
    EXPECT_EQ(MotionMaskFromCells(flags, 0), 0x0000020100000005ULL);
    EXPECT_EQ(flags[41], 1);
    EXPECT_EQ(flags[32], 1);
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[1], 0);
}

TEST(MotionGrid, ClicksFlipCellsButNeverTheFixedOnes)
{
    int flags[kMotionCellCount];
    SetMotionCellsFromMask(flags, 0xFFFFFFFF, 0xFFFFFFFF);
    ToggleMotionCell(flags, 0);
    EXPECT_EQ(flags[0], 0);
    ToggleMotionCell(flags, 0);
    EXPECT_EQ(flags[0], 1);
    // A click never opens one of the six fixed cells.
    for (int cell = 42; cell < 48; ++cell) {
        ToggleMotionCell(flags, cell);
        EXPECT_EQ(flags[cell], 0) << cell;
    }
    flags[7] = 5;  // any value other than 1 counts as excluded for a click
    ToggleMotionCell(flags, 7);
    EXPECT_EQ(flags[7], 1);
}

// Example: 1920 x 1080 in 800 x 600 keeps the full width, and 800 * 1080 / 1920 = 450 high, so
// (600 - 450) / 2 = 75 above and below. 640 x 960 gets 600 * 640 / 960 = 400 wide at x 200. A zero
// picture side or an empty client gives an empty rectangle.
TEST(MotionGrid, PictureRectShrinksOrGrowsWithItsAspect)
{
    struct Case {
        RECT client;
        int w, h;
        RECT expected;
    } cases[] = {
        {{0, 0, 800, 600}, 1920, 1080, {0, 75, 800, 525}},   // wider: bands above and below
        {{0, 0, 800, 600}, 640, 960, {200, 0, 600, 600}},    // taller: bands left and right
        {{10, 20, 810, 620}, 320, 240, {10, 20, 810, 620}},  // smaller, same aspect: grows to fill
        {{0, 0, 800, 600}, 400, 150, {0, 150, 800, 450}},    // smaller and wider: grows to the width
        {{0, 0, 800, 600}, 800, 600, {0, 0, 800, 600}},
        {{0, 0, 800, 600}, 0, 600, {}},
        {{0, 0, 0, 0}, 640, 480, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MotionImageRect(c.client, c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(MotionGrid, EdgesAndStrictHitTest)
{
    std::vector<int> cols, rows;
    EXPECT_EQ(MotionCellAtPoint(cols, rows, POINT{100, 100}), -1);  // before any layout
    // Outer lines sit one pixel inside the rectangle (1 and 799, 76 and 524). Inner columns fall
    // at 99 * i and inner rows at 75 + 74 * i.
    LayoutMotionEdges(RECT{0, 75, 800, 525}, cols, rows);
    EXPECT_EQ(cols, (std::vector<int>{1, 99, 198, 297, 396, 495, 594, 693, 799}));
    EXPECT_EQ(rows, (std::vector<int>{76, 149, 223, 297, 371, 445, 524}));

    struct Case {
        POINT p;
        int cell;
    } cases[] = {
        {{798, 523}, 0},  {{700, 500}, 0}, {{798, 77}, 40},  {{2, 77}, 47},   {{2, 523}, 7},
        {{99, 100}, -1},  {{98, 100}, 47}, {{100, 100}, 46}, {{1, 100}, -1},  {{799, 100}, -1},
        {{400, 149}, -1}, {{400, 50}, -1}, {{400, 550}, -1}, {{400, 76}, -1}, {{400, 524}, -1},
    };
    // Hit-testing is strict: a point on any edge line or outer line, or outside the grid, gives
    // -1. So x 99 misses, while 98 and 100 fall in cells 47 and 46.
    for (const Case& c : cases)
        EXPECT_EQ(MotionCellAtPoint(cols, rows, c.p), c.cell) << c.p.x << "," << c.p.y;
}

TEST(MotionGrid, GridLinesReachTheEdgesWhileCrossesStopAtWholeCells)
{
    // 1925 / 8 = 240 spaces the inner vertical lines, but the last one reaches the full 1925. That
    // makes 9 vertical lines followed by 7 horizontal ones.
    const std::vector<QLine> grid = MotionGridLines(1925, 1085);
    ASSERT_EQ(grid.size(), 16u);
    EXPECT_EQ(grid[0], QLine(0, 0, 0, 1085));
    EXPECT_EQ(grid[1], QLine(240, 0, 240, 1085));
    EXPECT_EQ(grid[8], QLine(1925, 0, 1925, 1085));
    EXPECT_EQ(grid[9], QLine(0, 0, 1925, 0));
    EXPECT_EQ(grid[15], QLine(0, 1085, 1925, 1085));

    int flags[kMotionCellCount];
    InitMotionCells(flags);  // cells 0-5 crossed: bottom row, columns 2-7
    // Each crossed cell gives its two diagonals, so 6 cells give 12 lines. Cells are 240 x 180, so
    // cell 5 (column 2, bottom row) spans x 480 to 720 and y 900 to 1080, and crosses end at 1920
    // and 1080.
    const std::vector<QLine> crosses = MotionCrossLines(flags, 1925, 1085);
    ASSERT_EQ(crosses.size(), 12u);
    EXPECT_EQ(crosses[0], QLine(480, 900, 720, 1080));
    EXPECT_EQ(crosses[1], QLine(720, 900, 480, 1080));
    EXPECT_EQ(crosses[10], QLine(1680, 900, 1920, 1080));
    EXPECT_EQ(crosses[11], QLine(1920, 900, 1680, 1080));
}
