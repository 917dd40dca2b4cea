/*
 * Tests the user-image editor CDlgPreviewEX by driving its real widgets and then checking what it
 * wrote. Each test first makes a Card, which points the global g_CardRoot at a temporary folder,
 * and only then builds a ShownEditor, so the dialog sees that folder; FailedWritesAreReported
 * clears the root between the two instead. A kcvtest::UiScript queues, in order, the file-chooser
 * answers and message-box replies that the dialog will ask for. After OK or Cancel, readCard and
 * raw byte reads check the files under Setup.
 */
#include "content/ui/DlgPreviewEX.h"

#include "common/ProgramState.h"
#include "content/UserImageFile.h"
#include "content/ui/BitmapStaticCtrl.h"
#include "platform/StringTable.h"
#include "skin/IpStaticLabel.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace {

// Message texts passed to answerMessageBox with the reply, one for each notice the dialog raises
// on saving, deleting or refusing a picture.
const QString kSaved = "The file was saved.";
const QString kSaveFailed = "The file could not be saved.";
const QString kDeleted = "The file was deleted.";
const QString kNotDeleted = "The file could not be deleted.";
const QString kUnsupported = "This file type is not supported.";

// A card folder with its Setup folder, made the card root.
struct Card {
    kcvtest::TempDir dir;
    Card(bool withSetup = true)
    {
        // Card(false) leaves Setup absent so that FailedWritesAreReported can test a missing or
        // replaced Setup folder.
        if (withSetup)
            QDir().mkpath(dir.file("Setup"));
        // g_CardRoot is a single global, so the last Card made is the root; the trailing slash is
        // part of the value.
        g_CardRoot = dir.path() + "/";
    }
    QString images() const { return dir.file("Setup/kcv_userimage.bin"); }
    QString flags() const { return dir.file("Setup/kcv_imageflag.bin"); }
    // A one-colour picture file.
    QString picture(const QString& name, QRgb color) const
    {
        // Every pixel has one colour, so any pixel of the preview, however scaled, tells which
        // picture is shown.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.file(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Writes a card file of named one-colour images with these flags.
    void writeFile(const QStringList& names, const QByteArray& flagBytes = QByteArray(4, '\0')) const
    {
        // Each named slot gets palette entry 1 with red 10*(i+1) and every pixel set to index 1,
        // so slot 0 shows qRgb(10,0,0) and slot 2 shows qRgb(30,0,0).
        UserImageSlots pictures;
        for (int i = 0; i < names.size(); ++i) {
            pictures[i].name = names[i];
            pictures[i].flag = BYTE(flagBytes[i]);
            // Byte 2 of a four-byte entry is red, matching the B,G,R read-back in
            // AddsUpToFourPicturesAndWritesThem.
            pictures[i].palette[4 * 1 + 2] = BYTE(10 * (i + 1));  // entry 1 red
            std::fill(pictures[i].pixels.begin(), pictures[i].pixels.end(), BYTE(1));
        }
        // Unnamed slots still take their byte from flagBytes, so a flag survives in a slot that
        // has no picture.
        for (int i = int(names.size()); i < MaxUserImages; ++i)
            pictures[i].flag = BYTE(flagBytes[i]);
        // An ASSERT here returns only from writeFile; the test itself goes on.
        ASSERT_TRUE(WriteUserImages(pictures, int(names.size()), images()));
    }
};

struct ShownEditor {
    CDlgPreviewEX dlg;
    ShownEditor()
    {
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        (void)QTest::qWaitForWindowActive(&dlg);
        // The result starts at -1 so that a test can tell "still open" from IDOK or IDCANCEL.
        dlg.setResult(-1);
    }
    void click(CSkinButton* button)
    {
        // (5,5) lies inside every skin button, so the click lands on the button and not on its
        // edge.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
    }
    // A click on the row, as the user selects it.
    void select(int row)
    {
        // The row is hit at the centre of its column-1 cell through the viewport, so the list's
        // own click handling selects it.
        const QRect cell = dlg.m_list->visualRect(dlg.m_list->model()->index(row, 1));
        QTest::mouseClick(dlg.m_list->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    int rows() const { return dlg.m_list->GetItemCount(); }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < rows(); ++r)
            texts << dlg.m_list->GetItemText(r, c);
        return texts;
    }
    // The colour the preview shows at its centre.
    QRgb shown() const { return dlg.m_preview->m_bitmap.pixel(240, 136); }
};

struct ReadBack {
    UserImageSlots pictures;
    // The count starts at -1 so that a failed read can't pass for an empty file.
    int count = -1;
    bool ok = false;
};
ReadBack readCard(const Card& card)
{
    ReadBack back;
    back.ok = ReadUserImages(back.pictures, back.count, card.images());
    return back;
}

}  // namespace

TEST(DlgPreviewEX, AddsUpToFourPicturesAndWritesThem)
{
    Card card;
    ShownEditor e;
    // The window size is the 1079x572 background from the last test plus 4 and 32, asserted as
    // they stand.
    EXPECT_EQ(e.dlg.size(), QSize(1079 + 4, 572 + 32));
    EXPECT_EQ(e.dlg.m_nCaptionStyle, FCS_CLOSEONLY);
    EXPECT_EQ(e.dlg.m_list->geometry(), QRect(7, 10, 250, 253));
    EXPECT_EQ(e.dlg.m_preview->geometry(), QRect(496, 183, 480, 272));
    EXPECT_EQ(e.dlg.m_btnCancel->geometry(), QRect(53, 408, 158, 58));
    EXPECT_EQ(e.dlg.m_nameEdit->maxLength(), 10);
    EXPECT_EQ(e.dlg.m_nameEdit->font().pixelSize(), 20);
    EXPECT_FALSE(e.dlg.m_fileLoaded);
    EXPECT_TRUE(e.dlg.m_label->isVisible());
    EXPECT_FALSE(e.dlg.m_preview->isVisible());
    EXPECT_EQ(e.dlg.m_label->m_rcTextMargin, (RECT{20, 30, 20, 30}));
    EXPECT_TRUE(e.dlg.m_label->GetWindowText().startsWith("This program is the tool"));

    const QRgb colors[] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(200, 200, 0)};
    kcvtest::UiScript ui;
    // Each Add click takes the next queued file in order, so picture i is the i-th colour.
    for (int i = 0; i < 4; ++i)
        ui.chooseFile(card.picture(QString("p%1.png").arg(i), colors[i]));
    // The first notice is the one raised on the fifth Add, before any chooser opens; the second
    // comes from saving on OK.
    ui.answerMessageBox(IDOK, "up to 4 user images").answerMessageBox(IDOK, kSaved);
    for (int i = 0; i < 4; ++i) {
        e.click(e.dlg.m_btnAdd);
        // An added picture becomes the current row and is drawn at once.
        EXPECT_EQ(e.shown(), colors[i]);
    }
    // Only the first ";;" section of the filter is compared, including its "*bmp" pattern exactly
    // as written.
    EXPECT_EQ(ui.prompts()[0].filter.section(";;", 0, 0), "Picture Files (*bmp *.jpg *.jpeg *.png)");
    EXPECT_FALSE(e.dlg.m_label->isVisible());
    EXPECT_TRUE(e.dlg.m_preview->isVisible());
    EXPECT_EQ(e.column(0), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(e.column(1), QStringList({"Image 1", "Image 2", "Image 3", "Image 4"}));
    EXPECT_EQ(e.dlg.m_nameEdit->text(), "Image 4");
    EXPECT_EQ(e.dlg.m_current, 3);
    // No chooser answer is left in the queue, so the refusal must come before the chooser would
    // open.
    e.click(e.dlg.m_btnAdd);  // a fifth is refused
    EXPECT_EQ(e.rows(), 4);
    e.click(e.dlg.m_btnOk);
    EXPECT_EQ(e.dlg.result(), IDOK);

    const ReadBack back = readCard(card);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.count, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.pictures[i].name, QString("Image %1").arg(i + 1));
        // Pixel 1000 is an arbitrary interior pixel; a one-colour picture maps every pixel to one
        // palette index.
        const BYTE index = back.pictures[i].pixels[1000];
        const BYTE* entry = &back.pictures[i].palette[4 * index];
        EXPECT_EQ(qRgb(entry[2], entry[1], entry[0]), colors[i]);
    }
    // With four slots this is 533 + 4 * (768 + 130560) = 525845 bytes.
    EXPECT_EQ(QFileInfo(card.images()).size(), 533 + 4 * (768 + 480 * 272));
    // The flag file holds one zero byte per added picture, and Setup holds these two files and
    // nothing else, hidden ones included.
    EXPECT_EQ(kcvtest::readAll(card.flags()), QByteArray(4, '\0'));
    EXPECT_EQ(QDir(card.dir.file("Setup")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"kcv_imageflag.bin", "kcv_userimage.bin"}));
}

// The default names and the chooser's picture types read in the UI language; the Korean ones are the
// editor's own texts, and every default name fits the name box whole.
TEST(DlgPreviewEX, DefaultNamesAndPictureTypesFollowTheUiLanguage)
{
    struct Case {
        UiLanguage language;
        QString name;
        QString types;
    };
    const Case cases[] = {
        {UiLanguage::English, "Image 1", "Picture Files (*bmp"},
        {UiLanguage::Korean, QString::fromUtf8("사용자 이미지 1"), QString::fromUtf8("그림  파일 (*bmp")},
        {UiLanguage::Japanese, QString::fromUtf8("ユーザー画像 1"), QString::fromUtf8("画像ファイル (*bmp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        // The language is set before the Card and the dialog are made, so the dialog is built with
        // that language's texts.
        setUiLanguage(c.language);
        Card card;
        ShownEditor e;
        kcvtest::UiScript ui;
        ui.chooseFile(card.picture("p.png", qRgb(200, 0, 0)));
        e.click(e.dlg.m_btnAdd);
        ASSERT_EQ(ui.prompts().size(), 1);
        // startsWith lets the pattern list after the translated label vary; the Korean label's
        // double space is expected as it stands.
        EXPECT_TRUE(ui.prompts()[0].filter.startsWith(c.types)) << ui.prompts()[0].filter.toStdString();
        EXPECT_EQ(e.column(1), QStringList{c.name});
        EXPECT_EQ(e.dlg.m_nameEdit->text(), c.name);
    }
}

TEST(DlgPreviewEX, EditingStepsOnACardFile)
{
    Card card;
    // Twenty characters, twice the edit's maximum length of 10.
    const QString longName = QString(20, QChar(u'긴'));
    // The flags are 7, 8, 9 and 10 for slots 0 to 3; slot 3 has no name.
    card.writeFile({"A", longName, "C"}, QByteArray("\x07\x08\x09\x0A", 4));
    ShownEditor e;
    ASSERT_TRUE(e.dlg.m_fileLoaded);
    EXPECT_EQ(e.column(1), QStringList({"A", longName, "C"}));
    EXPECT_EQ(e.dlg.m_current, 0);
    EXPECT_EQ(e.shown(), qRgb(10, 0, 0));

    // Selecting another row shows it; selecting the shown row again does not redraw.
    e.select(2);
    EXPECT_EQ(e.dlg.m_current, 2);
    EXPECT_EQ(e.shown(), qRgb(30, 0, 0));
    // cacheKey changes whenever the image is replaced or modified, so an equal key means the
    // preview was not redrawn.
    const qint64 drawn = e.dlg.m_preview->m_bitmap.cacheKey();
    // This posts the list's click notification for row 2 directly, as a repeat click on the
    // current row would.
    PostMessage(e.dlg.GetClientWidget(), WM_USER, SN_LIST_CLICK, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(e.dlg.m_preview->m_bitmap.cacheKey(), drawn);

    // Down on the last row and Up on the first change nothing.
    e.click(e.dlg.m_btnDown);
    EXPECT_EQ(e.column(1), QStringList({"A", longName, "C"}));
    e.select(0);
    e.click(e.dlg.m_btnUp);
    EXPECT_EQ(e.column(1), QStringList({"A", longName, "C"}));
    // Down swaps rows 0 and 1; the current index follows the image to row 1, which still shows
    // slot 0's red 10.
    e.click(e.dlg.m_btnDown);
    EXPECT_EQ(e.column(1), QStringList({longName, "A", "C"}));
    EXPECT_EQ(e.dlg.m_current, 1);
    EXPECT_EQ(e.shown(), qRgb(10, 0, 0));  // the moved image stays shown

    // Rename by the button and by Enter in the name edit; Change keeps the name.
    e.dlg.m_nameEdit->setText("Front");
    // Rename copies the edit text into the current row, row 1, which held "A".
    e.click(e.dlg.m_btnRename);
    EXPECT_EQ(e.column(1)[1], "Front");
    e.select(2);
    e.dlg.m_nameEdit->setFocus();
    e.dlg.m_nameEdit->setText("Rear");
    QTest::keyClick(e.dlg.m_nameEdit, Qt::Key_Return);
    // Escape in the name edit neither cancels nor closes the dialog, as the visible and -1 checks
    // show.
    QTest::keyClick(e.dlg.m_nameEdit, Qt::Key_Escape);
    EXPECT_EQ(e.column(1)[2], "Rear");
    EXPECT_TRUE(e.dlg.isVisible());
    EXPECT_EQ(e.dlg.result(), -1);
    kcvtest::UiScript ui;
    ui.chooseFile(card.picture("green.png", qRgb(0, 160, 0)));
    // Change replaces the picture of row 2 from the chooser but keeps its name "Rear".
    e.click(e.dlg.m_btnChange);
    EXPECT_EQ(e.column(1)[2], "Rear");
    EXPECT_EQ(e.shown(), qRgb(0, 160, 0));

    // Deleting the middle row: the rows keep their number texts, the first is shown.
    e.select(1);
    // Rows before this were longName, Front and Rear; removing Front leaves the original number
    // texts "1" and "3".
    e.click(e.dlg.m_btnDelete);
    EXPECT_EQ(e.column(0), QStringList({"1", "3"}));
    EXPECT_EQ(e.column(1), QStringList({longName, "Rear"}));
    EXPECT_EQ(e.dlg.m_current, 0);
    // An added picture takes the slot after the last row with the flag that slot held.
    ui.chooseFile(card.picture("blue.png", qRgb(0, 0, 160))).answerMessageBox(IDOK, kSaved);
    // The added row takes number text count+1 = 3 and name "Image 3"; its slot, index 2, held flag
    // 9.
    e.click(e.dlg.m_btnAdd);
    EXPECT_EQ(e.column(0), QStringList({"1", "3", "3"}));
    EXPECT_EQ(e.column(1)[2], "Image 3");
    e.click(e.dlg.m_btnOk);
    EXPECT_EQ(e.dlg.result(), IDOK);

    const ReadBack back = readCard(card);
    ASSERT_EQ(back.count, 3);
    // The long name never went through the limited edit, so all 20 characters are written back.
    EXPECT_EQ(back.pictures[0].name, longName);  // longer than the edit allows, written back unchanged
    EXPECT_EQ(back.pictures[1].name, "Rear");
    EXPECT_EQ(back.pictures[2].name, "Image 3");
    // Flags written: longName keeps slot 1's 8, Rear keeps slot 2's 9, the new picture takes 9
    // from slot 2, and slot 3 keeps 10.
    EXPECT_EQ(kcvtest::readAll(card.flags()), QByteArray("\x08\x09\x09\x0A", 4));
}

TEST(DlgPreviewEX, EmptyAndUnsupportedPicturesChangeNothing)
{
    Card card;
    ShownEditor e;
    kcvtest::UiScript ui;
    // The queue is used in order: the direct empty-path call, then three Adds (a GIF body under a
    // .png name, a missing file, and a cancelled chooser).
    ui.answerMessageBox(IDOK, "The file does not exist.")
        .chooseFile(card.dir.write("fake.png", "GIF89a not a png"))
        .answerMessageBox(IDOK, kUnsupported)
        .chooseFile(card.dir.file("missing.png"))
        .answerMessageBox(IDOK, kUnsupported)
        .cancelChooser();
    // An empty path raises the "does not exist" notice and adds no row.
    e.dlg.LoadPictureIntoSlot(QString(), "x", 0);
    e.click(e.dlg.m_btnAdd);
    e.click(e.dlg.m_btnAdd);
    e.click(e.dlg.m_btnAdd);
    EXPECT_EQ(e.rows(), 0);
    EXPECT_FALSE(e.dlg.m_hasImages);
    EXPECT_TRUE(e.dlg.m_label->isVisible());
    // Steps that need a selected image do nothing.
    for (CSkinButton* b :
         {e.dlg.m_btnChange, e.dlg.m_btnDelete, e.dlg.m_btnRename, e.dlg.m_btnUp, e.dlg.m_btnDown})
        e.click(b);
    EXPECT_EQ(e.rows(), 0);
}

TEST(DlgPreviewEX, OkInEachBranch)
{
    {
        SCOPED_TRACE("count 0: image state without rows, OK deletes both files");
        Card card;
        QByteArray empty(533, '\0');
        empty.replace(0, 4, QByteArray("KSV\0", 4));
        card.dir.write("Setup/kcv_userimage.bin", empty);
        ShownEditor e;
        EXPECT_TRUE(e.dlg.m_hasImages);
        EXPECT_EQ(e.rows(), 0);
        // With no rows the preview is cleared to black.
        EXPECT_EQ(e.shown(), qRgb(0, 0, 0));
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, kDeleted);
        e.click(e.dlg.m_btnOk);
        EXPECT_EQ(e.dlg.result(), IDOK);
        EXPECT_FALSE(QFileInfo::exists(card.images()));
        EXPECT_FALSE(QFileInfo::exists(card.flags()));
    }
    {
        SCOPED_TRACE("the only image of a file deleted");
        Card card;
        card.writeFile({"only"});
        ShownEditor e;
        e.click(e.dlg.m_btnDelete);
        EXPECT_FALSE(e.dlg.m_hasImages);
        // After the last image goes, the label's margins differ from the start-up value of
        // {20,30,20,30}.
        EXPECT_EQ(e.dlg.m_label->m_rcTextMargin, (RECT{20, 30, 30, 40}));
        EXPECT_TRUE(e.dlg.m_nameEdit->text().isEmpty());
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, kDeleted);
        e.click(e.dlg.m_btnOk);
        EXPECT_EQ(e.dlg.result(), IDOK);
        EXPECT_FALSE(QFileInfo::exists(card.images()));
    }
    {
        SCOPED_TRACE("nothing on the card and nothing left: cancelled, nothing written");
        Card card;
        ShownEditor e;
        kcvtest::UiScript ui;
        ui.chooseFile(card.picture("p.png", qRgb(1, 2, 3)));
        e.click(e.dlg.m_btnAdd);
        e.click(e.dlg.m_btnDelete);
        e.click(e.dlg.m_btnOk);
        // Nothing was loaded and nothing is left, so OK gives IDCANCEL and the Setup folder stays
        // empty.
        EXPECT_EQ(e.dlg.result(), IDCANCEL);
        EXPECT_TRUE(QDir(card.dir.file("Setup")).isEmpty());
    }
    {
        SCOPED_TRACE("Cancel leaves the card alone");
        Card card;
        card.writeFile({"one"});
        const QByteArray before = kcvtest::readAll(card.images());
        ShownEditor e;
        e.click(e.dlg.m_btnDelete);
        e.click(e.dlg.m_btnCancel);
        EXPECT_EQ(e.dlg.result(), IDCANCEL);
        EXPECT_EQ(kcvtest::readAll(card.images()), before);
    }
    {
        SCOPED_TRACE("the image file could not be deleted");
        Card card;
        card.writeFile({"one"});
        ShownEditor e;
        e.click(e.dlg.m_btnDelete);
        // A folder under the file's name makes the delete on OK fail; the dialog still ends with
        // IDOK after the notice.
        QFile::remove(card.images());
        card.dir.write("Setup/kcv_userimage.bin/inside", "a folder where the file was");
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDOK, kNotDeleted);
        e.click(e.dlg.m_btnOk);
        EXPECT_EQ(e.dlg.result(), IDOK);
    }
}

TEST(DlgPreviewEX, FailedWritesAreReported)
{
    {
        SCOPED_TRACE("no card root: nothing read, nothing written");
        kcvtest::TempDir cwd;
        Card elsewhere;
        elsewhere.writeFile({"stray"});
        cwd.write("Setup/kcv_userimage.bin", kcvtest::readAll(elsewhere.images()));
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(cwd.path()));
        // With the root cleared, the copy under the working directory must be neither read nor
        // overwritten.
        g_CardRoot.clear();
        {
            // The inner scope destroys the editor before the working directory is restored.
            ShownEditor e;
            EXPECT_FALSE(e.dlg.m_fileLoaded);
            EXPECT_EQ(e.rows(), 0);
            kcvtest::UiScript ui;
            ui.chooseFile(elsewhere.picture("p.png", qRgb(9, 9, 9))).answerMessageBox(IDOK, kSaveFailed);
            e.click(e.dlg.m_btnAdd);
            e.click(e.dlg.m_btnOk);
            EXPECT_EQ(e.dlg.result(), IDOK);
        }
        QDir::setCurrent(previous);
        // The working directory still holds only the planted Setup file, so the failed save made
        // nothing relative to it.
        EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"Setup"}));
        EXPECT_EQ(QDir(cwd.file("Setup")).entryList(QDir::Files), QStringList({"kcv_userimage.bin"}));
    }
    for (const bool setupIsAFile : {false, true}) {
        SCOPED_TRACE(setupIsAFile ? "Setup is a file" : "no Setup folder");
        Card card(false);
        if (setupIsAFile)
            card.dir.write("Setup", "a file");
        ShownEditor e;
        kcvtest::UiScript ui;
        ui.chooseFile(card.picture("p.png", qRgb(9, 9, 9))).answerMessageBox(IDOK, kSaveFailed);
        e.click(e.dlg.m_btnAdd);
        e.click(e.dlg.m_btnOk);
        EXPECT_EQ(e.dlg.result(), IDOK);
        // A failed save neither creates Setup nor replaces a file of that name.
        EXPECT_EQ(QFileInfo(card.dir.file("Setup")).isFile(), setupIsAFile);
    }
}

TEST(DlgPreviewEX, BackgroundHasEachHousingPictureInPlace)
{
    Card card;
    ShownEditor e;
    const QImage& background = e.dlg.Background();
    ASSERT_EQ(background.size(), QSize(1079, 572));
    struct Tile {
        int id;
        QRect place;
    };
    const Tile tiles[] = {{151, {271, 55, 225, 128}},  {159, {496, 55, 480, 128}},
                          {160, {976, 55, 103, 128}},  {161, {271, 183, 225, 272}},
                          {162, {976, 183, 103, 272}}, {163, {271, 455, 225, 117}},
                          {164, {496, 455, 480, 117}}, {165, {976, 455, 103, 117}}};
    for (const Tile& t : tiles) {
        SCOPED_TRACE(t.id);
        // Each tile is a resource image ":/JPEG/<id>" whose size must equal its place.
        const QImage tile(QString(":/JPEG/%1").arg(t.id));
        ASSERT_EQ(tile.size(), t.place.size());
        // Three sample points per tile: the top-left corner, the bottom-right corner and a point
        // inside.
        for (const QPoint p : {QPoint(0, 0), QPoint(t.place.width() - 1, t.place.height() - 1),
                               QPoint(t.place.width() / 2, t.place.height() / 3)})
            EXPECT_EQ(background.pixel(t.place.topLeft() + p), tile.pixel(p) | 0xFF000000);
    }
    // (100,500) lies outside every tile and is the flat grey fill.
    EXPECT_EQ(background.pixel(100, 500), qRgb(0x25, 0x25, 0x25));
}
