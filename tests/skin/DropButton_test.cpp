/*
 * Tests a skinned drop-down button against a recording parent page. A fixed table maps button ids
 * to a list id and a notification message, and a helper sizes the popup below the button. The
 * mouse and keyboard tests press the button, pick rows and read what the page recorded.
 * DropFixture builds the button and its list and clears the record, and each test then opens the
 * popup before acting on the list. The cursor's place changes how the list takes a key, so tests
 * set it first and the fixture resets it on teardown.
 */
#include "skin/DropButton.h"
#include "skin/DropList.h"
#include "skin/ListWnd.h"
#include "skin/SkinPalette.h"

#include "platform/ui/ColorConvert.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtTest/QTest>

namespace {

// Turns a COLORREF into the QRgb that QImage::pixel returns, so rendered pixels can be compared
// with skin colours.
QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// A settings-page-like parent with drop-down button 110 at (10, 10), 100 x 20, as the pages make it.
struct DropFixture {
    kcvtest::MessageRecorder page;
    CDropButton* button = new CDropButton;
    CDropList* list = nullptr;

    explicit DropFixture(int items = 3)
    {
        page.resize(300, 300);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_TRUE(button->Create("Off", &page, 110, g_ColorDropText, g_ColorDropTextOpen, nullptr,
                                   RGB(255, 255, 255), RECT{10, 10, 110, 30}, g_ColorDropFill,
                                   g_ColorDropFillOpen));
        // The list belongs to the popup that Create made; ids outside the binding table get no
        // popup, so this needs Create to succeed for 110.
        list = button->m_pPopup->m_pList;
        list->SetSelectColor();
        list->SetBackColor(g_ColorDropFill);
        for (int i = 0; i < items; ++i)
            list->AddItem(QString("Level %1").arg(i));
        list->SelectItem(0);
        // Events from creating and filling the list are handled before clear(), so none of them
        // counts against a test.
        QCoreApplication::processEvents();
        page.clear();
    }
    // Moving the cursor away keeps a place left over a popup by one test from deciding how the
    // next test's list treats a key.
    ~DropFixture() { QCursor::setPos(0, 0); }

    QList<kcvtest::RecordedMessage> posted()
    {
        // Posted messages reach the recorder only when the event loop runs, so it runs before the
        // record is read.
        QCoreApplication::processEvents();
        return page.messages;
    }
    void open()
    {
        // (50, 10) lies inside the 100 x 20 button face.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 10));
        // A failing ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button->m_pPopup));
    }
    QPoint rowCenter(int row) const { return list->visualItemRect(list->item(row)).center(); }
};

}  // namespace

TEST(DropButtonTable, ListIdsAndMessages)
{
    struct Case {
        int button;
        std::optional<DropListBinding> expected;
    };
    // Both ends of 110..134 keep list id = button + 1914 and message = WM_USER + button + 990; ids
    // outside the table, including 105 and 109, bind to nothing.
    const Case cases[] = {
        {102, DropListBinding{1125, WM_USER + 102}},
        {103, DropListBinding{1128, WM_USER + 106}},
        {104, DropListBinding{1129, WM_USER + 107}},
        {110, DropListBinding{2024, WM_USER + 1100}},
        {134, DropListBinding{2048, WM_USER + 1124}},
        {101, std::nullopt},
        {105, std::nullopt},
        {109, std::nullopt},
        {135, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropListBindingFor(c.button), c.expected) << c.button;
}

TEST(DropButtonTable, PopupRectangle)
{
    const RECT button{10, 20, 110, 40};
    struct Case {
        int count;
        RECT expected;
    };
    // The popup top is the button's bottom minus one, 40 - 1 = 39; three rows of 15 end at 39 + 45
    // = 84, while 20 rows (300 pixels) and an empty list both get the 100-pixel height.
    const Case cases[] = {
        {3, RECT{10, 39, 110, 84}},    // 45 pixels of rows
        {20, RECT{10, 39, 110, 139}},  // the largest height
        {0, RECT{10, 39, 110, 139}},
    };
    for (const Case& c : cases) {
        const RECT r = DropPopupRect(button, 100, 100, c.count, 15);
        EXPECT_EQ(toQRect(r), toQRect(c.expected)) << c.count;
    }
}

TEST(DropButtonCreate, UnknownIdMakesNothingAndDefaultsApply)
{
    kcvtest::MessageRecorder page;
    CDropButton* bad = new CDropButton;
    // Id 105 has no binding, so Create fails with no popup and no parent, and the button stays
    // hidden.
    EXPECT_FALSE(bad->Create("x", &page, 105, 0, 0, nullptr, 0, RECT{0, 0, 50, 20}, 0, 0));
    EXPECT_EQ(bad->m_pPopup, nullptr);
    EXPECT_EQ(bad->parentWidget(), nullptr);
    EXPECT_FALSE(bad->isVisible());
    delete bad;

    CDropButton* button = new CDropButton;
    ASSERT_TRUE(button->Create("x", &page, 102, kDropNoColor, kDropNoColor, nullptr, 0, RECT{0, 0, 80, 20},
                               kDropNoColor, RGB(1, 2, 3)));
    EXPECT_EQ(button->parentWidget(), &page);
    // Text colours given as kDropNoColor fall back to 0, black.
    EXPECT_EQ(button->m_clrText, 0u);
    EXPECT_EQ(button->m_clrOpenText, 0u);
    EXPECT_TRUE(button->m_bOwnFont);
    // The list is named after the table's list id for 102.
    EXPECT_EQ(button->m_pPopup->m_pList->objectName(), "1125");
    EXPECT_EQ(button->m_pPopup->m_pList->ItemHeight(), 15);
    QImage face = button->Render();
    // (0, 0) is on the black frame and (2, 2) inside it, where the fill shows.
    EXPECT_EQ(face.pixel(0, 0), px(RGB(0, 0, 0)));
    EXPECT_EQ(face.pixel(2, 2), px(kDropDefaultFill));
    // A hot face uses the default open fill here, not the RGB(1, 2, 3) passed in, because the
    // plain fill was given as kDropNoColor.
    button->m_bHot = 1;
    face = button->Render();
    EXPECT_EQ(face.pixel(2, 2), px(kDropDefaultOpenFill));
}

TEST(DropButtonMouse, PressOpensListAndRowClickIsRelayed)
{
    DropFixture f;
    f.open();
    // Opening posts DBN_DROPDOWN once, with wParam 50000 and lParam 0.
    EXPECT_EQ(f.posted(), (QList<kcvtest::RecordedMessage>{{DBN_DROPDOWN, 50000, 0}}));
    CListWnd* popup = f.button->m_pPopup;
    EXPECT_TRUE(popup->isVisible());
    const QPoint below = f.button->mapToGlobal(QPoint(0, 20));
    // The popup overlaps the button's bottom row by one pixel and spans its 100-pixel width; its
    // height of 46 is 3 rows of 15 plus one.
    EXPECT_EQ(popup->geometry(), QRect(below.x(), below.y() - 1, 100, 46));

    f.page.clear();
    const QPoint row2 = f.rowCenter(2);
    QCursor::setPos(f.list->viewport()->mapToGlobal(row2));
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, row2);
    // The pick reaches the page as the bound message WM_USER + 1100, with button id 110 and row 2.
    EXPECT_EQ(f.posted(), (QList<kcvtest::RecordedMessage>{{WM_USER + 1100, 110, 2}}));
    EXPECT_FALSE(popup->isVisible());
    // The caption takes the chosen row's text.
    EXPECT_EQ(f.button->GetWindowText(), "Level 2");
    EXPECT_EQ(f.list->m_nSelected, 2);
}

TEST(DropButtonMouse, SecondPressClosesWithoutDropDown)
{
    DropFixture f;
    f.open();
    f.page.clear();
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(50, 10));
    // The test waits up to 60 seconds for the popup to hide before checking that no second
    // DBN_DROPDOWN was posted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.button->m_pPopup->isVisible(); }, 60000));
    EXPECT_TRUE(f.posted().isEmpty());
}

TEST(DropButtonKeys, ArrowKeyTellsCursorPlaceApart)
{
    DropFixture f;
    // The cursor away from the popup: the change is undone and nothing is reported.
    QCursor::setPos(f.page.mapToGlobal(QPoint(250, 250)));
    f.open();
    f.page.clear();
    // With the cursor outside the popup, Key_Down closes it and sets the row back to 0.
    QTest::keyClick(f.list, Qt::Key_Down);
    EXPECT_FALSE(f.button->m_pPopup->isVisible());
    EXPECT_EQ(f.list->currentRow(), 0);
    EXPECT_TRUE(f.posted().isEmpty());
    // The caption is still the "Off" given to Create; SelectItem(0) in the fixture did not change
    // it.
    EXPECT_EQ(f.button->GetWindowText(), "Off");

    // With the cursor over the popup the change counts as the user's choice.
    f.open();
    f.page.clear();
    QCursor::setPos(f.list->viewport()->mapToGlobal(f.rowCenter(0)));
    QTest::keyClick(f.list, Qt::Key_Down);
    EXPECT_EQ(f.posted(), (QList<kcvtest::RecordedMessage>{{WM_USER + 1100, 110, 1}}));
    EXPECT_EQ(f.button->GetWindowText(), "Level 1");
}

TEST(DropButtonMouse, LongListOpensAtLargestHeight)
{
    DropFixture f(20);
    f.open();
    // With 20 rows of 15 the stored popup rectangle is capped at 100; the popup window is one
    // pixel taller than that rectangle, as in the 45 to 46 case above.
    EXPECT_EQ(f.button->m_rcPopup.bottom - f.button->m_rcPopup.top, 100);
    EXPECT_EQ(f.button->m_pPopup->height(), 101);
}
