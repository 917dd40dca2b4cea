// The general page as a widget: rows per model, refused clicks, the slider, the save folder, the
// device-time confirmation, keys, and OK of the dialog writing the page's repairs.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include "common/ProgramState.h"
#include "platform/Registry.h"
#include "settings/CreateSetup.h"
#include "settings/DeviceTime.h"
#include "settings/StructSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOption3.h"
#include "settings/ui/OptionDeleteType.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionString.h"
#include "skin/DateCtrl.h"
#include "skin/DropButton.h"
#include "skin/SkinRadioButton.h"
#include "skin/SkinSlider.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

// Returns the model's current record in the store, zeroed to SetupRecordMemorySize(code) bytes,
// for the test to poke directly.
BYTE* freshRecord(CStructSetup& store, int code)
{
    BYTE* record = CurrentRecordOf(store, code);
    std::memset(record, 0, std::size_t(SetupRecordMemorySize(code)));
    return record;
}

QList<int> shownRadios(CDlgTabOption3& page)
{
    QList<int> ids;
    // Ids are scanned in ascending order so the list compares equal to the ordered lists in the
    // cases.
    for (int id = 199; id <= 246; ++id) {
        if (CSkinRadioButton* radio = page.Radio(UINT(id)); radio && radio->isVisibleTo(&page))
            ids << id;
    }
    return ids;
}

QList<int> checkedRadios(CDlgTabOption3& page)
{
    QList<int> ids;
    for (int id = 199; id <= 246; ++id) {
        if (CSkinRadioButton* radio = page.Radio(UINT(id)); radio && radio->m_bChecked)
            ids << id;
    }
    return ids;
}

bool shown(CDlgTabOption3& page, int id)
{
    // Looks up a control by dialog id; a missing control counts as hidden.
    QWidget* item = GetDlgItem(&page, id);
    return item && item->isVisibleTo(&page);
}

TEST(DlgTabOption3, RowsAndWidgetsPerModel)
{
    kcvtest::FakeMainWindow mainWindow;
    mainWindow.savePathHD = "/home/me/Desktop/VU-VOVEREVO/";
    mainWindow.savePathVGA = "/home/me/Desktop/DU DOZ/";
    struct Case {
        int code;
        bool qhd;
        int titles;
        QList<int> radios;
        bool zone, date, slider;
        QString path;
    };
    // Model 101 shows the VGA save path; every other case shows the HD one.
    const Case cases[] = {
        {101, false, 4, {199, 200}, true, false, false, "/home/me/Desktop/DU DOZ/"},
        {203, false, 5, {199, 207, 211, 212}, true, false, false, "/home/me/Desktop/VU-VOVEREVO/"},
        {206, false, 5, {199, 207, 211, 212}, false, true, false, "/home/me/Desktop/VU-VOVEREVO/"},
        {301, false, 6, {199, 207, 211, 212}, true, true, false, "/home/me/Desktop/VU-VOVEREVO/"},
        {304,
         false,
         9,
         {199, 207, 211, 212, 227, 228, 229, 230, 231, 232, 233, 235, 236, 237, 238, 239, 240, 241, 242},
         true,
         false,
         false,
         "/home/me/Desktop/VU-VOVEREVO/"},
        {306,
         false,
         9,
         {199, 207, 211, 212, 227, 228, 229, 230, 231, 232, 233,
          235, 236, 237, 238, 239, 240, 241, 242, 243, 244},
         true,
         false,
         false,
         "/home/me/Desktop/VU-VOVEREVO/"},
    };
    for (const Case& c : cases) {
        g_ModelCode = c.code;
        g_IsQhdModel = c.qhd;
        CStructSetup store;
        freshRecord(store, c.code);
        // The page is never shown; isVisibleTo still reports what LoadFromSetup hid relative to
        // the page.
        CDlgTabOption3 page(nullptr, &store);
        page.LoadFromSetup();
        int titles = 0;
        for (int row = 1; row <= kGeneralRows; ++row)
            titles += page.Title(row)->isVisibleTo(&page) ? 1 : 0;
        EXPECT_EQ(titles, c.titles) << c.code;
        EXPECT_EQ(shownRadios(page), c.radios) << c.code;
        // Control 102, the date control and control 271 vary by model, while control 361 must show
        // on every listed model.
        EXPECT_EQ(shown(page, 102), c.zone) << c.code;
        EXPECT_EQ(shown(page, CDateCtrl::kControlId), c.date) << c.code;
        EXPECT_EQ(shown(page, 271), c.slider) << c.code;
        EXPECT_TRUE(shown(page, 361)) << c.code;
        EXPECT_EQ(page.m_SavePathEdit->text(), c.path) << c.code;
        // The box is read-only, so the path changes only through the folder chooser tested below.
        EXPECT_TRUE(page.m_SavePathEdit->isReadOnly());
        // Radios shade the odd rows, where the bands lie, except on 101 and 102.
        EXPECT_EQ(page.Radio(211)->m_bShadeOddRows, c.code != 101) << c.code;
    }

    // A zone stored as -5 on 305 shows its row; the firmware text is the model's.
    g_ModelCode = 305;
    g_IsQhdModel = FALSE;
    CStructSetup store;
    BYTE* record = freshRecord(store, 305);
    record[3] = 0xFB;
    record[0] = 1;
    record[30] = 4;
    CDlgTabOption3 page(nullptr, &store);
    page.LoadFromSetup();
    EXPECT_EQ(page.m_pTimeZoneButton->GetWindowText(), "(-05) Bogota,Lima,Washington,Ottawa");
    EXPECT_EQ(page.m_strFirmware, "KCV-5100FHD FW Ver 1.0.4");
    // With record[30] at 4, model 305 yields the standby codes 0 to 3.
    EXPECT_EQ(page.m_LcdStandbyCodes, (std::array<BYTE, 4>{0, 1, 2, 3}));
    // Choosing row 0 stores -12.
    page.WindowProc(DBN_SELECT_102, 102, 0);
    EXPECT_EQ(record[3], 0xF4);
}

// A band lies behind the whole of its row, the last row of the page too (no line is drawn under
// that one): beside the title, between the controls and at the right end.
TEST(DlgTabOption3, LastRowOnABandIsShadedAcrossTheRow)
{
    // Only 205 and 303 are checked, each with a zeroed record.
    for (int code : {205, 303}) {
        g_ModelCode = code;
        g_IsQhdModel = FALSE;
        CStructSetup store;
        freshRecord(store, code);
        CDlgTabOption3 page(nullptr, &store);
        page.resize(821, 423);
        page.LoadFromSetup();
        int last = 0;
        for (int row = 1; row <= kGeneralRows; ++row)
            last = page.Title(row)->isVisibleTo(&page) ? row : last;
        // The last row must be at least row 2, because the probe needs the line of the row above
        // it.
        ASSERT_GT(last, 1) << code;
        const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The probe sits 6 pixels below the line of the row above the last, inside the last row's
        // block.
        const int y = page.Line(last - 1)->y() + 6;
        // Three x positions: the left edge, just past the title, and 4 pixels inside the right
        // edge.
        for (int x : {2, page.Title(last)->geometry().right() + 2, page.width() - 4})
            EXPECT_EQ(shot.pixel(x, y), toQColor(g_ColorPressed).rgb()) << code << " at x " << x;
    }
}

TEST(DlgTabOption3, RefusedClicksKeepTheRecordAndThePreviousRadio)
{
    kcvtest::FakeMainWindow mainWindow;
    g_ModelCode = 302;
    CStructSetup store;
    BYTE* record = freshRecord(store, 302);
    record[37] = 2;  // standby 30 sec
    record[39] = 1;  // screen saver Type A
    record[38] = 1;
    record[49] = 10;
    record[13] = 1;  // time order, no flags: by file type is refused
    record[14] = 40;
    record[15] = 30;
    record[16] = 30;
    CDlgTabOption3 page(nullptr, &store);
    page.resize(821, 423);
    page.show();
    page.LoadFromSetup();
    ASSERT_TRUE(page.Radio(228)->m_bChecked);
    // A 179-byte snapshot of the record, compared after the refused clicks.
    const QByteArray before(reinterpret_cast<const char*>(record), 179);

    // Both prompts are answered IDYES, yet the checks below expect each click to leave the
    // previous radio checked.
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, QString::fromUtf8("“STAY” of LCD Standby Time"))
        .answerMessageBox(IDYES, "Impact-Sensing and Parking Mode");
    QTest::mouseClick(page.Radio(230), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.Radio(228)->m_bChecked);
    EXPECT_FALSE(page.Radio(230)->m_bChecked);
    QTest::mouseClick(page.Radio(207), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.Radio(199)->m_bChecked);
    EXPECT_FALSE(page.Radio(207)->m_bChecked);
    EXPECT_FALSE(page.m_Slider->isVisibleTo(&page));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(record), 179), before);
    // Exactly one prompt per refused click.
    EXPECT_EQ(ui.prompts().size(), 2);

    // Accepted clicks write at once.
    QTest::mouseClick(page.Radio(231), Qt::LeftButton);
    // Radio 231 first, then 230, is accepted: byte 39 goes from 1 to 0 and byte 37 from 2 to 4.
    QTest::mouseClick(page.Radio(230), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(record[39], 0);
    EXPECT_EQ(record[37], 4);
    EXPECT_EQ(checkedRadios(page).count(230), 1);
}

TEST(DlgTabOption3, SliderDragSetsSharesAndLabels)
{
    kcvtest::FakeMainWindow mainWindow;
    g_ModelCode = 201;
    CStructSetup store;
    BYTE* record = freshRecord(store, 201);
    record[5] = 1;  // impact sensing on, parking off: two-way
    record[13] = 0;
    record[14] = 40;
    record[15] = 30;
    record[16] = 30;
    CDlgTabOption3 page(nullptr, &store);
    page.resize(821, 423);
    page.show();
    page.LoadFromSetup();
    // Loading turns the stored 40/30/30 into 50/50/0 for this two-way case.
    EXPECT_EQ((std::array<BYTE, 3>{record[14], record[15], record[16]}), (std::array<BYTE, 3>{50, 50, 0}));
    ASSERT_TRUE(page.m_Slider->isVisibleTo(&page));
    EXPECT_EQ(page.m_Slider->m_nMode, SKS_INNER_STEPPED);
    EXPECT_TRUE(page.Radio(207)->m_bChecked);
    EXPECT_EQ(page.m_RatioLabels[0]->m_strText, "Normal : 50%");
    EXPECT_EQ(page.m_RatioLabels[1]->m_strText, "Event : 50%");
    // Only two shares exist here, so the third label stays hidden.
    EXPECT_FALSE(page.m_RatioLabels[2]->isVisibleTo(&page));

    // The step is a tenth of the slider's width; pressing and releasing at 7 steps gives 70/30.
    const int step = page.m_Slider->width() / 10;
    QTest::mousePress(page.m_Slider, Qt::LeftButton, {}, QPoint(7 * step, page.m_Slider->height() / 2));
    QTest::mouseRelease(page.m_Slider, Qt::LeftButton, {}, QPoint(7 * step, page.m_Slider->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ((std::array<BYTE, 3>{record[14], record[15], record[16]}), (std::array<BYTE, 3>{70, 30, 0}));
    EXPECT_EQ(page.m_RatioLabels[0]->m_strText, "Normal : 70%");
    EXPECT_EQ(page.m_RatioLabels[1]->m_strText, "Event : 30%");
    // The labels share the width of radios 200-202 in thirds.
    EXPECT_EQ(page.m_RatioLabels[0]->x(), page.Radio(200)->x());
    // The gap between the first two labels equals the first label's width, so the labels sit side
    // by side.
    EXPECT_EQ(page.m_RatioLabels[1]->x() - page.m_RatioLabels[0]->x(), page.m_RatioLabels[0]->width());

    // Time order hides the slider and the labels.
    QTest::mouseClick(page.Radio(199), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Choosing time order writes 1 to byte 13.
    EXPECT_EQ(record[13], 1);
    EXPECT_FALSE(page.m_Slider->isVisibleTo(&page));
    EXPECT_FALSE(page.m_RatioLabels[0]->isVisibleTo(&page));
}

TEST(DlgTabOption3, PathBoxChoosesAndStoresTheSaveFolder)
{
    kcvtest::TempDir dir;
    kcvtest::FakeMainWindow mainWindow;
    mainWindow.savePathHD = "/old/VU-VOVEREVO/";
    g_ModelCode = 204;
    CStructSetup store;
    freshRecord(store, 204);
    CDlgTabOption3 page(nullptr, &store);
    page.resize(821, 423);
    page.show();
    page.LoadFromSetup();
    const QString key = QString::fromLatin1(kPlayerRegistryKey);

    kcvtest::UiScript ui;
    // The chooser returns dir/Videos/; the page appends VU-VOVEREVO/ to it, as the expected path
    // shows.
    ui.chooseFolder(dir.path() + "/Videos/");
    // Clicking the read-only box is what opens the folder chooser.
    QTest::mouseClick(page.m_SavePathEdit, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.prompts().size(), 1);
    EXPECT_EQ(ui.prompts()[0].caption, "Select the folder where the files will be saved");
    const QString expected = dir.path() + "/Videos/VU-VOVEREVO/";
    EXPECT_EQ(mainWindow.savePathHD, expected);
    EXPECT_EQ(page.m_SavePathEdit->text(), expected);
    QString stored;
    // The new path is also stored under SaveFilePathHD in the player key.
    EXPECT_TRUE(RegGetString(key, "SaveFilePathHD", stored));
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(QFileInfo::exists(expected));  // not created here

    // A refused name and a cancelled chooser change nothing.
    ui.chooseFolder(dir.path() + "/a(b)").answerMessageBox(IDYES, "Special character").cancelChooser();
    QTest::mouseClick(page.m_SavePathEdit, Qt::LeftButton);
    QTest::mouseClick(page.m_SavePathEdit, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow.savePathHD, expected);
    EXPECT_TRUE(RegGetString(key, "SaveFilePathHD", stored));
    EXPECT_EQ(stored, expected);

    // 101 keeps the VGA folder.
    g_ModelCode = 101;
    CStructSetup vgaStore;
    CDlgTabOption3 vga(nullptr, &vgaStore);
    vga.show();
    // On 101 the chosen root becomes "/DU DOZ/" in the VGA path and registry value, and the HD
    // path stays as it was.
    ui.chooseFolder("/");
    QTest::mouseClick(vga.m_SavePathEdit, Qt::LeftButton);
    EXPECT_EQ(mainWindow.savePathVGA, "/DU DOZ/");
    EXPECT_TRUE(RegGetString(key, "SaveFilePathVGA", stored));
    EXPECT_EQ(stored, "/DU DOZ/");
    EXPECT_EQ(mainWindow.savePathHD, expected);
}

// Finishes a typed edit as leaving the picker does.
void leave(CDateCtrl* picker)
{
    // The focus-out event is sent straight to the picker, and the events it posts are then run.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(picker, &out);
    QCoreApplication::processEvents();
}

TEST(DlgTabOption3, DeviceTimeAskedOncePerEditAndDeclinedTimesNeverWritten)
{
    kcvtest::FakeMainWindow mainWindow;
    g_ModelCode = 204;
    g_CountryCode = 1;
    CStructSetup store;
    BYTE* record = freshRecord(store, 204);
    CDlgTabOption3 page(nullptr, &store);
    page.resize(821, 423);
    page.show();
    page.LoadFromSetup();
    CDateCtrl* picker = page.m_pDateCtrl;
    ASSERT_NE(picker, nullptr);
    // The time the page loaded with, checked to be valid at the end.
    const QDateTime created = page.m_DeviceTime;
    picker->SetTime(QDateTime(QDate(2014, 3, 3), QTime(7, 8)));

    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "2014 Y 3 M 5 D 7 hr 8 min");
    picker->setFocus();
    // Two Up presses in the day section move the date from the 3rd to the 5th.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Up);
    QCoreApplication::processEvents();
    // No prompt appears while the picker still has focus.
    EXPECT_TRUE(ui.prompts().isEmpty());  // still typing
    leave(picker);
    // Leaving the picker asks exactly once and sets g_TimeChangeConfirmed.
    ASSERT_EQ(ui.prompts().size(), 1);
    EXPECT_TRUE(g_TimeChangeConfirmed);
    // The seven bytes from offset 19 must match the confirmed 2014-03-05 07:08.
    const std::array<BYTE, 7> written = {1, 0xDE, 0x07, 3, 5, 7, 8};
    EXPECT_EQ((std::array<BYTE, 7>{record[19], record[20], record[21], record[22], record[23], record[24],
                                   record[25]}),
              written);

    // Cancel: nothing written, the picker goes back to the confirmed time.
    ui.answerMessageBox(IDCANCEL, "2014 Y 3 M 6 D");
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
    leave(picker);
    EXPECT_EQ(ui.prompts().size(), 2);
    EXPECT_EQ(record[23], 5);
    EXPECT_EQ(picker->date(), QDate(2014, 3, 5));

    // OK of the dialog with an edit still being typed writes the confirmed time only.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    // One Up press moves to the 6th without leaving the picker, so no prompt has been asked.
    QTest::keyClick(picker, Qt::Key_Up);
    ASSERT_EQ(picker->date(), QDate(2014, 3, 6));
    // The day byte is cleared so the test can see ApplyTimeSetting write it again.
    record[23] = 0;
    page.ApplyTimeSetting();
    // ApplyTimeSetting writes the confirmed 5th, resets the picker to it and asks nothing.
    EXPECT_EQ(record[23], 5);
    EXPECT_EQ(picker->date(), QDate(2014, 3, 5));
    EXPECT_EQ(ui.prompts().size(), 2);
    // The confirmed time is held as seconds since the epoch.
    EXPECT_EQ(g_ConfirmedDeviceTime, QDateTime(QDate(2014, 3, 5), QTime(7, 8)).toSecsSinceEpoch());
    EXPECT_NE(created, QDateTime());

    // A day picked in the calendar asks once.
    ui.answerMessageBox(IDYES, "2014 Y 3 M 20 D");
    // Clicking 6 pixels inside the right edge opens the calendar popup.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
    QCoreApplication::processEvents();
    QCalendarWidget* calendar = picker->calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    calendar->setSelectedDate(QDate(2014, 3, 20));
    QTest::keyClick(calendar, Qt::Key_Return);
    QCoreApplication::processEvents();
    leave(picker);
    // The calendar choice adds one prompt, the third, and writes day 20.
    EXPECT_EQ(ui.prompts().size(), 3);
    EXPECT_EQ(record[23], 20);
}

TEST(DlgTabOption3, OkBeforeAnyConfirmationWritesNoTime)
{
    kcvtest::FakeMainWindow mainWindow;
    g_ModelCode = 207;
    CStructSetup store;
    BYTE* record = freshRecord(store, 207);
    CDlgTabOption3 page(nullptr, &store);
    page.show();
    page.m_pDateCtrl->SetTime(QDateTime(QDate(2030, 1, 1), QTime(1, 1)));
    // With no confirmation yet, ApplyTimeSetting leaves the date bytes at zero.
    page.ApplyTimeSetting();
    EXPECT_EQ(record[21], 0);
    EXPECT_EQ(record[22], 0);
}

TEST(DlgTabOption3, EnterAndEscNeverReachTheControls)
{
    kcvtest::FakeMainWindow mainWindow;
    g_ModelCode = 205;
    CStructSetup store;
    CDlgTabOption3 page(nullptr, &store);
    page.show();
    // The counter is an event filter on the target, so it sees each key the target would receive.
    kcvtest::KeyCounter counter;
    for (QWidget* target :
         {static_cast<QWidget*>(page.Radio(211)), static_cast<QWidget*>(page.m_pDateCtrl)}) {
        counter.keys = 0;
        target->installEventFilter(&counter);
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QTest::keyClick(target, Qt::Key_Escape);
        // Return, Enter and Escape never reach the target, while a plain letter does.
        EXPECT_EQ(counter.keys, 0);
        QTest::keyClick(target, Qt::Key_A);
        EXPECT_EQ(counter.keys, 1);
        target->removeEventFilter(&counter);
    }
}

TEST(DlgTabOption3, OkWithoutVisitingTheTabWritesItsRepairs)
{
    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;
    g_CountryCode = 82;
    ASSERT_TRUE(CreateSetupFile(card.path(), 150).ok);
    // Card button 150 must give model 201, which the expected repairs below assume.
    ASSERT_EQ(g_ModelCode, 201);
    QByteArray file = kcvtest::readAll(g_SetupPath);
    file[3] = char(92);  // time zone: row 76, stored 76
    file[12] = 7;        // alarm: 0
    file[5] = 0;         // no impact sensing and no parking mode ...
    file[6] = 0;
    file[13] = 0;   // ... so by file type turns into time order
    file[14] = 20;  // and the shares into 40/30/30
    ASSERT_TRUE(kcvtest::writeAll(g_SetupPath, file));

    CDlgOption dialog;
    // OK is pressed without opening the General tab, yet the page's repairs are still written.
    EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK);
    // Expected repairs: zone byte to 76, alarm to 0, time order 1, and shares 40/30/30.
    QByteArray expected = file;
    expected[3] = 76;
    expected[12] = 0;
    expected[13] = 1;
    expected[14] = 40;
    expected[15] = 30;
    expected[16] = 30;
    EXPECT_EQ(kcvtest::readAll(g_SetupPath), expected);
}

}  // namespace
