// The Wi-Fi page as a widget: rows, the mode, typed texts reaching the record through the dialog's
// OK, the password masking and the keys that must not close the dialog.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"

#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/StructSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOptionWifi.h"
#include "settings/ui/OptionString.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/SkinRadioButton.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLineEdit>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

TEST(DlgTabOptionWifi, LoadRowsAndMode)
{
    // Model 206 with Wi-Fi mode 5, which is out of range: loading writes 0 back to the record and
    // checks radio 199.
    g_ModelCode = 206;
    g_CountryCode = 1;
    CStructSetup store;
    store.m_Current206.wifiMode = 5;
    CDlgTabOptionWifi page(nullptr, &store);
    page.LoadFromSetup();
    EXPECT_EQ(store.m_Current206.wifiMode, 0);
    EXPECT_TRUE(page.Radio(199)->m_bChecked);
    // Radio 201 is hidden, leaving two mode radios.
    EXPECT_FALSE(page.Radio(201)->isVisibleTo(&page));
    EXPECT_EQ(page.Radio(200)->CaptionText(), "Hotspot");
    EXPECT_EQ(page.Row(391)->m_strText, "KCV-260_000000");
    EXPECT_EQ(page.Row(393)->m_strText,
              "SSID should be 1~10 characters and a combination of English letters and digits.");
    EXPECT_TRUE(page.Row(397)->m_bHighlight);
    EXPECT_FALSE(page.Row(390)->m_bHighlight);
    // Loading fills the hotspot edits with the SSID and password shown here.
    EXPECT_EQ(page.Edit(CDlgTabOptionWifi::kHotspotSsidEdit)->text(), "KCV110SPW");
    EXPECT_EQ(page.Edit(CDlgTabOptionWifi::kHotspotPasswordEdit)->text(), "5938412076");

    // The mode is written at once; typed texts follow every edit and survive a reload.
    QTest::mouseClick(page.Radio(200), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.m_Current206.wifiMode, 1);
    EXPECT_FALSE(page.Radio(199)->m_bChecked);
    // setText emits textChanged, and the page copies the text into m_strHotspotSsid at once, with
    // no OK needed.
    page.Edit(CDlgTabOptionWifi::kHotspotSsidEdit)->setText("Cafe7");
    page.Edit(CDlgTabOptionWifi::kClientPasswordEdit)->clear();
    EXPECT_EQ(page.m_strHotspotSsid, "Cafe7");
    // A second load keeps the typed SSID and the mode 1 chosen by the click.
    page.LoadFromSetup();
    EXPECT_EQ(page.Edit(CDlgTabOptionWifi::kHotspotSsidEdit)->text(), "Cafe7");
    EXPECT_EQ(page.Edit(CDlgTabOptionWifi::kClientPasswordEdit)->text(), "7391048265");
    EXPECT_TRUE(page.Radio(200)->m_bChecked);
}

TEST(DlgTabOptionWifi, PasswordsShowOnlyWhileFocused)
{
    g_ModelCode = 203;
    CStructSetup store;
    CDlgTabOptionWifi page(nullptr, &store);
    page.resize(821, 423);
    page.LoadFromSetup();
    page.show();
    page.activateWindow();
    // The window must be active for the focus changes below to be real, because the echo mode
    // follows focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QLineEdit* client = page.Edit(CDlgTabOptionWifi::kClientPasswordEdit);
    QLineEdit* ssid = page.Edit(CDlgTabOptionWifi::kHotspotSsidEdit);
    QLineEdit* hotspot = page.Edit(CDlgTabOptionWifi::kHotspotPasswordEdit);
    ssid->setFocus();  // the window may have given the first edit the focus
    ASSERT_TRUE(ssid->hasFocus());
    // Both password edits are masked while unfocused, and the SSID edit is never masked.
    EXPECT_EQ(client->echoMode(), QLineEdit::Password);
    EXPECT_EQ(hotspot->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ssid->echoMode(), QLineEdit::Normal);

    QTest::mouseClick(client, Qt::LeftButton);
    EXPECT_TRUE(client->hasFocus());
    EXPECT_EQ(client->echoMode(), QLineEdit::Normal);
    // The two digits land after the loaded ten, and the page member follows the edit.
    QTest::keyClicks(client, "12");
    EXPECT_EQ(page.m_strClientPassword, "739104826512");  // typing keeps the text

    // Moving focus away masks the password edit again and unmasks the newly focused one, without
    // changing its text.
    QTest::mouseClick(hotspot, Qt::LeftButton);
    EXPECT_EQ(client->echoMode(), QLineEdit::Password);
    EXPECT_EQ(hotspot->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(ssid, Qt::LeftButton);
    EXPECT_EQ(hotspot->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ssid->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(hotspot->text(), "5938412076");

    // Enter and Esc never reach an edit (nor, through it, a default button or the dialog).
    kcvtest::KeyCounter counter;
    // The counter sees every key event that reaches the edit. Return and Escape must be consumed
    // first, while 'A' gets through once.
    ssid->installEventFilter(&counter);
    QTest::keyClick(ssid, Qt::Key_Return);
    QTest::keyClick(ssid, Qt::Key_Escape);
    EXPECT_EQ(counter.keys, 0);
    QTest::keyClick(ssid, Qt::Key_A);
    EXPECT_EQ(counter.keys, 1);
    ssid->removeEventFilter(&counter);
}

class WifiInDialog : public testing::Test {
protected:
    void SetUp() override { g_CountryCode = 1; }
    kcvtest::TempDir card;
    kcvtest::TempDir local;
    kcvtest::FakeMainWindow mainWindow;
};

TEST_F(WifiInDialog, TypedSsidReachesTheFileWhenOkIsClickedFromTheEdit)
{
    ASSERT_TRUE(CreateSetupFile(card.path(), 156).ok);  // 206
    QByteArray before = kcvtest::readAll(g_SetupPath);
    // Byte 110 starts at 0 so the expectation below can see that the save set it to 1.
    before[75] = 0;
    before[110] = 0;
    ASSERT_TRUE(kcvtest::writeAll(g_SetupPath, before));
    CDlgOption dialog;
    QLineEdit* edit = nullptr;
    const int result =
        runModal(dialog, {[&] {
                              TabCtrlComplex* tabs = dialog.TabCtrl();
                              // The Wi-Fi tab comes last for this card, so the final index is
                              // selected and the assert confirms the title.
                              tabs->SetCurSel(tabs->GetItemCount() - 1);
                              ASSERT_EQ(tabs->GetItemText(tabs->GetCurSel()), "Wi-Fi Setting");
                              dialog.activateWindow();
                              // The edit is looked up once the tab is shown, and the later steps
                              // use it.
                              edit = static_cast<CDlgTabOptionWifi*>(dialog.Page(OPTION_PAGE_WIFI))
                                         ->Edit(CDlgTabOptionWifi::kHotspotSsidEdit);
                              ASSERT_TRUE(edit->isVisible());
                          },
                          [&] {
                              QTest::mouseClick(edit, Qt::LeftButton);
                              // Selecting all first makes the typed text replace the loaded SSID
                              // instead of adding to it.
                              edit->selectAll();
                              QTest::keyClicks(edit, "Home5G");
                              // Enter and Esc in the edit neither close the dialog nor reach the edit.
                              QTest::keyClick(edit, Qt::Key_Return);
                              QTest::keyClick(edit, Qt::Key_Escape);
                          },
                          [&] {
                              EXPECT_TRUE(dialog.isVisible());
                              EXPECT_EQ(edit->text(), "Home5G");
                              // OK is clicked while focus is still in the edit, and the typed text
                              // must still reach the file.
                              clickItem(dialog, 170);
                          }});
    EXPECT_EQ(result, IDOK);
    QByteArray expected = before;
    // The SSID takes 17 bytes from offset 112: "Home5G" followed by 11 NUL bytes.
    expected.replace(112, 17, QByteArray("Home5G").leftJustified(17, '\0'));
    expected[110] = 1;  // the hotspot group changed
    EXPECT_EQ(kcvtest::readAll(g_SetupPath).toHex(' '), expected.toHex(' '));
}

}  // namespace
