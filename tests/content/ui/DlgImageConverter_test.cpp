/*
 * Drives the picture converter dialog through real widget events. It opens a picture through a
 * scripted file chooser, moves and sizes the crop frame, edits the zoom, and saves the cropped
 * result as a bitmap into the card's Setup folder. ShownConverter sets the output path before
 * showing the dialog and waits until it is exposed. Its clicks process events afterwards, so each
 * button's work has finished before the checks run. RenderClient paints both panes so their pixels
 * and the crop state can be read, and kcvtest::UiScript supplies the chooser answers and message
 * box replies in the order they are set up.
 */
#include "content/ui/DlgImageConverter.h"

#include "platform/Registry.h"
#include "skin/SkinButton.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {

// Red and green tell the column and row of a 960 x 640 picture's pixel in steps of 4.
QImage gridPicture()
{
    // Red x / 4 runs 0 to 239 and green y / 4 runs 0 to 159, so a shown colour names its source
    // pixel: (50, 50, 77) comes from around (200, 200).
    QImage image(960, 640, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x / 4, y / 4, 77));
    return image;
}

QString writePicture(const kcvtest::TempDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

struct ShownConverter {
    CDlgImageConverter dlg;
    explicit ShownConverter(const QString& output)
    {
        // The output path must be set before show.
        dlg.m_outputPath = output;
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    void click(CSkinButton* button)
    {
        // The click lands at (5, 5) inside the button; processEvents then runs whatever the click
        // queued.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
    }
    QWidget* client() { return dlg.GetClientWidget(); }
};

// A move as the window system delivers it, with the button state of a held left button.
void moveMouse(QWidget* widget, QPoint pos)
{
    // button is NoButton while buttons is LeftButton, so the move reports a held left button, as a
    // drag does.
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QStringList listing(const QString& folder)
{
    // Hidden entries are listed too, so a hidden leftover file would show. Sorting by name allows
    // comparison with fixed lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(DlgImageConverter, OpenShowsThePictureAndSaveWritesTheCardFile)
{
    kcvtest::TempDir dir;
    const QString picture = writePicture(dir, "photo.png", gridPicture());
    dir.write("card/SETUP/keep.txt", "x");
    // The output path names card/Setup, but the card only has a SETUP folder; the save below must
    // land in SETUP.
    ShownConverter c(dir.file("card/Setup/picture.bmp"));
    EXPECT_EQ(c.dlg.size(), QSize(985, 411));
    EXPECT_EQ(c.dlg.m_nCaptionStyle, FCS_CLOSEONLY);
    EXPECT_EQ(c.dlg.m_sourcePane->geometry(), QRect(10, 10, 480, 320));
    EXPECT_EQ(c.dlg.m_resultPane->geometry(), QRect(500, 10, 480, 320));
    EXPECT_EQ(c.dlg.m_zoomEdit->geometry(), QRect(800, 340, 40, 29));
    EXPECT_EQ(c.dlg.m_zoomEdit->text(), "50");

    // Save before a picture was drawn writes and shows nothing.
    c.click(c.dlg.m_btnSave);
    EXPECT_FALSE(QFileInfo::exists(dir.file("card/SETUP/picture.bmp")));

    kcvtest::UiScript ui;
    // The chooser returns the grid picture, and the IDOK reply answers the message box shown after
    // saving.
    ui.chooseFile(picture).answerMessageBox(IDOK, "LCD Screen Saver (Type C) was saved in Setup folder");
    c.click(c.dlg.m_btnOpen);
    ASSERT_EQ(ui.prompts().size(), 1);
    EXPECT_EQ(ui.prompts()[0].filter.section(";;", 1, 1), "Bitmap Files(*bmp;*.dib) (*bmp *.dib)");
    EXPECT_TRUE(ui.prompts()[0].filter.startsWith("All Picture Files (*bmp *.dib *.jpg"));
    const QImage client = c.dlg.RenderClient();
    // Both panes show the picture: the source at half size, the 240 x 160 frame 1:1 in the result.
    EXPECT_EQ(client.pixel(110, 110), qRgb(50, 50, 77));
    // Client point (600, 110) is (100, 100) inside the result pane at (500, 10), shown 1:1 as
    // source pixel (100, 100), hence 25, 25.
    EXPECT_EQ(client.pixel(600, 110), qRgb(25, 25, 77));
    c.click(c.dlg.m_btnSave);
    // The second prompt is the message box that confirms the save.
    EXPECT_EQ(ui.prompts().size(), 2);
    const QString saved = dir.file("card/SETUP/picture.bmp");
    // 54 header bytes plus 480 * 320 * 3 = 460800 bytes of 24-bit pixels.
    EXPECT_EQ(QFileInfo(saved).size(), 54 + 460800);
    const QImage back(saved);
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 77));
    // The saved corners are source pixels (0, 0) and (479, 319), so the file holds the 480 x 320
    // source region under the crop frame.
    EXPECT_EQ(back.pixel(479, 319), qRgb(119, 79, 77));
    EXPECT_EQ(listing(dir.file("card/SETUP")), QStringList({"keep.txt", "picture.bmp"}));
}

TEST(DlgImageConverter, FailedSaveAndFailedOpenChangeNothing)
{
    kcvtest::TempDir dir;
    const QString picture = writePicture(dir, "photo.png", gridPicture());
    const QString broken = dir.write("broken.jpg", "not a picture");
    ShownConverter c(dir.file("card/Setup/picture.bmp"));
    kcvtest::UiScript ui;
    // Three chooser answers in turn: the grid picture, the broken file, then a cancel.
    ui.chooseFile(picture).chooseFile(broken).cancelChooser();
    c.click(c.dlg.m_btnOpen);
    c.dlg.RenderClient();
    // After the first drawing, Right and a zoom of 20 change the view before the save.
    QTest::keyClick(&c.dlg, Qt::Key_Right);
    c.dlg.m_zoomEdit->setText("20");
    // No Setup folder on the card: no file, no message.
    c.click(c.dlg.m_btnSave);
    // Not even the card folder is created.
    EXPECT_FALSE(QFileInfo::exists(dir.file("card")));

    // The picture shown before the failed open.
    const QImage shown = c.dlg.m_core.Picture();
    c.click(c.dlg.m_btnOpen);
    EXPECT_EQ(c.dlg.m_core.Picture(), shown);
    // After the failed open, both the edit and m_zoomText read 50 again.
    EXPECT_EQ(c.dlg.m_zoomEdit->text(), "50");
    EXPECT_EQ(c.dlg.m_core.m_zoomText, "50");
    c.dlg.m_core.OnMessage();
    // Once OnMessage has run, the crop frame is back at its starting place, (10, 10) to (250,
    // 170).
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{10, 10, 250, 170}));
    c.click(c.dlg.m_btnOpen);  // cancelled
    // The cancelled chooser leaves m_picturePath at the broken file chosen before it.
    EXPECT_EQ(c.dlg.m_core.m_picturePath, broken);
}

TEST(DlgImageConverter, ZoomEditRevertsBadValuesAndRatioApplies)
{
    kcvtest::TempDir dir;
    const QString picture = writePicture(dir, "photo.png", gridPicture());
    ShownConverter c(dir.file("picture.bmp"));
    kcvtest::UiScript ui;
    ui.chooseFile(picture);
    c.click(c.dlg.m_btnOpen);
    c.dlg.RenderClient();

    QLineEdit* edit = c.dlg.m_zoomEdit;
    // Each of these values, set from code, is refused and the edit returns to 50. 0 and 101 fail
    // at either end of the range, and the others are not numbers.
    for (const char* bad : {"0", "101", "abc", ""}) {
        edit->setText(bad);
        EXPECT_EQ(edit->text(), "50") << bad;
    }
    edit->setText("30");
    // A valid 30 reaches m_core.m_zoomText immediately.
    EXPECT_EQ(c.dlg.m_core.m_zoomText, "30");
    edit->selectAll();
    // Typed keys are kept as typed, including the x.
    QTest::keyClicks(edit, "7x");
    EXPECT_EQ(edit->text(), "7x");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "7");  // the empty text in between was refused
    edit->setText("30");
    // With the zoom at 30, the ratio button resizes the crop to 240 x 160 times 30 / 50, which is
    // 144 x 96 from (10, 10), ending at (154, 106).
    c.click(c.dlg.m_btnRatio);
    c.dlg.RenderClient();
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{10, 10, 154, 106}));
}

TEST(DlgImageConverter, ArrowsDragEnterAndEscape)
{
    kcvtest::TempDir dir;
    const QString picture = writePicture(dir, "photo.png", gridPicture());
    ShownConverter c(dir.file("picture.bmp"));
    kcvtest::UiScript ui;
    ui.chooseFile(picture);
    // Before the first drawing Right and Down do nothing.
    QTest::keyClick(&c.dlg, Qt::Key_Right);
    QTest::keyClick(&c.dlg, Qt::Key_Down);
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{10, 10, 250, 170}));

    c.click(c.dlg.m_btnOpen);
    c.dlg.RenderClient();
    QTest::keyClick(&c.dlg, Qt::Key_Right);
    QTest::keyClick(&c.dlg, Qt::Key_Right);
    QTest::keyClick(&c.dlg, Qt::Key_Down);
    // Each arrow moves the frame one pixel, so two Rights and one Down give (12, 11).
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{12, 11, 252, 171}));
    QTest::keyClick(&c.dlg, Qt::Key_Left);
    QTest::keyClick(&c.dlg, Qt::Key_Up);
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{11, 10, 251, 170}));

    QTest::mousePress(c.client(), Qt::LeftButton, {}, QPoint(100, 100));
    // A press followed by a move centres the 240 x 160 frame on the pointer: (300, 200) gives
    // (180, 120) to (420, 280).
    moveMouse(c.client(), QPoint(300, 200));
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{180, 120, 420, 280}));
    // Centred on (489, 329), the frame would run past the source pane, so it stops at the pane's
    // bottom-right corner, (490, 330).
    moveMouse(c.client(), QPoint(489, 329));
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{250, 170, 490, 330}));
    QTest::mouseRelease(c.client(), Qt::LeftButton, {}, QPoint(489, 329));
    moveMouse(c.client(), QPoint(100, 100));
    // After release, mouse moves leave the frame where it is.
    EXPECT_EQ(c.dlg.m_core.m_crop, (RECT{250, 170, 490, 330}));
    const QImage client = c.dlg.RenderClient();
    // The frame at (250, 170) is pane offset (240, 160), which is source pixel (480, 320) at half
    // size, so the result's top-left shows (120, 80, 77).
    EXPECT_EQ(client.pixel(500, 10), qRgb(120, 80, 77));

    // -1 is a result that none of the keys below should replace.
    c.dlg.setResult(-1);
    QTest::keyClick(&c.dlg, Qt::Key_Return);
    QTest::keyClick(&c.dlg, Qt::Key_Escape);
    QTest::keyClick(c.dlg.m_zoomEdit, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.dlg.isVisible());
    EXPECT_EQ(c.dlg.result(), -1);
    // Only the close message ends the dialog, and it sets IDCANCEL.
    SendMessage(&c.dlg, WM_CLOSE, 0, 0);
    EXPECT_EQ(c.dlg.result(), IDCANCEL);
}

TEST(DlgImageConverter, LeavesNoFileBesideTheUsersOwn)
{
    kcvtest::TempDir dir;
    // A single-colour 300 x 200 picture, saved as an 8-bit indexed BMP, is a second kind of input
    // beside the 32-bit PNG.
    QImage few(300, 200, QImage::Format_RGB32);
    few.fill(qRgb(10, 200, 30));
    QDir().mkpath(dir.file("pictures"));
    const QString indexed =
        writePicture(dir, "pictures/photo8.bmp", few.convertToFormat(QImage::Format_Indexed8));
    const QString png = writePicture(dir, "pictures/photo.png", gridPicture());
    const QByteArray mine = "the user's own temp.bmp";
    dir.write("cwd/temp.bmp", mine);
    dir.write("hd/temp.bmp", mine);
    // A file named temp.bmp exists both in the working folder and in the folder registered as
    // SaveFilePathHD, and each must keep its bytes.
    ASSERT_TRUE(RegSetString(kPlayerRegistryKey, "SaveFilePathHD", dir.file("hd") + "/"));
    dir.write("card/Setup/.keep", "");
    const QString previous = QDir::currentPath();
    // The working folder is switched to cwd while the dialog lives, and it is restored only after
    // the dialog's block has ended.
    ASSERT_TRUE(QDir::setCurrent(dir.file("cwd")));
    const QStringList cwdBefore = listing(dir.file("cwd"));
    const QStringList hdBefore = listing(dir.file("hd"));
    const QStringList picturesBefore = listing(dir.file("pictures"));
    {
        ShownConverter c(dir.file("card/Setup/picture.bmp"));
        kcvtest::UiScript ui;
        // Two rounds of open and save, with each save's message answered IDOK.
        ui.chooseFile(indexed).answerMessageBox(IDOK).chooseFile(png).answerMessageBox(IDOK);
        for (int i = 0; i < 2; ++i) {
            c.click(c.dlg.m_btnOpen);
            c.dlg.RenderClient();
            c.click(c.dlg.m_btnSave);
        }
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(listing(dir.file("cwd")), cwdBefore);
    EXPECT_EQ(listing(dir.file("hd")), hdBefore);
    EXPECT_EQ(listing(dir.file("pictures")), picturesBefore);
    EXPECT_EQ(kcvtest::readAll(dir.file("cwd/temp.bmp")), mine);
    EXPECT_EQ(kcvtest::readAll(dir.file("hd/temp.bmp")), mine);
    // Setup ends up holding only .keep and the saved picture.
    EXPECT_EQ(listing(dir.file("card/Setup")), QStringList({".keep", "picture.bmp"}));
}
