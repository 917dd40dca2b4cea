/*
 * Opens the card dialog on screen over the test card machine, with card B's root as the current
 * one. It then checks that both cards are listed, that row 1 starts selected and that the list
 * shows the accent colour. The screenshot is saved when KCV_GRAB_DIR is set.
 */
#include "sdcard/ui/DlgDisk.h"

#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "sdcard/CardMachine.h"
#include "skin/SkinListCtrl.h"
#include "skin/SkinPalette.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

TEST(DlgDiskOnScreen, CardListAsTheServerShowsIt)
{
    g_CountryCode = 1;
    SetSkinPalette();
    kcvtest::CardMachine machine;
    CDlgDisk dialog(nullptr, &machine.access);
    dialog.m_root = machine.rootB;
    dialog.move(40, 40);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Gives the list time to fill and paint after the window is exposed, before its rows and
    // pixels are read.
    QTest::qWait(200);

    EXPECT_EQ(dialog.DriveList()->GetItemCount(), 2);
    EXPECT_EQ(dialog.DriveList()->GetFirstSelected(), 1);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(dialog.winId()).toImage();
    EXPECT_EQ(shot.size(), dialog.size());
    // The selected row is painted in the accent colour somewhere in the list.
    const QImage list = dialog.DriveList()->grab().toImage();
    bool accent = false;
    for (int y = 0; y < list.height() && !accent; ++y) {
        for (int x = 0; x < list.width() && !accent; ++x)
            accent = QColor(list.pixel(x, y)) == toQColor(g_ColorAccent);
    }
    EXPECT_TRUE(accent);
    if (const QByteArray dir = qgetenv("KCV_GRAB_DIR"); !dir.isEmpty())
        shot.save(QString::fromLocal8Bit(dir) + "/sdcard-dialog.png");
    dialog.EndDialog(IDCANCEL);
}
