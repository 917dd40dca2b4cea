/*
 * Checks the node helpers for the rectangle selection. FitNodeRect fits a picture's aspect into an
 * area, and LayoutNodes spreads a 7 x 9 table of node points over the fitted rectangle.
 * FindNearestNode and ClampNode map points to node indices. NodeRectDrag turns press, move,
 * release, cancel and double-click on nodes into a selected rectangle of node indices, held in
 * m_rcSel with m_bCapture showing a drag in progress.
 */
#include "motion/MotionNodes.h"
#include "motion/NodeRectDrag.h"

#include <gtest/gtest.h>

TEST(MotionNodes, FitRectAndNodesOfTheDefaultPictureIn800x600)
{
    RECT picture{0, 0, 1980, 1080};
    // The 1980 x 1080 picture keeps the area's width and is centred vertically, at 81 to 519.
    ASSERT_TRUE(FitNodeRect(RECT{0, 0, 800, 600}, picture));
    EXPECT_EQ(picture, (RECT{0, 81, 800, 519}));
    // Width and height are one less than the rectangle's size, so the last node falls on the last
    // pixel inside it.
    const int w = picture.right - 1 - picture.left;
    const int h = picture.bottom - 1 - picture.top;
    EXPECT_EQ(w, 799);
    EXPECT_EQ(h, 437);
    NodeTable nodes{};
    // Node (i, j) sits at left + w * i / 6, top + h * j / 8 in integer division. For example, 799
    // * 2 / 6 = 266 and 81 + 437 * 2 / 8 = 190.
    LayoutNodes(picture.left, picture.top, w, h, nodes);
    const int xs[] = {0, 133, 266, 399, 532, 665, 799};
    const int ys[] = {81, 135, 190, 244, 299, 354, 408, 463, 518};
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 8; ++j)
            EXPECT_EQ(nodes[i][j], (POINT{xs[i], ys[j]})) << i << "," << j;
}

TEST(MotionNodes, FitRectCases)
{
    struct Case {
        RECT area;
        RECT picture;
        BOOL ok;
        RECT expected;
    } cases[] = {
        {{0, 0, 600, 800}, {0, 0, 1980, 1080}, TRUE, {0, 236, 600, 564}},
        {{0, 0, 800, 600}, {0, 0, 400, 600}, TRUE, {200, 0, 600, 600}},
        {{0, 0, 800, 600}, {0, 0, 4, 3}, TRUE, {0, 0, 800, 600}},  // equal aspect: full height
        {{10, 10, 10, 50}, {0, 0, 4, 3}, FALSE, {0, 0, 4, 3}},
        {{0, 0, 800, 600}, {0, 0, 0, 3}, FALSE, {0, 0, 0, 3}},
    };
    // A failed fit, for an area with no width or a picture with no width, returns FALSE and leaves
    // the picture rectangle untouched.
    for (Case c : cases) {
        EXPECT_EQ(FitNodeRect(c.area, c.picture), c.ok);
        EXPECT_EQ(c.picture, c.expected);
    }
}

TEST(MotionNodes, NearestNodeTiesGoToTheSmallerIThenTheSmallerJ)
{
    NodeTable nodes{};
    // 60 / 6 and 80 / 8 both give a 10-pixel spacing.
    LayoutNodes(0, 0, 60, 80, nodes);  // node (i, j) at (10 i, 10 j)
    struct Case {
        POINT p;
        POINT node;
    } cases[] = {
        {{5, 0}, {0, 0}},   {{10, 5}, {1, 0}},    {{5, 5}, {0, 0}},     {{15, 15}, {1, 1}},
        {{16, 15}, {2, 1}}, {{-50, -50}, {0, 0}}, {{500, 500}, {6, 8}}, {{44, 71}, {4, 7}},
    };
    // (5, 0) is equally far from nodes (0, 0) and (1, 0) and takes the smaller i. (5, 5) ties four
    // ways and takes (0, 0). Points far outside land on the nearest corner node.
    for (const Case& c : cases)
        EXPECT_EQ(FindNearestNode(nodes, c.p), c.node) << c.p.x << "," << c.p.y;
    // Indices are clamped separately, i to 0..6 and j to 0..8.
    EXPECT_EQ(ClampNode(POINT{-3, 255}), (POINT{0, 8}));
    EXPECT_EQ(ClampNode(POINT{7, 4}), (POINT{6, 4}));
}

TEST(MotionNodes, DragOpensOnlyTowardsTheLowerRight)
{
    const RECT before{1, 1, 4, 4};
    struct Step {
        char what;  // p press, m move, r release, c cancel, d double-click
        POINT node;
        RECT sel;
        bool capture;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"press and release", {{'p', {2, 3}, {2, 3, 2, 3}, true}, {'r', {}, before, false}}},
        {"drag open",
         {{'p', {2, 3}, {2, 3, 2, 3}, true},
          {'m', {5, 7}, {2, 3, 5, 7}, true},
          {'r', {}, {2, 3, 5, 7}, false}}},
        {"left of the press",
         {{'p', {2, 3}, {2, 3, 2, 3}, true}, {'m', {1, 7}, {2, 3, 2, 3}, true}, {'r', {}, before, false}}},
        {"level with the press",
         {{'p', {2, 3}, {2, 3, 2, 3}, true}, {'m', {5, 3}, {2, 3, 2, 3}, true}, {'r', {}, before, false}}},
        {"back past the press keeps the last rectangle",
         {{'p', {2, 3}, {2, 3, 2, 3}, true},
          {'m', {5, 7}, {2, 3, 5, 7}, true},
          {'m', {1, 1}, {2, 3, 5, 7}, true},
          {'m', {3, 4}, {2, 3, 3, 4}, true},
          {'r', {}, {2, 3, 3, 4}, false}}},
        {"cancel restores",
         {{'p', {2, 3}, {2, 3, 2, 3}, true}, {'m', {5, 7}, {2, 3, 5, 7}, true}, {'c', {}, before, false}}},
        {"a second press while dragging is ignored",
         {{'p', {2, 3}, {2, 3, 2, 3}, true},
          {'p', {0, 0}, {2, 3, 2, 3}, true},
          {'m', {6, 8}, {2, 3, 6, 8}, true}}},
        {"moves without a press do nothing", {{'m', {6, 8}, before, false}, {'r', {}, before, false}}},
        {"double-click selects all",
         {{'p', {2, 3}, {2, 3, 2, 3}, true}, {'r', {}, before, false}, {'d', {}, {0, 0, 6, 8}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // m_rcSel is preset to the earlier selection so each case shows when a release or cancel
        // brings it back.
        NodeRectDrag drag;
        drag.m_rcSel = before;
        // Expected behaviour per step: a press selects the single node and captures. A move counts
        // only when both coordinates are strictly past the press; otherwise the last rectangle
        // stays. A release of a one-node selection restores the earlier one, and a cancel always
        // restores it. A press during a drag is ignored. A double-click selects 0, 0, 6, 8.
        for (const Step& s : c.steps) {
            switch (s.what) {
                case 'p':
                    drag.Press(s.node);
                    break;
                case 'm':
                    drag.Move(s.node);
                    break;
                case 'r':
                    drag.Release();
                    break;
                case 'c':
                    drag.Cancel();
                    break;
                default:
                    drag.SelectAll();
                    break;
            }
            EXPECT_EQ(drag.m_rcSel, s.sel) << s.what;
            EXPECT_EQ(drag.m_bCapture, s.capture) << s.what;
        }
    }
}
