// The popups on a real X server, where a press outside an open popup is routed to the popup and
// must not reach the widget below.
#include "skin/DropButton.h"
#include "skin/DropList.h"
#include "skin/DropListWnd.h"
#include "skin/ListWnd.h"
#include "skin/SkinPalette.h"

#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

TEST(SkinPopupsOnX, PressOnOpenButtonOnlyClosesTheList)
{
    // Collects everything the button and its popup post to their owner.
    kcvtest::MessageRecorder page;
    page.setGeometry(100, 100, 300, 300);
    auto* button = new CDropButton;
    // Create reports success; the rectangle places the button at (10, 10) to (110, 30) on the
    // page.
    ASSERT_TRUE(button->Create("Off", &page, 102, g_ColorDropText, g_ColorDropTextOpen, nullptr,
                               g_ColorDropFill, RECT{10, 10, 110, 30}, g_ColorDropFill, g_ColorDropFillOpen));
    button->m_pPopup->m_pList->AddItem("One");
    button->m_pPopup->m_pList->AddItem("Two");
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // The first click opens the drop list and is expected to post DBN_DROPDOWN exactly once.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(button->m_pPopup));
    ASSERT_TRUE(kcvtest::waitUntil([&] { return page.messages.size() == 1; }, 60000));
    EXPECT_EQ(page.messages[0], (kcvtest::RecordedMessage{DBN_DROPDOWN, 50000, 0}));

    page.clear();
    // This click arrives while the list is open. The expected result is that the list closes with
    // nothing posted, so the press neither reopens the list nor reaches the page.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 10));
    ASSERT_TRUE(kcvtest::waitUntil([&] { return !button->m_pPopup->isVisible(); }, 60000));
    // A short pause lets any late post arrive before checking that none came.
    QTest::qWait(100);
    EXPECT_TRUE(page.messages.isEmpty());
}

TEST(SkinPopupsOnX, PressOutsideTheMenuOnlyDismissesIt)
{
    kcvtest::MessageRecorder owner;
    owner.setGeometry(100, 100, 400, 400);
    auto* button = new CDropButton;
    // Zero colours and no image: only the button's position matters, and it sits well away from
    // where the menu opens.
    ASSERT_TRUE(button->Create("Off", &owner, 110, 0, 0, nullptr, 0, RECT{250, 250, 350, 270}, 0, 0));
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    auto* menu = new CDropListWnd;
    menu->Create(&owner, 107, 80, 60);
    menu->AddItem("km/h", 1.0f);
    menu->AddItem("mph", 2.0f);
    const QPoint at = owner.mapToGlobal(QPoint(20, 20));
    // ShowAt takes y before x.
    menu->ShowAt(at.y(), at.x());
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Hover hits use the row height of the last paint.
    ASSERT_TRUE(kcvtest::waitUntil([&] { return menu->m_nRowHeight > 0; }, 60000));
    QTest::mouseMove(menu, QPoint(40, 10));
    ASSERT_TRUE(kcvtest::waitUntil([&] { return menu->m_nHover == 1; }, 60000));

    owner.clear();
    const QPoint onButton = menu->mapFromGlobal(button->mapToGlobal(QPoint(50, 10)));
    // The press is sent to the menu at the button's position, which is how presses are routed
    // while the menu is open.
    QTest::mouseClick(menu, Qt::LeftButton, {}, onButton);
    ASSERT_TRUE(kcvtest::waitUntil([&] { return !owner.messages.isEmpty(); }, 60000));
    QTest::qWait(100);
    // Exactly one post, the dismissal. The hovered row stays in m_result, and the button's own
    // popup stays closed, so the press did not reach the button.
    ASSERT_EQ(owner.messages.size(), 1);
    EXPECT_EQ(owner.messages[0].wParam, WPARAM(SN_MENU_DISMISSED));
    EXPECT_EQ(menu->m_result.index, 1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(button->m_pPopup->isVisible());
}
