/*
 * Tests a popup value menu that reports to its owner by posting WM_USER with a pointer to its own
 * result record. Free functions give the rows, row height, hover row and show position for each
 * layout id, and the tests check them with numbers before driving a real menu. SpeedMenu creates
 * the menu, open() clears the owner's record and shows it, and posted() fetches the one
 * notification. In hover and results rows count from 1, and 0 means no row.
 */
#include "skin/DropListWnd.h"
#include "skin/SkinPalette.h"

#include "platform/ui/ColorConvert.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

namespace {

// Maps a COLORREF to the QRgb that QImage::pixel gives, for comparing rendered pixels with palette
// colours.
QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// The player's speed menu: five rows in a 100 x 100 popup of layout 105, owned by a recorder.
struct SpeedMenu {
    kcvtest::MessageRecorder owner;
    CDropListWnd* menu = new CDropListWnd;

    // With rows false the menu stays empty, which the empty-menu test relies on.
    explicit SpeedMenu(UINT id = 105, bool rows = true)
    {
        owner.resize(300, 300);
        owner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
        menu->Create(&owner, id, 100, 100);
        if (rows) {
            const float values[] = {0.4f, 0.6f, 0.8f, 1.0f, 2.0f};
            for (float v : values)
                menu->AddItem(QString::number(v) + "x", v);
        }
    }
    void open()
    {
        owner.clear();
        // The menu lands at x 10, with its top derived from 400 and lifted by the layout's rule.
        menu->ShowAt(400, 10);
        menu->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    }
    // The one menu notification posted since open(); its record is the menu's own.
    const DropMenuResult* posted(WPARAM code)
    {
        QCoreApplication::processEvents();
        // Only messages numbered WM_USER are taken; the notification code rides in wParam.
        const auto list = owner.withCode(WM_USER);
        EXPECT_EQ(list.size(), 1);
        // A wrong count or code yields nullptr, and the tests stop on that with ASSERT_TRUE.
        if (list.size() != 1 || list[0].wParam != code)
            return nullptr;
        EXPECT_EQ(list[0].lParam, reinterpret_cast<LPARAM>(&menu->m_result));
        // The record is a member of the menu, so the pointer is good only while the menu lives.
        return reinterpret_cast<const DropMenuResult*>(list[0].lParam);
    }
};

}  // namespace

TEST(DropMenuGeometry, RowsHoverAndPlacement)
{
    // Layout 105 shows all five rows, 106 and 107 show two, and 104 shows none.
    EXPECT_EQ(DropMenuLayoutRows(105, 5), 5);
    EXPECT_EQ(DropMenuLayoutRows(106, 5), 2);
    EXPECT_EQ(DropMenuLayoutRows(107, 9), 2);
    EXPECT_EQ(DropMenuLayoutRows(104, 5), 0);
    EXPECT_EQ(DropMenuRowHeight(100, 5), 19);
    EXPECT_EQ(DropMenuRowHeight(100, 0), 0);

    // Rows of 19 from y = 1 with one-pixel gaps at 20, 40, ...
    struct Case {
        int y, old, expected;
    };
    // y = 0 clears the hover and y = 100, the bottom edge, picks row 5. A gap (20, 60), a point
    // below (101) or above (-4) keeps the old row.
    const Case cases[] = {
        {0, 3, 0},  {100, 1, 5}, {1, 0, 1},   {19, 0, 1}, {20, 4, 4},
        {21, 0, 2}, {99, 0, 5},  {101, 2, 2}, {-4, 3, 3}, {60, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropMenuHoverAt(c.y, 100, 19, 5, c.old), c.expected) << c.y;
    // Without rows nothing but the two ends is ever hit.
    EXPECT_EQ(DropMenuHoverAt(50, 100, 0, 0, 0), 0);

    // Layout 105 lifts the top by 120 with five rows (500 to 380) and by 100 with none; layout 107
    // keeps the given y.
    EXPECT_EQ(DropMenuShowY(105, 500, 100, 5), 380);
    EXPECT_EQ(DropMenuShowY(107, 500, 100, 5), 500);
    EXPECT_EQ(DropMenuShowY(105, 500, 100, 0), 400);
}

TEST(DropMenuPaint, CurrentValueRowIsRedAndHoverRowFilled)
{
    SpeedMenu m;
    m.menu->ShowAt(400, 10);
    // ShowAt stores each row's value times 1000 as a DWORD.
    EXPECT_EQ(m.menu->m_values, (std::vector<DWORD>{400, 600, 800, 1000, 2000}));
    // Top 280 is 400 - 120, the five-row lift of layout 105.
    EXPECT_EQ(m.menu->geometry(), QRect(10, 280, 100, 100));

    auto redRows = [&] {
        const QImage img = m.menu->Render();
        QList<int> rows;
        for (int i = 0; i < 5; ++i) {
            // DropMenuRowTop takes a 0-based index, so a red row is recorded as i + 1 to match the
            // 1-based rows.
            const int top = DropMenuRowTop(i, 19);
            bool red = false;
            for (int y = top; y < top + 19 && !red; ++y)
                for (int x = 0; x < 100 && !red; ++x)
                    red = img.pixel(x, y) == px(RGB(255, 0, 0));
            if (red)
                rows.append(i + 1);
        }
        return rows;
    };
    m.menu->m_fCurrentValue = 1.0f;
    // Only the row whose value equals m_fCurrentValue, 1.0 in row 4, shows red.
    EXPECT_EQ(redRows(), QList<int>{4});
    m.menu->m_fCurrentValue = 0.0f;
    EXPECT_EQ(redRows(), QList<int>{});

    // Row 2 spans y 21..39, so y 22 and 30 fall in it; the frame sits one pixel inside the
    // face-coloured margin at x 0 and x 99.
    m.menu->m_nHover = 2;
    const QImage img = m.menu->Render();
    EXPECT_EQ(img.pixel(0, 30), px(g_ColorFace));   // margin
    EXPECT_EQ(img.pixel(1, 30), px(g_ColorText));   // row frame
    EXPECT_EQ(img.pixel(3, 22), px(g_ColorHover));  // hovered fill
    EXPECT_EQ(img.pixel(3, 3), px(g_ColorFace));    // plain fill
    EXPECT_EQ(img.pixel(98, 22), px(g_ColorText));  // right frame at W - 3 (+1 margin)
    EXPECT_EQ(img.pixel(99, 22), px(g_ColorFace));
}

TEST(DropMenuMouse, ReleaseReportsTheRowOfTheLastMove)
{
    SpeedMenu m;
    m.open();
    // y = 30 is inside row 2.
    QTest::mouseMove(m.menu, QPoint(50, 30));
    EXPECT_EQ(m.menu->m_nHover, 2);
    // Over the gap the hover stays; pressing there and releasing reports row 2.
    QTest::mouseMove(m.menu, QPoint(50, 40));
    EXPECT_EQ(m.menu->m_nHover, 2);
    QTest::mousePress(m.menu, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_TRUE(m.menu->m_bPressed);
    // Moves while pressed are ignored: the result is still row 2.
    QTest::mouseMove(m.menu, QPoint(50, 70));
    QTest::mouseRelease(m.menu, Qt::LeftButton, {}, QPoint(50, 70));
    // The release posts SN_MENU_CHOSEN with the row hovered before the press, the layout id 105
    // and that row's value.
    const DropMenuResult* r = m.posted(SN_MENU_CHOSEN);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->index, 2);
    EXPECT_EQ(r->id, 105);
    EXPECT_FLOAT_EQ(r->value, 0.6f);
    EXPECT_FALSE(m.menu->isVisible());
    EXPECT_FALSE(m.menu->m_bPressed);

    // After a move to y = 0 nothing is hovered.
    m.open();
    // Opening again starts with no row hovered.
    EXPECT_EQ(m.menu->m_nHover, 0);
    QTest::mouseMove(m.menu, QPoint(50, 90));
    // Moving to y 0 clears the row 5 hovered at y 90, so the click reports index 0 and value 0.
    QTest::mouseMove(m.menu, QPoint(50, 0));
    QTest::mouseClick(m.menu, Qt::LeftButton, {}, QPoint(50, 0));
    r = m.posted(SN_MENU_CHOSEN);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->index, 0);
    EXPECT_EQ(r->value, 0.0f);
}

TEST(DropMenuMouse, PressOutsideDismissesWithTheLastRow)
{
    SpeedMenu m;
    m.open();
    // y = 50 hovers row 3.
    QTest::mouseMove(m.menu, QPoint(50, 50));
    // y = 130 is below the 100-pixel menu, so the press dismisses it and still reports row 3 and
    // its value 0.8, under SN_MENU_DISMISSED.
    QTest::mousePress(m.menu, Qt::LeftButton, {}, QPoint(50, 130));
    const DropMenuResult* r = m.posted(SN_MENU_DISMISSED);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->index, 3);
    EXPECT_FLOAT_EQ(r->value, 0.8f);
    EXPECT_FALSE(m.menu->isVisible());
}

TEST(DropMenuMouse, EmptyMenuAndUnknownLayoutPaintNoRows)
{
    for (UINT id : {105u, 108u}) {
        // Layout 105 with no rows, then layout 108 with five rows; both draw nothing but the face
        // colour.
        SpeedMenu m(id, id == 108);
        m.open();
        const QImage img = m.menu->Render();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y), px(g_ColorFace)) << id << " " << x << "," << y;
        // The empty 105 menu is lifted by 100 to 300, while layout 108 keeps 400.
        EXPECT_EQ(m.menu->geometry().top(), id == 105 ? 300 : 400);
        QTest::mouseMove(m.menu, QPoint(50, 50));
        QTest::mouseClick(m.menu, Qt::LeftButton, {}, QPoint(50, 50));
        // With no row drawn, a click still reports SN_MENU_CHOSEN with index 0 and value 0.
        const DropMenuResult* r = m.posted(SN_MENU_CHOSEN);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->index, 0);
        EXPECT_EQ(r->value, 0.0f);
    }
}
