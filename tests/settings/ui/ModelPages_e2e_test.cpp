// The model pages (Wi-Fi, voltage, advanced) in the settings dialog on a real X server, each tab
// grabbed from the screen as a user sees it.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"

#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOptionVolt.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/DropButton.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// Waits for exposure plus 200 ms, then grabs the window from the screen by its id, so the pixels
// are those on the X server rather than a widget render. If KCV_GRAB_DIR is set, the shot is also
// saved there as name.png.
QImage grabShown(QWidget& window, const QString& name)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(window.winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (const QByteArray dir = qgetenv("KCV_GRAB_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    return shot;
}

// The parameter is the model code, and it picks both the card button and the pages visited.
class ModelPagesOnScreen : public testing::TestWithParam<int> {};

TEST_P(ModelPagesOnScreen, EachModelTab)
{
    const int code = GetParam();
    g_CountryCode = 1;
    g_FirmwareNumber = 200;
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;
    // Model 203 gets card button 152, and any other code gets 1021.
    ASSERT_TRUE(CreateSetupFile(card.path(), code == 203 ? 152 : 1021).ok);
    const std::vector<int> pages = code == 203 ? std::vector<int>{OPTION_PAGE_WIFI}
                                               : std::vector<int>{OPTION_PAGE_VOLTAGE, OPTION_PAGE_ADVANCED};
    CDlgOption settings;
    QList<std::function<void()>> steps;
    // Two steps per page: select its tab, then grab and check it. runModal runs them in order, so
    // each grab sees the tab chosen just before.
    for (int index : pages) {
        steps << [&settings, index] {
            TabCtrlComplex* tabs = settings.TabCtrl();
            for (int i = 0; i < tabs->GetItemCount(); ++i) {
                // Tabs are matched by page pointer, not by title, so the tab's position does not
                // matter.
                if (tabs->GetItemPage(i) == settings.Page(index))
                    tabs->SetCurSel(i);
            }
        };
        steps << [&settings, index, code] {
            COptionPage* page = settings.Page(index);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(page->isVisible());
            const QImage shot = grabShown(settings, QString("settings-page%1-%2").arg(index).arg(code));
            // The highlighted band: under the hotspot section, row 13 of the voltage page, row 2 of
            // the advanced page.
            const QWidget* line = GetDlgItem(page, 362);
            const QPoint band = page->mapTo(&settings, QPoint(2, line->y() + 8));
            EXPECT_EQ(shot.pixel(band), px(g_ColorPressed)) << index;
            const QPoint above = page->mapTo(&settings, QPoint(2, line->y() - 4));
            EXPECT_EQ(shot.pixel(above), px(g_ColorBack)) << index;
            if (index == OPTION_PAGE_WIFI) {
                auto* edit = static_cast<QLineEdit*>(GetDlgItem(page, 398));
                // A pixel 4 in from the edit's right edge at half its height must be black.
                const QPoint inEdit = edit->mapTo(&settings, QPoint(edit->width() - 4, edit->height() / 2));
                EXPECT_EQ(shot.pixel(inEdit), qRgb(0, 0, 0));
            }
            if (index == OPTION_PAGE_VOLTAGE) {
                auto* volt = static_cast<CDlgTabOptionVolt*>(page);
                EXPECT_TRUE(volt->m_pDropCutTime->isVisible());
            }
        };
    }
    if (code == 304) {
        // User mode: a level list per month in place of the painted recommendations.
        steps << [&settings] {
            settings.TabCtrl()->SetCurSel(1);
            // Radio 252 switches the voltage page to user mode, so the month buttons replace the
            // painted recommendations.
            clickItem(*settings.Page(OPTION_PAGE_VOLTAGE), 252);
        };
        steps << [&settings] {
            auto* volt = static_cast<CDlgTabOptionVolt*>(settings.Page(OPTION_PAGE_VOLTAGE));
            const QImage shot = grabShown(settings, "settings-page4-304-user");
            EXPECT_TRUE(volt->m_pDropLevel12V[0]->isVisible());
            const QPoint inDrop = volt->m_pDropLevel12V[0]->mapTo(&settings, QPoint(2, 2));
            // A point inside January's button must show the drop fill colour.
            EXPECT_EQ(shot.pixel(inDrop), px(g_ColorDropFill));
        };
    }
    // Item 133 closes the dialog, and the run must end with IDCANCEL.
    steps << [&settings] { clickItem(settings, 133); };
    EXPECT_EQ(runModal(settings, steps), IDCANCEL);
}

// One run per model code: 203 for the Wi-Fi page, 304 for the voltage and advanced pages.
INSTANTIATE_TEST_SUITE_P(Cards, ModelPagesOnScreen, testing::Values(203, 304));

}  // namespace
