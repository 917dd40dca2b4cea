// Both picture dialogs on a real X server with a picture loaded, checked on the screen's own pixels.
// With KCV_GRAB_DIR set, the screen grabs are kept there as PNG files.

#include "content/ui/DlgImageConverter.h"
#include "content/ui/DlgPreviewEX.h"

#include "common/ProgramState.h"
#include "content/ui/BitmapStaticCtrl.h"
#include "skin/SkinButton.h"
#include "support/ScreenGrab.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>

namespace {

// A landscape with a sun, sky and ground: clear shapes to judge the crop by eye.
QString landscape(const kcvtest::TempDir& dir)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 1200, 600, QColor(90, 160, 230));
    p.fillRect(0, 600, 1200, 300, QColor(60, 150, 60));
    p.setBrush(QColor(250, 210, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(300, 250), 120, 120);
    p.setBrush(QColor(150, 40, 40));
    p.drawRect(700, 450, 300, 200);
    p.end();
    const QString path = dir.file("landscape.png");
    image.save(path);
    return path;
}

QImage grabScreen(QWidget& window, const char* name)
{
    QTest::qWait(300);
    return kcvtest::grabScreenArea(QRect(window.x(), window.y(), window.width(), window.height()), name);
}

void click(CSkinButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
}

}  // namespace

TEST(PictureDialogsOnScreen, ConverterWithAPictureAndAFrame)
{
    kcvtest::TempDir dir;
    const QString picture = landscape(dir);
    CDlgImageConverter dlg;
    dlg.m_outputPath = dir.file("picture.bmp");
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    kcvtest::UiScript ui;
    ui.chooseFile(picture);
    click(dlg.m_btnOpen);
    const QImage shot = grabScreen(dlg, "converter.png");
    const QPoint client(2, 30);
    // Sky on the source pane, the crop (sky around the sun) on the result pane.
    EXPECT_EQ(QColor(shot.pixel(client + QPoint(470, 20))), QColor(90, 160, 230));
    EXPECT_EQ(QColor(shot.pixel(client + QPoint(960, 20))), QColor(90, 160, 230));
    EXPECT_EQ(QColor(shot.pixel(client + QPoint(470, 300))), QColor(60, 150, 60));
}

TEST(PictureDialogsOnScreen, UserImageEditorWithAPicture)
{
    kcvtest::TempDir dir;
    QDir().mkpath(dir.file("Setup"));
    g_CardRoot = dir.path() + "/";
    const QString picture = landscape(dir);
    CDlgPreviewEX dlg;
    dlg.move(20, 20);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    grabScreen(dlg, "editor-empty.png");
    kcvtest::UiScript ui;
    ui.chooseFile(picture).chooseFile(picture);
    click(dlg.m_btnAdd);
    click(dlg.m_btnAdd);
    const QImage shot = grabScreen(dlg, "editor.png");
    const QPoint client(2, 30);
    EXPECT_EQ(QColor(shot.pixel(client + QPoint(496 + 20, 183 + 20))), QColor(90, 160, 230));
    EXPECT_EQ(QColor(shot.pixel(client + QPoint(496 + 20, 183 + 260))), QColor(60, 150, 60));
    EXPECT_EQ(QColor(shot.pixel(client + QPoint(100, 550))), QColor(0x25, 0x25, 0x25));
}
