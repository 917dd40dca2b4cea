// Both settings dialogs on a real X server, grabbed from the screen as a user sees them.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"

#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/ui/DlgCreateSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/TabCtrlComplex.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QTabBar>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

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

class SettingsOnScreen : public testing::TestWithParam<int> {};

TEST_P(SettingsOnScreen, CreateAndSettingsDialogs)
{
    const int code = GetParam();
    g_CountryCode = 1;
    kcvtest::resetFakePages();
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;

    CDlgCreateSetup create;
    create.SetTargetRoot(card.path());
    const int created = runModal(create, {[&] {
                                     const QImage shot =
                                         grabShown(create, QString("settings-create-%1").arg(code));
                                     ASSERT_EQ(shot.size(), create.size());
                                     EXPECT_EQ(shot.pixel(shot.width() / 2, 3), px(g_ColorCaptionBack));
                                     // Between the two button columns: the dialog's background.
                                     const QWidget* left = GetDlgItem(&create, 158);
                                     const QPoint gap = left->mapTo(&create, QPoint(left->width() + 3, 5));
                                     EXPECT_EQ(shot.pixel(gap), px(g_ColorBack));
                                     // A model button's white frame.
                                     const QPoint frame = left->mapTo(&create, QPoint(0, 5));
                                     EXPECT_EQ(shot.pixel(frame), px(g_ColorText));
                                     clickItem(create, code == 201 ? 150 : 1191);
                                 }});
    ASSERT_EQ(created, IDOK);
    ASSERT_EQ(g_ModelCode, code);

    CDlgOption settings(nullptr, kcvtest::allFakePages());
    const int result = runModal(
        settings,
        {[&] {
             const QImage shot = grabShown(settings, QString("settings-dialog-%1").arg(code));
             ASSERT_EQ(shot.size(), settings.size());
             EXPECT_EQ(shot.pixel(shot.width() / 2, 3), px(g_ColorCaptionBack));
             TabCtrlComplex* tabs = settings.TabCtrl();
             EXPECT_EQ(tabs->GetItemCount(), code == 201 ? 3 : 5);
             // The selected tab is filled with the accent colour.
             const QRect first = tabs->GetTabBar()->tabRect(0);
             const QPoint inTab = tabs->GetTabBar()->mapTo(&settings, first.topLeft() + QPoint(3, 3));
             EXPECT_EQ(shot.pixel(inTab), px(g_ColorAccent));
             const QRect second = tabs->GetTabBar()->tabRect(1);
             EXPECT_EQ(second.width(), first.width());
             const QPoint inOther = tabs->GetTabBar()->mapTo(&settings, second.topLeft() + QPoint(3, 3));
             EXPECT_EQ(shot.pixel(inOther), px(g_ColorFace));
             EXPECT_TRUE(GetDlgItem(&settings, 148)->isVisible());
         },
         [&] { clickItem(settings, 133); }});
    EXPECT_EQ(result, IDCANCEL);
}

// The program's own pages: the driving page's rows over their bands.
TEST_P(SettingsOnScreen, DrivingPage)
{
    const int code = GetParam();
    g_CountryCode = 1;
    kcvtest::TempDir card;
    ASSERT_TRUE(CreateSetupFile(card.path(), code == 201 ? 150 : 1191).ok);
    CDlgOption settings;
    const int result = runModal(
        settings, {[&] {
                       const QImage shot = grabShown(settings, QString("settings-driving-%1").arg(code));
                       COptionPage* page = settings.Page(OPTION_PAGE_DRIVING);
                       ASSERT_NE(page, nullptr);
                       // Inside the band of row 2, left of its title.
                       const QWidget* line = GetDlgItem(page, 362);
                       const QPoint band = page->mapTo(&settings, QPoint(2, line->y() + 8));
                       EXPECT_EQ(shot.pixel(band), px(g_ColorPressed));
                   },
                   [&] { clickItem(settings, 133); }});
    EXPECT_EQ(result, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Cards, SettingsOnScreen, testing::Values(201, 305));

}  // namespace
