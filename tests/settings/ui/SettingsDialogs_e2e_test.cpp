// Both settings dialogs on a real X server, grabbed from the screen as a user sees them.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/ScreenGrab.h"
#include "support/TempDir.h"

#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/ui/DlgCreateSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOptionVolt.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/DropButton.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

// Turns a palette COLORREF into the QRgb that QImage::pixel returns, so pixels of a screenshot
// compare directly with skin colours.
QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// Waits for the window to be exposed and then 200 ms more so its painting has settled, then grabs
// it as shown on screen and passes name plus ".png" to grabWindowShown.
QImage grabShown(QWidget& window, const QString& name)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    return kcvtest::grabWindowShown(window, name + ".png");
}

// The parameter is a model code; the suite runs with 201 and 305, and the expected control ids and
// tab counts below are picked from it.
class SettingsOnScreen : public testing::TestWithParam<int> {};

TEST_P(SettingsOnScreen, CreateAndSettingsDialogs)
{
    const int code = GetParam();
    g_CountryCode = 1;
    // fakePages() is a function-static shared by every test in the process, so a log or hook left
    // by an earlier test is cleared before the pages are built.
    kcvtest::resetFakePages();
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;

    CDlgCreateSetup create;
    create.SetTargetRoot(card.path());
    // One step: grab and check the create dialog, then click a model control, which ends the modal
    // run; an ASSERT that fails inside the lambda only leaves that lambda, and runModal's timeout
    // still closes the dialog.
    const int created = runModal(create, {[&] {
                                     const QImage shot =
                                         grabShown(create, QString("settings-create-%1").arg(code));
                                     // The grab must match the dialog's own size, so a point
                                     // mapped into dialog coordinates is the same point in the
                                     // image.
                                     ASSERT_EQ(shot.size(), create.size());
                                     EXPECT_EQ(shot.pixel(shot.width() / 2, 3), px(g_ColorCaptionBack));
                                     // Between the two button columns: the dialog's background.
                                     const QWidget* left = GetDlgItem(&create, 158);
                                     // Three pixels right of control 158's right edge, five down,
                                     // mapped into dialog coordinates.
                                     const QPoint gap = left->mapTo(&create, QPoint(left->width() + 3, 5));
                                     EXPECT_EQ(shot.pixel(gap), px(g_ColorBack));
                                     // A model button's white frame.
                                     const QPoint frame = left->mapTo(&create, QPoint(0, 5));
                                     EXPECT_EQ(shot.pixel(frame), px(g_ColorText));
                                     // The control clicked depends on the parameter; the same two
                                     // ids go to CreateSetupFile in the other tests, and the click
                                     // must leave g_ModelCode equal to the parameter.
                                     clickItem(create, code == 201 ? 150 : 1191);
                                 }});
    ASSERT_EQ(created, IDOK);
    ASSERT_EQ(g_ModelCode, code);

    // Pages come from allFakePages, one factory per row 0 to 5; the row equal to OPTION_PAGE_WIFI
    // is built as FakeWifiPage.
    CDlgOption settings(nullptr, kcvtest::allFakePages());
    const int result = runModal(
        settings,
        {[&] {
             const QImage shot = grabShown(settings, QString("settings-dialog-%1").arg(code));
             ASSERT_EQ(shot.size(), settings.size());
             EXPECT_EQ(shot.pixel(shot.width() / 2, 3), px(g_ColorCaptionBack));
             TabCtrlComplex* tabs = settings.TabCtrl();
             // Six factories but 3 or 5 tabs: the model set by the create dialog decides how many
             // pages get a tab.
             EXPECT_EQ(tabs->GetItemCount(), code == 201 ? 3 : 5);
             // The selected tab is filled with the accent colour.
             const QRect first = tabs->GetTabBar()->tabRect(0);
             // tabRect is in tab-bar coordinates; mapping it into the dialog gives the screenshot
             // point 3 pixels inside the tab's corner.
             const QPoint inTab = tabs->GetTabBar()->mapTo(&settings, first.topLeft() + QPoint(3, 3));
             EXPECT_EQ(shot.pixel(inTab), px(g_ColorAccent));
             const QRect second = tabs->GetTabBar()->tabRect(1);
             EXPECT_EQ(second.width(), first.width());
             const QPoint inOther = tabs->GetTabBar()->mapTo(&settings, second.topLeft() + QPoint(3, 3));
             // A tab that is not selected is filled with the face colour, not the accent.
             EXPECT_EQ(shot.pixel(inOther), px(g_ColorFace));
             EXPECT_TRUE(GetDlgItem(&settings, 148)->isVisible());
         },
         [&] { clickItem(settings, 133); }});
    // The second step runs on a later turn of the loop and clicks control 133, which must end the
    // run with IDCANCEL.
    EXPECT_EQ(result, IDCANCEL);
}

// The program's own pages: the driving page's rows over their bands.
TEST_P(SettingsOnScreen, DrivingPage)
{
    const int code = GetParam();
    g_CountryCode = 1;
    kcvtest::TempDir card;
    // The setup is made directly, without the create dialog, from the same ids the first test
    // clicks; .ok must hold before the dialog is built.
    ASSERT_TRUE(CreateSetupFile(card.path(), code == 201 ? 150 : 1191).ok);
    // The default constructor, with no factories, so the program's own pages are shown.
    CDlgOption settings;
    const int result = runModal(
        settings, {[&] {
                       const QImage shot = grabShown(settings, QString("settings-driving-%1").arg(code));
                       COptionPage* page = settings.Page(OPTION_PAGE_DRIVING);
                       ASSERT_NE(page, nullptr);
                       // Inside the band of row 2, left of its title.
                       const QWidget* line = GetDlgItem(page, 362);
                       // x = 2 is left of the row's title; y is 8 pixels below the top of control
                       // 362, inside the band of that row.
                       const QPoint band = page->mapTo(&settings, QPoint(2, line->y() + 8));
                       EXPECT_EQ(shot.pixel(band), px(g_ColorPressed));
                   },
                   [&] { clickItem(settings, 133); }});
    EXPECT_EQ(result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Cards, SettingsOnScreen, testing::Values(201, 305));

// Shows the tab of a page, wherever the model's tab order puts it.
void selectPageTab(CDlgOption& settings, int page)
{
    // Walks every tab and compares the page pointer each holds; a page with no tab leaves the
    // selection unchanged, and with no break the last matching tab wins.
    TabCtrlComplex* tabs = settings.TabCtrl();
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
        if (tabs->GetItemPage(i) == settings.Page(page))
            tabs->SetCurSel(i);
    }
}

// The model pages (Wi-Fi, voltage, advanced), each tab as the user sees it.
class ModelPagesOnScreen : public testing::TestWithParam<int> {};

TEST_P(ModelPagesOnScreen, EachModelTab)
{
    const int code = GetParam();
    g_CountryCode = 1;
    // Set before the setup file is made and the dialog built.
    g_FirmwareNumber = 200;
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;
    ASSERT_TRUE(CreateSetupFile(card.path(), code == 203 ? 152 : 1021).ok);
    // Model 203 checks only the Wi-Fi page; 304 checks the voltage and advanced pages.
    const std::vector<int> pages = code == 203 ? std::vector<int>{OPTION_PAGE_WIFI}
                                               : std::vector<int>{OPTION_PAGE_VOLTAGE, OPTION_PAGE_ADVANCED};
    CDlgOption settings;
    QList<std::function<void()>> steps;
    for (int index : pages) {
        // Selecting and checking are separate steps so the tab change is shown and painted on its
        // own turn before the grab.
        steps << [&settings, index] { selectPageTab(settings, index); };
        steps << [&settings, index, code] {
            COptionPage* page = settings.Page(index);
            ASSERT_NE(page, nullptr);
            // A hidden page here means the selection step found no tab holding it.
            ASSERT_TRUE(page->isVisible());
            const QImage shot = grabShown(settings, QString("settings-page%1-%2").arg(index).arg(code));
            // The highlighted band: under the hotspot section, row 13 of the voltage page, row 2 of
            // the advanced page.
            const QWidget* line = GetDlgItem(page, 362);
            const QPoint band = page->mapTo(&settings, QPoint(2, line->y() + 8));
            EXPECT_EQ(shot.pixel(band), px(g_ColorPressed)) << index;
            // Four pixels above control 362 is the plain background, so the band starts between
            // these two sampled rows.
            const QPoint above = page->mapTo(&settings, QPoint(2, line->y() - 4));
            EXPECT_EQ(shot.pixel(above), px(g_ColorBack)) << index;
            if (index == OPTION_PAGE_WIFI) {
                auto* edit = static_cast<QLineEdit*>(GetDlgItem(page, 398));
                const QPoint inEdit = edit->mapTo(&settings, QPoint(edit->width() - 4, edit->height() / 2));
                // A point 4 pixels in from the right edge of edit 398, at half its height, must be
                // black.
                EXPECT_EQ(shot.pixel(inEdit), qRgb(0, 0, 0));
            }
            if (index == OPTION_PAGE_VOLTAGE) {
                auto* volt = static_cast<CDlgTabOptionVolt*>(page);
                EXPECT_TRUE(volt->m_pDropCutTime->isVisible());
            }
        };
    }
    // Only model 304 has the user mode: clicking control 252 on the voltage page, then checking
    // the first 12 V level list on the next turn.
    if (code == 304) {
        // User mode: a level list per month in place of the painted recommendations.
        steps << [&settings] {
            selectPageTab(settings, OPTION_PAGE_VOLTAGE);
            clickItem(*settings.Page(OPTION_PAGE_VOLTAGE), 252);
        };
        steps << [&settings] {
            auto* volt = static_cast<CDlgTabOptionVolt*>(settings.Page(OPTION_PAGE_VOLTAGE));
            const QImage shot = grabShown(settings, "settings-page4-304-user");
            EXPECT_TRUE(volt->m_pDropLevel12V[0]->isVisible());
            const QPoint inDrop = volt->m_pDropLevel12V[0]->mapTo(&settings, QPoint(2, 2));
            EXPECT_EQ(shot.pixel(inDrop), px(g_ColorDropFill));
        };
    }
    steps << [&settings] { clickItem(settings, 133); };
    // The final step clicks control 133; the whole script must end with IDCANCEL.
    EXPECT_EQ(runModal(settings, steps), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Cards, ModelPagesOnScreen, testing::Values(203, 304));

}  // namespace
