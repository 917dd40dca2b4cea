// The settings dialog on a temporary card, with stand-in pages.

#include "OptionTestSupport.h"
#include "settings/ExpectedBytes.h"
#include "support/FakeMainWindow.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "settings/CreateSetup.h"
#include "settings/StructSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/SettingsEntries.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/SkinButton.h"

#include <QtCore/QDir>
#include <QtWidgets/QTabBar>

#include <optional>

using kcvtest::clickItem;
using kcvtest::fakePages;
using kcvtest::runModal;

namespace {

// The create dialog's button of each model code.
UINT buttonOf(int code)
{
    // Only the fifteen model codes that TabsPerModelInTableOrder lists have a button here; any
    // other code falls to 0, which no test passes.
    switch (code) {
        case 101:
            return 158;
        case 102:
            return 163;
        case 201:
            return 150;
        case 202:
            return 151;
        case 203:
            return 152;
        case 204:
            return 154;
        case 205:
            return 155;
        case 206:
            return 156;
        case 207:
            return 149;
        case 301:
            return 159;
        case 302:
            return 153;
        case 303:
            return 157;
        case 304:
            return 1021;
        case 305:
            return 1191;
        case 306:
            return 1190;
        default:
            return 0;
    }
}

// Each test gets two fresh temporary folders: card receives the settings file the dialog edits,
// and local is where g_LocalSetupPath points, so a local copy written on OK lands inside the
// test's own folder.
class DlgOptionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake pages keep a load log and hooks such as onLoad across calls, so they are
        // cleared before and after each test to keep one test's hooks out of the next.
        kcvtest::resetFakePages();
        // The country is a global the pages read (the driving page shows different rows for 82 and
        // 1), so each test starts from the same value.
        g_CountryCode = 82;
        // LocalCopyOfA304FileUnlessTimeLapse looks for the local copy at this path.
        g_LocalSetupPath = local.file("Setup/setup.bin");
    }
    void TearDown() override { kcvtest::resetFakePages(); }

    // A card whose settings file the create dialog's button of the code wrote; the open model.
    QString makeCard(int code)
    {
        // CreateSetupFile also sets g_ModelCode, and the dialog opened afterwards reads that
        // global, so the model check below guards every later step; EXPECT rather than ASSERT lets
        // a loop report the failing code and go on.
        const SetupFileResult created = CreateSetupFile(card.path(), buttonOf(code));
        EXPECT_TRUE(created.ok) << code;
        EXPECT_EQ(g_ModelCode, code);
        return created.path;
    }

    kcvtest::TempDir card;
    kcvtest::TempDir local;
    kcvtest::FakeMainWindow mainWindow;
};

TEST_F(DlgOptionTest, TabsPerModelInTableOrder)
{
    const QString driving = "Driving Mode Setting", parking = "Parking Mode Setting",
                  general = "General Setting", wifi = "Wi-Fi Setting", voltage = "Voltage Setting",
                  advanced = "Advanced Setting";
    // ids are the control ids of the page widgets; each table row has a fixed id (3011 driving to
    // 3016 advanced), so a model that skips a row also skips its id.
    struct Case {
        int code;
        QStringList titles;
        QList<int> ids;
    } const cases[] = {
        {101, {driving, parking, general}, {3011, 3012, 3013}},
        {102, {driving, parking, general}, {3011, 3012, 3013}},
        {201, {driving, parking, general}, {3011, 3012, 3013}},
        {202, {driving, parking, general}, {3011, 3012, 3013}},
        {203, {driving, parking, general, wifi}, {3011, 3012, 3013, 3014}},
        {204, {driving, parking, general}, {3011, 3012, 3013}},
        {205, {driving, parking, general}, {3011, 3012, 3013}},
        {206, {driving, parking, general, wifi}, {3011, 3012, 3013, 3014}},
        {207, {driving, parking, general}, {3011, 3012, 3013}},
        {301, {driving, parking, general}, {3011, 3012, 3013}},
        {302, {driving, parking, general, voltage}, {3011, 3012, 3013, 3015}},
        {303, {driving, parking, general}, {3011, 3012, 3013}},
        {304, {driving, parking, general, voltage, advanced}, {3011, 3012, 3013, 3015, 3016}},
        {305, {driving, parking, general, voltage, advanced}, {3011, 3012, 3013, 3015, 3016}},
        {306, {driving, parking, general, voltage, advanced}, {3011, 3012, 3013, 3015, 3016}},
    };
    for (const Case& c : cases) {
        // Cleared per case so the log below holds only the loads of this case's dialog.
        kcvtest::resetFakePages();
        const QString path = makeCard(c.code);
        // Taken before the dialog opens so Cancel can be shown to leave the file byte for byte as
        // it was.
        const QByteArray before = kcvtest::readAll(path);
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        // The steps run in turn while the dialog is up: the first checks the tabs, and the second
        // clicks 133, which ends it with IDCANCEL.
        const int result = runModal(dialog, {[&] {
                                                 // dynamic_cast turns a control of the wrong type
                                                 // into nullptr, so the ASSERT stops this step
                                                 // instead of letting it crash; it returns only from
                                                 // the lambda.
                                                 auto* tabs =
                                                     dynamic_cast<TabCtrlComplex*>(GetDlgItem(&dialog, 3001));
                                                 ASSERT_NE(tabs, nullptr) << c.code;
                                                 QStringList titles;
                                                 QList<int> ids;
                                                 for (int i = 0; i < tabs->GetItemCount(); ++i) {
                                                     titles << tabs->GetItemText(i);
                                                     ids << ControlIdOf(tabs->GetItemPage(i));
                                                     // Each page must be a child of the tab control, not
                                                     // of the dialog.
                                                     EXPECT_EQ(tabs->GetItemPage(i)->parentWidget(), tabs);
                                                 }
                                                 EXPECT_EQ(titles, c.titles) << c.code;
                                                 EXPECT_EQ(ids, c.ids) << c.code;
                                                 EXPECT_EQ(tabs->GetCurSel(), 0);
                                                 EXPECT_TRUE(tabs->GetItemPage(0)->isVisible());
                                                 // Every model has at least three tabs, so index 1
                                                 // always exists.
                                                 EXPECT_FALSE(tabs->GetItemPage(1)->isVisible());
                                             },
                                             [&] { clickItem(dialog, 133); }});
        EXPECT_EQ(result, IDCANCEL) << c.code;
        // Every page loaded once when it was made, in table order.
        QStringList loads;
        // The log names the table row, not the tab position: for 302 the ids 3011, 3012, 3013 and
        // 3015 give "load 0", "load 1", "load 2" and "load 4".
        for (int id : c.ids)
            loads << QString("load %1").arg(id - 3011);
        EXPECT_EQ(fakePages().log, loads) << c.code;
        EXPECT_EQ(kcvtest::readAll(path), before) << c.code;
    }
}

TEST_F(DlgOptionTest, RowsWithoutAFactoryGiveNoTab)
{
    makeCard(305);
    // For 305 the rows are 0, 1, 2, 4 and 5; rows 1 and 4 have no factory and row 3 is not a 305
    // row, so only rows 0, 2 and 5 give tabs: driving, general and advanced.
    const OptionPageFactories some = {kcvtest::makeFakePage<0>, nullptr, kcvtest::makeFakePage<2>,
                                      kcvtest::makeFakePage<3>, nullptr, kcvtest::makeFakePage<5>};
    CDlgOption dialog(nullptr, some);
    runModal(dialog, {[&] {
                          EXPECT_EQ(dialog.TabCtrl()->GetItemCount(), 3);
                          EXPECT_EQ(dialog.TabCtrl()->GetItemText(1), "General Setting");
                          EXPECT_EQ(dialog.TabCtrl()->GetItemText(2), "Advanced Setting");
                          EXPECT_EQ(dialog.Page(OPTION_PAGE_PARKING), nullptr);
                          EXPECT_EQ(dialog.Page(OPTION_PAGE_WIFI), nullptr);  // not a 305 page
                          // No widget with the parking page's id exists, so a missing factory
                          // builds nothing at all.
                          EXPECT_EQ(GetDlgItem(&dialog, 3012), nullptr);
                      },
                      [&] { clickItem(dialog, 133); }});

    // The program's own table: pages come with their own work; the dialog opens with what there is.
    CDlgOption plain;
    runModal(plain, {[&] {
                         // The count is not fixed here; it follows whichever rows have both a
                         // default factory and a place in the 305 model.
                         int expected = 0;
                         for (int i = 0; i < OPTION_PAGE_COUNT; ++i)
                             expected +=
                                 DefaultOptionPageFactories()[i] && OptionPageForModel(i, 305) ? 1 : 0;
                         EXPECT_EQ(plain.TabCtrl()->GetItemCount(), expected);
                     },
                     [&] { clickItem(plain, 133); }});
}

TEST_F(DlgOptionTest, NotOpenedWithoutModelOrFileAndNothingShown)
{
    const QString path = makeCard(201);
    // Each case breaks one thing the dialog needs before it opens, and every case must end with
    // DoModal returning -1 and no show.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        OptionPageFactories pages;
    } const cases[] = {
        {"model 0", [] { g_ModelCode = 0; }, kcvtest::allFakePages()},
        {"missing file", [&] { QFile::remove(path); }, kcvtest::allFakePages()},
        {"folder in the file's place",
         [&] {
             QFile::remove(path);
             QDir().mkpath(path);
         },
         kcvtest::allFakePages()},
        {"a page that cannot be made",
         [] {},
         {kcvtest::makeFakePage<0>, kcvtest::failPage, kcvtest::makeFakePage<2>, nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        // The folder case leaves a directory at the file's path, and it has to go before makeCard
        // can write the file again.
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        // A fresh card also restores g_ModelCode to 201, undoing the previous case's arrange step.
        makeCard(201);
        c.arrange();
        CDlgOption dialog(nullptr, c.pages);
        kcvtest::ShowCounter shows(&dialog);
        // If the dialog did open, this ends it after three seconds with 99, so the test fails on
        // the result instead of hanging.
        QTimer::singleShot(3000, &dialog, [&] { dialog.EndDialog(99); });
        EXPECT_EQ(dialog.DoModal(), -1) << c.name;
        EXPECT_EQ(shows.shows, 0) << c.name;
    }
    // The loop may end with a folder in place of the file, so the card is rebuilt before checking
    // that RunSettingsDialog also refuses model 0.
    QDir(path).removeRecursively();
    makeCard(201);
    g_ModelCode = 0;
    EXPECT_EQ(RunSettingsDialog(), -1);
}

TEST_F(DlgOptionTest, CancelEscEnterAndCloseLeaveTheFile)
{
    const QString path = makeCard(203);
    const QByteArray before = kcvtest::readAll(path);
    // Every page edits the in-memory record as it loads (byte 5 + row becomes 9), so an unchanged
    // file proves that the record was never written.
    fakePages().onLoad = [](int row, CStructSetup* setup) { CurrentRecordOf(*setup, 203)[5 + row] = 9; };
    // The two ways to leave: clicking 133, and closing the window.
    const std::function<void(CDlgOption&)> endings[] = {
        [](CDlgOption& d) { clickItem(d, 133); },
        [](CDlgOption& d) { d.close(); },
    };
    for (const auto& end : endings) {
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        const int result = runModal(dialog, {[&] {
                                                 // Esc, Return on the dialog and Enter on the tab
                                                 // control must all leave the dialog open, which the
                                                 // next step checks before the chosen ending closes
                                                 // it.
                                                 QTest::keyClick(&dialog, Qt::Key_Escape);
                                                 QTest::keyClick(&dialog, Qt::Key_Return);
                                                 QTest::keyClick(dialog.TabCtrl(), Qt::Key_Enter);
                                             },
                                             [&] { EXPECT_TRUE(dialog.isVisible()); }, [&] { end(dialog); }});
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(kcvtest::readAll(path), before);
    }
}

TEST_F(DlgOptionTest, OkWritesExactlyTheEditedRecord)
{
    struct Case {
        int code;
        // The offset differs by model: 201 uses byte 5 and 101 uses byte 44, so the record layout
        // depends on the model.
        int offset;  // the byte the driving page sets to 2
        QList<std::pair<int, QByteArray>> alsoExpected;
    } const cases[] = {
        {201, 5, {}},  {101, 44, {}},
        {102, 3, {}},  {303, 6, {{40, "Q7PC"}}},  // every 303 save carries the tag
        {306, 19, {}},
    };
    for (const Case& c : cases) {
        kcvtest::resetFakePages();
        const QString path = makeCard(c.code);
        QByteArray expected = kcvtest::readAll(path);
        // The expected file is the file as created, with that one byte changed and any bytes the
        // model adds on save.
        expected[c.offset] = 2;
        for (const auto& [offset, bytes] : c.alsoExpected)
            expected.replace(offset, bytes.size(), bytes);
        // Captured by reference: c stays alive for the whole iteration, which covers the dialog's
        // run.
        fakePages().onLoad = [&](int row, CStructSetup* setup) {
            if (row == OPTION_PAGE_DRIVING)
                CurrentRecordOf(*setup, c.code)[c.offset] = 2;
        };
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        // 170 is OK; with no other prompts it saves and ends with IDOK.
        EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK) << c.code;
        EXPECT_TRUE(sameBytes(kcvtest::readAll(path), expected)) << c.code;
    }
}

TEST_F(DlgOptionTest, OkLetsTheGeneralPageSetTheDeviceTimeFirst)
{
    for (int code : {201, 204, 205, 206, 207, 301, 302}) {
        kcvtest::resetFakePages();
        const QString path = makeCard(code);
        // Of the seven models tried, only these five let the general page apply the time; 201 and
        // 302 must show neither the log entry nor the byte.
        const bool applies = code == 204 || code == 205 || code == 206 || code == 207 || code == 301;
        // Valid Wi-Fi texts, so for 206 the Wi-Fi check on OK does not stop the save.
        fakePages().wifi = {"0123456789", "Car", "0123456789"};
        fakePages().onApplyTime = [code](CStructSetup* setup) { CurrentRecordOf(*setup, code)[1] = 0x42; };
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK);
        EXPECT_EQ(fakePages().log.contains("time 2"), applies) << code;
        // The hook writes byte 1 into the in-memory record, so finding 0x42 in the file shows that
        // the time step runs before the record is written.
        EXPECT_EQ(kcvtest::readAll(path)[1] == 0x42, applies) << code;
    }
}

TEST_F(DlgOptionTest, WifiTextsCheckedOnOkAndTakenOver)
{
    const QString path = makeCard(206);
    const QByteArray before = kcvtest::readAll(path);
    kcvtest::UiScript ui;
    // Answers are matched to prompts by their text: first the 765 message, then the 764 message.
    ui.answerMessageBox(IDOK, loadString(765)).answerMessageBox(IDOK, loadString(764));
    fakePages().wifi = {"12345678", "Car", "0123456789"};
    CDlgOption dialog(nullptr, kcvtest::allFakePages());
    // This value is replaced inside the first step, since the later steps edit the page through
    // the pointer taken there.
    auto* page = dynamic_cast<CDlgTabOptionWifi*>(dialog.Page(OPTION_PAGE_WIFI));
    const int result =
        runModal(dialog, {[&] {
                              page = dynamic_cast<CDlgTabOptionWifi*>(dialog.Page(OPTION_PAGE_WIFI));
                              ASSERT_NE(page, nullptr);
                              clickItem(dialog, 170);
                          },
                          [&] {
                              EXPECT_TRUE(dialog.isVisible());
                              EXPECT_EQ(kcvtest::readAll(path), before);
                              page->m_strClientPassword = "1234567890";
                              page->m_strHotspotSsid = "Car_1";
                              clickItem(dialog, 170);
                          },
                          [&] {
                              EXPECT_TRUE(dialog.isVisible());
                              EXPECT_EQ(kcvtest::readAll(path), before);
                              page->m_strHotspotSsid = "Car1";
                              clickItem(dialog, 170);
                          }});
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(ui.prompts().size(), 2);
    EXPECT_EQ(ui.prompts()[0].caption, "765");
    EXPECT_EQ(ui.prompts()[1].caption, "764");

    QByteArray expected = before;
    const auto field = [&](int offset, const char* text) {
        // Each text field is 17 bytes wide and padded with zeros, so a shorter text leaves no old
        // bytes behind.
        expected.replace(offset, 17, QByteArray(17, '\0'));
        putText(expected, offset, text);
    };
    field(93, "1234567890");
    field(112, "Car1");
    field(129, "0123456789");
    // These are the same two bytes that the 206 Init case expects set to 1.
    expected[75] = 1;
    expected[110] = 1;
    EXPECT_TRUE(sameBytes(kcvtest::readAll(path), expected));
}

TEST_F(DlgOptionTest, WithoutAWifiPageOkKeepsTheWifiFieldsAsRead)
{
    const QString path = makeCard(203);
    QByteArray file = kcvtest::readAll(path);
    // Bytes 84 and 119 are the two that the 203 Init case marks; here they are given values that
    // OK must not change.
    file[84] = 0;
    file[119] = 1;
    putText(file, 102, "abc");  // not a valid password: nobody checks it without the page
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    const OptionPageFactories noWifi = {kcvtest::makeFakePage<0>,
                                        kcvtest::makeFakePage<1>,
                                        kcvtest::makeFakePage<2>,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    CDlgOption dialog(nullptr, noWifi);
    // Without a Wi-Fi page, OK saves the file exactly as it was read, the short password included.
    EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK);
    EXPECT_EQ(kcvtest::readAll(path), file);
}

TEST_F(DlgOptionTest, InitAskedAndWritesTheFactoryRecord)
{
    struct Case {
        const char* name;
        int code;
        // Runs on the created file before the dialog opens, so Init can be shown to ignore these
        // edits.
        std::function<void(QByteArray&)> cardBefore;  // changes the created file before opening
        BOOL qhd;
        UINT question;
        UINT expectedButton;  // the create button whose file Init must give
        QList<std::pair<int, char>> expectedChanges;
    } const cases[] = {
        {"201", 201, [](QByteArray& f) { f[5] = 3; }, FALSE, 686, 150, {}},
        {"301 first variant", 301, [](QByteArray& f) { f[0] = 1; }, FALSE, 686, 159, {}},
        {"301 second variant", 301, [](QByteArray& f) { f[0] = 2; }, FALSE, 686, 1000, {}},
        {"306 on a QHD card", 306, [](QByteArray& f) { f[5] = 1; }, TRUE, 686, 1187, {}},
        {"306 otherwise", 306, [](QByteArray& f) { f[19] = 81; }, FALSE, 686, 1190, {}},
        {"303 stamped",
         303,
         [](QByteArray& f) { f[40] = 'x'; },
         FALSE,
         686,
         157,
         {{40, 'Q'}, {41, '7'}, {42, 'P'}, {43, 'C'}}},
        {"203 marks both groups",
         203,
         [](QByteArray& f) { putText(f, 121, "Mine"); },
         FALSE,
         687,
         152,
         {{84, 1}, {119, 1}}},
        {"206 marks both groups", 206, [](QByteArray&) {}, FALSE, 687, 156, {{75, 1}, {110, 1}}},
    };
    for (const Case& c : cases) {
        const QString path = makeCard(c.code);
        QByteArray file = kcvtest::readAll(path);
        c.cardBefore(file);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        // The flag is a global, so every case sets it to keep an earlier case's value out.
        g_IsQhdModel = c.qhd;
        fakePages().wifi = {"0123456789", "Car", "0123456789"};

        kcvtest::UiScript ui;
        // The question is asked twice: Cancel must leave the dialog open and the file as it was,
        // and only the Yes that follows writes the factory record and ends the dialog with IDOK.
        ui.answerMessageBox(IDCANCEL, loadString(c.question)).answerMessageBox(IDYES, loadString(c.question));
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        const int result = runModal(dialog, {[&] { clickItem(dialog, 148); },
                                             [&] {
                                                 EXPECT_TRUE(dialog.isVisible()) << c.name;
                                                 EXPECT_EQ(kcvtest::readAll(path), file) << c.name;
                                                 clickItem(dialog, 148);
                                             }});
        EXPECT_EQ(result, IDOK) << c.name;
        ASSERT_EQ(ui.prompts().size(), 2) << c.name;
        EXPECT_EQ(ui.prompts()[0].type, UINT(MBT_OKCANCEL));

        CStructSetup store;
        // The expected file is the one the create dialog's button writes into an empty store, with
        // each listed byte overlaid: 303 gets its tag back even though the card held 'x' at byte
        // 40.
        QByteArray expected = CreateSetupBytes(store, c.expectedButton);
        for (const auto& [offset, value] : c.expectedChanges)
            expected[offset] = value;
        EXPECT_TRUE(sameBytes(kcvtest::readAll(path), expected)) << c.name;
    }
}

TEST_F(DlgOptionTest, NoInitForVgaModelsAndOkCancelCentred)
{
    for (int code : {101, 102}) {
        makeCard(code);
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        const int result = runModal(dialog, {[&] {
                                                 EXPECT_FALSE(GetDlgItem(&dialog, 148)->isVisible());
                                                 const QRect ok = GetDlgItem(&dialog, 170)->geometry();
                                                 const QRect cancel = GetDlgItem(&dialog, 133)->geometry();
                                                 // OK and Cancel sit in mirror image about the
                                                 // dialog's middle: at a width of 600 (middle 300),
                                                 // an OK that ends at 290 needs Cancel to start at
                                                 // 310.
                                                 const int m = dialog.width() / 2;
                                                 EXPECT_EQ(m - (ok.x() + ok.width()), cancel.x() - m);
                                                 EXPECT_EQ(ok.size(), cancel.size());
                                                 EXPECT_EQ(ok.y(), cancel.y());
                                                 // A click that reaches Init anyway does nothing.
                                                 dialog.OnSkinButton(148);
                                             },
                                             [&] { clickItem(dialog, 133); }});
        // The direct Init call neither closed the dialog nor saved, so Cancel still ends it.
        EXPECT_EQ(result, IDCANCEL);
    }
}

TEST_F(DlgOptionTest, LocalCopyOfA304FileUnlessTimeLapse)
{
    for (BOOL timeLapse : {FALSE, TRUE}) {
        // Removed each round, so a copy left by the FALSE round cannot pass the TRUE round's
        // check.
        QFile::remove(g_LocalSetupPath);
        const QString path = makeCard(304);
        g_TimeLapseMode = timeLapse;
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK);
        // The 304 card file is always 89 bytes after OK.
        EXPECT_EQ(kcvtest::readAll(path).size(), 89);
        if (timeLapse) {
            EXPECT_FALSE(QFile::exists(g_LocalSetupPath));
        } else {
            EXPECT_EQ(kcvtest::readAll(g_LocalSetupPath), kcvtest::readAll(path));
        }
    }
}

// A card that refuses the write: the reason is shown, the dialog stays open with the edits and the
// file stays whole; once the card takes writes again OK saves them.
TEST_F(DlgOptionTest, FailedSaveShowsWhyAndStaysOpen)
{
    for (int code : {201, 304}) {
        // Time-lapse mode is on, so 304 writes no local copy and only the card file is written.
        g_TimeLapseMode = TRUE;
        const QString path = makeCard(code);
        const QByteArray before = kcvtest::readAll(path);
        // The driving page sets byte 6 as it loads, so the record in memory differs from the file
        // before anything is saved.
        fakePages().onLoad = [code](int row, CStructSetup* setup) {
            if (row == OPTION_PAGE_DRIVING)
                CurrentRecordOf(*setup, code)[6] = 1;
        };
        kcvtest::UiScript ui;
        // Three prompts in order: the path shown when OK's save fails, Yes to the Init question,
        // and the path again when Init's write also fails.
        ui.answerMessageBox(IDOK, QDir::toNativeSeparators(path))
            .answerMessageBox(IDYES, loadString(686))
            .answerMessageBox(IDOK, QDir::toNativeSeparators(path));
        std::optional<FileSizeLimit> limit;
        CDlgOption dialog(nullptr, kcvtest::allFakePages());
        QByteArray edited;
        const int result = runModal(
            dialog,
            {[&] {
                 // The record is taken once the pages have loaded, so it holds the driving page's
                 // edit; the later steps compare against it.
                 edited = rawBytes(CurrentRecordOf(dialog.m_Setup, code), SetupRecordMemorySize(code));
                 // While limit holds a value the card refuses writes; it is engaged only for the
                 // OK and Init clicks.
                 limit.emplace(16);
                 clickItem(dialog, 170);
             },
             [&] { clickItem(dialog, 148); },
             [&] {
                 limit.reset();
                 EXPECT_TRUE(dialog.isVisible());
                 EXPECT_EQ(kcvtest::readAll(path), before);
                 // After both failed writes the in-memory record is still the edited one, so
                 // Init's refused write did not replace it.
                 EXPECT_EQ(rawBytes(CurrentRecordOf(dialog.m_Setup, code), SetupRecordMemorySize(code)),
                           edited);
                 clickItem(dialog, 170);
             }});
        EXPECT_EQ(result, IDOK) << code;
        EXPECT_EQ(ui.prompts().size(), 3) << code;

        // The expected file is what WriteSetupFile makes from the edited record in another folder,
        // so the test does not depend on how the card file is laid out.
        CStructSetup store;
        std::memcpy(CurrentRecordOf(store, code), edited.constData(), std::size_t(edited.size()));
        kcvtest::TempDir expectedCard;
        ASSERT_TRUE(WriteSetupFile(expectedCard.file("x.bin"), code, CurrentRecordOf(store, code), false).ok);
        EXPECT_TRUE(sameBytes(kcvtest::readAll(path), kcvtest::readAll(expectedCard.file("x.bin")))) << code;
        // onLoad captures this round's code, and the fixture only clears the fake pages at SetUp
        // and TearDown, so the hook is cleared before the next code.
        kcvtest::resetFakePages();
    }
}

TEST_F(DlgOptionTest, ATabMadeCurrentReloadsItsPage)
{
    makeCard(305);
    CDlgOption dialog(nullptr, kcvtest::allFakePages());
    runModal(dialog, {[&] {
                          fakePages().log.clear();
                          // For 305 the tabs hold rows 0, 1, 2, 4 and 5, so tab 3 is row 4, which
                          // logs "load 4" and shows the voltage page.
                          dialog.TabCtrl()->SetCurSel(3);
                          EXPECT_EQ(fakePages().log, QStringList{"load 4"});
                          EXPECT_TRUE(dialog.Page(OPTION_PAGE_VOLTAGE)->isVisible());
                          EXPECT_FALSE(dialog.Page(OPTION_PAGE_DRIVING)->isVisible());
                          const QRect tab = dialog.TabCtrl()->GetTabBar()->tabRect(0);
                          // A real click on the first tab also counts as making it current, so the
                          // driving page reloads and logs "load 0".
                          QTest::mouseClick(dialog.TabCtrl()->GetTabBar(), Qt::LeftButton, Qt::NoModifier,
                                            tab.center());
                          EXPECT_EQ(fakePages().log, (QStringList{"load 4", "load 0"}));
                      },
                      [&] { clickItem(dialog, 133); }});
}

TEST_F(DlgOptionTest, PagesFitTheTabAreaAboveTheButtons)
{
    makeCard(304);
    CDlgOption dialog(nullptr, kcvtest::allFakePages());
    runModal(dialog, {[&] {
                          TabCtrlComplex* tabs = dialog.TabCtrl();
                          const QRect area = tabs->GetPageArea().translated(tabs->pos());
                          // The page area must hold 547 by 260 dialog units; the height may come
                          // up to 2 pixels short.
                          EXPECT_GE(area.width(), DialogUnitsToPixelsX(547));
                          EXPECT_GE(area.height() + 2, DialogUnitsToPixelsY(260));
                          EXPECT_EQ(tabs->pos(), toQRect(DialogControlRect(7, 7, 1, 1)).topLeft());
                          EXPECT_LT(tabs->geometry().bottom(), GetDlgItem(&dialog, 170)->y());
                          // Pages are sized to the whole page area, not only placed inside it.
                          EXPECT_EQ(dialog.Page(OPTION_PAGE_DRIVING)->geometry().size(), area.size());
                          EXPECT_FALSE(GetDlgItem(&dialog, 275)->isVisible());
                      },
                      [&] { clickItem(dialog, 133); }});
}

}  // namespace
