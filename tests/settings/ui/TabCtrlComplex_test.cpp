#include "settings/ui/TabCtrlComplex.h"

#include "skin/GdiDraw.h"
#include "skin/SkinPalette.h"

#include <gtest/gtest.h>

#include <QtWidgets/QTabBar>

// Titles too long for their equal share of the row end in "…" and show whole in the tab's tooltip;
// a title that fits has none.
TEST(TabCtrlComplex, ShortenedTitlesShowWholeInTheirTooltip)
{
    SetSkinPalette();
    TabCtrlComplex tabs;
    tabs.resize(240, 120);
    const QFont font = CreateSkinFont(-16, 400, "DejaVu Sans");
    tabs.SetFonts(font, font);
    const QString longTitle = "A title far too long for a third of the row";
    tabs.AddTab(new QWidget, "Short");
    tabs.AddTab(new QWidget, longTitle);
    tabs.AddTab(new QWidget, "Mid");
    tabs.RecalcLayout();
    QStringList elided;
    const DrawnTextObserver before = SetDrawnTextObserver([&](const DrawnText& t) {
        if (t.elided)
            elided << t.text;
    });
    tabs.GetTabBar()->grab();
    SetDrawnTextObserver(before);
    ASSERT_EQ(elided.size(), 1);
    EXPECT_TRUE(elided[0].endsWith(QChar(0x2026)));
    EXPECT_EQ(tabs.GetTabBar()->tabToolTip(1), longTitle);
    EXPECT_TRUE(tabs.GetTabBar()->tabToolTip(0).isEmpty());
    EXPECT_TRUE(tabs.GetTabBar()->tabToolTip(2).isEmpty());
}
