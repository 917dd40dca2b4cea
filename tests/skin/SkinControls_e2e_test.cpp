/*
 * Puts a message box and then a panel with a skinned list and a volume slider on a real screen,
 * grabs each window as an image, and checks sampled pixels against palette colours. Country and
 * model must be set first: SetUiFace takes the country, and ListPanel's constructor reads
 * g_ModelCode for the list's parking marks. Every sampled point is a client coordinate shifted by
 * (2, 30), which is the offset the checks assume the window grab adds in front of the client area.
 */
#include "common/ModelTable.h"
#include "skin/DlgMessage.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"
#include "skin/SkinSlider.h"
#include "support/ScreenGrab.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>

namespace {

// Converts a palette COLORREF to the QRgb form that QImage::pixel returns, so pixels compare with
// ==.
QRgb px(COLORREF c)
{
    return toQColor(c).rgb();
}

// Places the window at a fixed spot and waits until it is exposed. It then waits a further 200 ms
// so painting can finish before the grab is saved under the given name.
QImage grabShown(QWidget& window, const char* name)
{
    window.move(40, 40);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    return kcvtest::grabWindowShown(window, name);
}

// A 420 x 240 frame holding a four-column, six-row list with row 2 selected, and a slider set to
// 35 below the list. The two fields keep the children so the test can look up pixels by their
// geometry.
class ListPanel : public CDrawFrame {
public:
    ListPanel() : CDrawFrame(101)
    {
        SetClientSize(420, 240);
        list = new CSkinListCtrl(GetClientWidget(), 1021);
        list->setGeometry(10, 10, 400, 160);
        list->SetRowHeight(20);
        list->m_nColumn0Width = 50;
        // These marks come from g_ModelCode at construction time, so the model must be set before
        // the panel is built.
        list->m_parkingMarks = {ModelMarksParkingFiles(g_ModelCode),
                                ModelShowsParkingMotionGreen(g_ModelCode)};
        const char* headings[] = {"Type", "File", "Size", "Date"};
        for (int c = 0; c < 4; ++c)
            list->InsertColumn(c, headings[c], LVCFMT_LEFT, c == 0 ? 50 : 116);
        const char* codes[] = {"N", "E", "PM", "P_", "U", "N_"};
        for (int r = 0; r < 6; ++r) {
            list->InsertItem(r, codes[r]);
            list->SetItemText(r, 1, QString("REC_%1.avi").arg(r));
            list->SetItemText(r, 2, "1~2 MB");
            list->SetItemText(r, 3, QString("2024-05-0%1 10:20:30").arg(r + 1));
        }
        list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        slider = new CSkinSlider(GetClientWidget(), 1044);
        slider->setGeometry(10, 185, 120, 40);
        slider->SetPos(35);
    }
    CSkinListCtrl* list;
    CSkinSlider* slider;
};

}  // namespace

TEST(SkinControlsOnScreen, MessageBoxListAndVolumeSlider)
{
    g_CountryCode = 1;
    SetUiFace(g_CountryCode);
    g_ModelCode = 305;
    CDlgMessage box;
    box.SetMessage(MBT_FORMAT, "The card in drive E: will be formatted.\nEvery recording on it is lost.");
    const QImage boxShot = grabShown(box, "skin-message-box.png");
    // The fixed pixel offsets below only make sense for a grab of this exact size, so a size
    // mismatch stops the test here.
    ASSERT_EQ(boxShot.size(), QSize(340, 235));
    EXPECT_EQ(boxShot.pixel(2 + 5, 30 + 5), px(g_ColorBack));
    EXPECT_EQ(boxShot.pixel(2 + 11, 30 + 172), px(g_ColorText));  // frame of the left button
    box.hide();

    ListPanel panel;
    const QImage shot = grabShown(panel, "skin-list-slider.png");
    // Top-left of data row 0: the grab offset, plus the list's position, plus the header height,
    // because rows start below the header.
    const QPoint list(2 + 10, 30 + 10 + panel.list->horizontalHeader()->height());
    // With SetRowHeight(20), row r spans y = 20r to 20r + 19, so y + 2 lands inside the row. Row 2
    // is the one selected in ListPanel, and x 100 falls in the File column, which spans 50 to 165.
    EXPECT_EQ(shot.pixel(list + QPoint(100, 2 * 20 + 2)), px(g_ColorAccent));    // selected row
    EXPECT_EQ(shot.pixel(list + QPoint(100, 1 * 20 + 2)), px(g_ColorListBack));  // unselected row
    // y 8 below the list's top edge lands inside the header strip.
    EXPECT_EQ(shot.pixel(2 + 10 + 100, 30 + 10 + 8), px(g_ColorHeaderBack));
    // The slider's wedge: filled left of the level, empty to its right.
    EXPECT_EQ(shot.pixel(2 + 10 + 30, 30 + 185 + 38), px(g_ColorAccent));
    // x 30 lies left of the level set by SetPos(35), and x 110 lies near the right end, past it. y
    // 38 is near the bottom of the 40-pixel-high slider.
    EXPECT_EQ(shot.pixel(2 + 10 + 110, 30 + 185 + 38), px(g_ColorAccentText));
}
