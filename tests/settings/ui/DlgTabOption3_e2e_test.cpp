// The general page in the settings dialog on a real X server, reached by its tab as a user does.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/ScreenGrab.h"
#include "support/TempDir.h"

#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOption3.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/DropButton.h"
#include "skin/SkinSlider.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

// The window as the screen shows it, kept for people in $KCV_GRAB_DIR.
QImage grabScreen(QWidget& window, const QString& name)
{
    // A 200 ms wait lets the window reach the screen before it is grabbed.
    QTest::qWait(200);
    return kcvtest::grabWindowShown(window, name + ".png");
}

// Parameterised by model code; each value runs the whole dialog once.
class GeneralOnScreen : public testing::TestWithParam<int> {};

TEST_P(GeneralOnScreen, GeneralTabShowsTheModelsRows)
{
    const int code = GetParam();
    g_CountryCode = 1;
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;
    mainWindow.savePathHD = card.path() + "/Desktop/VU-VOVEREVO/";
    // The card button is chosen by code: 150 for 201, 154 for 204 and 1191 for any other code,
    // here 305.
    ASSERT_TRUE(CreateSetupFile(card.path(), code == 201 ? 150 : code == 204 ? 154 : 1191).ok);
    CDlgOption settings;
    // The four actions run in order: open the General tab, check its rows, check the slider, then
    // close.
    const int result = runModal(
        settings, {[&] {
                       ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
                       TabCtrlComplex* tabs = settings.TabCtrl();
                       QTabBar* bar = tabs->GetTabBar();
                       // General stays -1 when no tab has that text, and the ASSERT_GE below
                       // fails; if several match, the last one wins.
                       int general = -1;
                       for (int i = 0; i < tabs->GetItemCount(); ++i) {
                           if (tabs->GetItemText(i) == "General Setting")
                               general = i;
                       }
                       ASSERT_GE(general, 0);
                       // The tab is reached by clicking the centre of its rect on the tab bar, as
                       // a user would.
                       QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(general).center());
                   },
                   [&] {
                       const QImage shot = grabScreen(settings, QString("settings-general-%1").arg(code));
                       auto* page = dynamic_cast<CDlgTabOption3*>(settings.Page(OPTION_PAGE_GENERAL));
                       ASSERT_NE(page, nullptr);
                       ASSERT_TRUE(page->isVisible());
                       // Row 3 (the alarm) lies on a band, row 4 (the time zone) does not.
                       const QPoint band = page->mapTo(&settings, QPoint(2, page->Line(2)->y() + 8));
                       EXPECT_EQ(shot.pixel(band), toQColor(g_ColorPressed).rgb());
                       const QPoint plain = page->mapTo(&settings, QPoint(2, page->Line(3)->y() + 8));
                       EXPECT_EQ(shot.pixel(plain), toQColor(g_ColorBack).rgb());
                       EXPECT_TRUE(page->m_pTimeZoneButton->isVisible());
                       EXPECT_TRUE(page->m_SavePathEdit->isVisible());
                       // Choosing the file-type radio here is what the next action relies on to
                       // find the slider visible.
                       clickItem(*page, kFileTypeRadio);
                   },
                   [&] {
                       grabScreen(settings, QString("settings-general-%1-ratio").arg(code));
                       auto* page = dynamic_cast<CDlgTabOption3*>(settings.Page(OPTION_PAGE_GENERAL));
                       ASSERT_NE(page, nullptr);
                       EXPECT_TRUE(page->m_Slider->isVisible());
                   },
                   [&] { clickItem(settings, 133); }});
    // Item 133 closes the dialog, and runModal must return IDCANCEL for it.
    EXPECT_EQ(result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Cards, GeneralOnScreen, testing::Values(201, 305, 204));

}  // namespace
