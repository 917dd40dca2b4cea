// The voltage page as a widget (drop buttons per mode, radios, posted list choices) and the
// model pages inside the real settings dialog (tab order, repairs written by OK).

#include "OptionTestSupport.h"
#include "settings/ExpectedBytes.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"

#include "common/ProgramState.h"
#include "settings/CreateSetup.h"
#include "settings/LittleEndian.h"
#include "settings/StructSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOptionVolt.h"
#include "settings/ui/OptionString.h"
#include "settings/ui/TabCtrlComplex.h"
#include "skin/DropButton.h"
#include "skin/DropList.h"
#include "skin/ListWnd.h"
#include "skin/SkinRadioButton.h"

#include <QtCore/QCoreApplication>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

// The month buttons shown, as "m:12" or "m:24", and their captions.
struct Drops {
    // Entries name the month index and the battery voltage of each visible button, as "5:12".
    QStringList shown;
    // Holds the text of the same visible buttons, index for index with shown.
    QStringList captions;
};

// For each month 0 to 11 the 12 V button is tried before the 24 V one, so entries come in month
// order. Hidden buttons add to neither list, which keeps both lists aligned.
Drops dropsOf(CDlgTabOptionVolt& page)
{
    Drops drops;
    for (int m = 0; m < 12; ++m) {
        for (CDropButton* drop :
             {page.m_pDropLevel12V[std::size_t(m)], page.m_pDropLevel24V[std::size_t(m)]}) {
            if (!drop->isVisibleTo(&page))
                continue;
            // The label comes from a pointer comparison with the month's 12 V slot.
            drops.shown << QString("%1:%2").arg(m).arg(drop == page.m_pDropLevel12V[std::size_t(m)] ? 12
                                                                                                    : 24);
            drops.captions << drop->GetWindowText();
        }
    }
    return drops;
}

QStringList repeat(const QString& text, int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << text;
    return list;
}

TEST(DlgTabOptionVolt, ControlsPerModeAndModel)
{
    g_ModelCode = 305;
    CStructSetup store;
    SetupRecord305& r = store.m_Current305;
    // User mode with a 24 V battery, every month at level 244, and cut-off time 4.
    r.cutoffMode = CLM_USER;
    r.batteryType = BT_24V;
    for (int m = 0; m < 12; ++m)
        r.cutoffLevels.set(m, 244);
    r.cutoffTime = 4;
    CDlgTabOptionVolt page(nullptr, &store);
    page.LoadFromSetup();

    // Caption 373 carries January and 384 December, eleven ids apart for the twelve months.
    EXPECT_EQ(page.Caption(373)->m_strText, "Cutoff Volts (Jan.)");
    EXPECT_EQ(page.Caption(384)->m_strText, "Cutoff Volts (Dec.)");
    EXPECT_TRUE(page.Caption(385)->m_bHighlight);
    EXPECT_EQ(page.Radio(253)->CaptionText(), "Change All");
    EXPECT_TRUE(page.Radio(254)->isVisibleTo(&page));
    EXPECT_FALSE(page.Radio(201)->isVisibleTo(&page));
    EXPECT_TRUE(page.Radio(252)->m_bChecked);
    EXPECT_TRUE(page.Radio(200)->m_bChecked);
    EXPECT_FALSE(page.Radio(199)->m_bChecked);
    EXPECT_TRUE(page.Radio(251)->m_bShadeLastRow);
    // For model 305 the 12 V list holds 8 entries and the 24 V list 6; the 302 page further down
    // has 9 in its 12 V list.
    EXPECT_EQ(page.m_pDropLevel12V[0]->m_pPopup->m_pList->GetCount(), 8);
    EXPECT_EQ(page.m_pDropLevel24V[0]->m_pPopup->m_pList->GetCount(), 6);
    // A stored cut-off time of 4 is captioned 24 hours.
    EXPECT_EQ(page.m_pDropCutTime->GetWindowText(), "Cut Time: 24 hours");

    Drops drops = dropsOf(page);
    QStringList expected;
    for (int m = 0; m < 12; ++m)
        expected << QString("%1:24").arg(m);
    EXPECT_EQ(drops.shown, expected);
    // A stored 244 is captioned 24.4V, one unit per tenth of a volt.
    EXPECT_EQ(drops.captions, repeat("24 Volt Battery - Cut Level: 24.4V", 12));

    // Off and recommended show no month lists; the cut-off time button stays.
    for (UINT mode : {254u, 251u}) {
        QTest::mouseClick(page.Radio(mode), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dropsOf(page).shown.isEmpty()) << mode;
        EXPECT_TRUE(page.m_pDropCutTime->isVisibleTo(&page));
        EXPECT_TRUE(page.Radio(mode)->m_bChecked);
        EXPECT_FALSE(page.Radio(252)->m_bChecked);
    }
    EXPECT_EQ(r.cutoffMode, CLM_RECOMMENDED);
    // "12V Battery" in recommended mode converts the year without showing the lists.
    QTest::mouseClick(page.Radio(207), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.batteryType, BT_12V);
    // June, index 5, goes from 244 to 124 when the battery type changes to 12 V.
    EXPECT_EQ(r.cutoffLevels.get(5), 124);
    EXPECT_TRUE(dropsOf(page).shown.isEmpty());
    // Radio 253, captioned "Change All", brings back all twelve month buttons, now the 12 V ones.
    QTest::mouseClick(page.Radio(253), Qt::LeftButton);
    QCoreApplication::processEvents();
    drops = dropsOf(page);
    EXPECT_EQ(drops.shown.size(), 12);
    EXPECT_EQ(drops.captions, repeat("12 Volt Battery - Cut Level: 12.4V", 12));  // the common level 124

    // 302 lists hold "Off"; only two mode radios.
    g_ModelCode = 302;
    // A default-built store is enough here, since only the list contents and radio visibility are
    // checked.
    CStructSetup store302;
    CDlgTabOptionVolt page302(nullptr, &store302);
    page302.LoadFromSetup();
    // The 302 lists are one entry longer; index 6 of the 24 V list is the "Off" row.
    EXPECT_EQ(page302.m_pDropLevel12V[3]->m_pPopup->m_pList->GetCount(), 9);
    EXPECT_EQ(page302.m_pDropLevel24V[3]->m_pPopup->m_pList->GetText(6), "24 Volt Battery - Off");
    // Radio 253 is hidden for 302 while 252 still shows.
    EXPECT_FALSE(page302.Radio(253)->isVisibleTo(&page302));
    EXPECT_TRUE(page302.Radio(252)->isVisibleTo(&page302));
}

TEST(DlgTabOptionVolt, ListChoicesReachTheRecord)
{
    g_ModelCode = 304;
    CStructSetup store;
    // Model 304 uses the 302 record, whose levels are floats in volts, unlike the tenths used by
    // the 305 record.
    SetupRecord302& r = store.m_Current302;
    r.cutoffMode = CLM_USER;
    r.batteryType = BT_12V;
    for (int m = 0; m < 12; ++m)
        r.cutoffLevels.set(m, 12.4f);
    CDlgTabOptionVolt page(nullptr, &store);
    page.resize(821, 423);
    page.LoadFromSetup();

    // A row picked in June's 12 V list, as the list reports it.
    page.m_pDropLevel12V[5]->OnSelect(7);
    // Row 2 of the cut-off time list is stored as 2 and captioned 6 hours.
    page.m_pDropCutTime->OnSelect(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.cutoffLevels.get(5), 13.0f);
    EXPECT_EQ(r.cutoffLevels.get(4), 12.4f);
    EXPECT_EQ(r.cutoffTime, 2);
    EXPECT_EQ(page.m_pDropLevel12V[5]->GetWindowText(), "12 Volt Battery - Cut Level: 13.0V");
    EXPECT_EQ(page.m_pDropCutTime->GetWindowText(), "Cut Time: 6 hours");

    // A choice whose button does not match the message is not a choice.
    PostMessage(&page, UINT(DBN_SELECT_110 + 3), 111, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.cutoffLevels.get(0), 12.4f);

    // "24V Battery" in June: the year converts and every month shows its 24 V list.
    QTest::mouseClick(page.Radio(224), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.batteryType, BT_24V);
    EXPECT_EQ(r.cutoffLevels.get(5), 27.0f);
    EXPECT_EQ(r.cutoffLevels.get(0), 24.8f);
    const Drops drops = dropsOf(page);
    EXPECT_EQ(drops.shown.filter(":24").size(), 12);
    EXPECT_EQ(drops.captions[5], "24 Volt Battery - Cut Level: 27.0V");
    // The battery type radios follow the record, so 212 is checked and 211 cleared.
    EXPECT_TRUE(page.Radio(212)->m_bChecked);
    EXPECT_FALSE(page.Radio(211)->m_bChecked);
}

TEST(DlgTabOptionVolt, RecommendedLevelsPaintedInTheListPlaces)
{
    g_ModelCode = 306;
    CStructSetup store;
    // Model 306 keeps its record in the 305 layout.
    SetupRecord305& r = store.m_Current306;
    r.cutoffMode = CLM_RECOMMENDED;
    r.batteryType = BT_12V;
    CDlgTabOptionVolt page(nullptr, &store);
    page.resize(821, 423);
    page.LoadFromSetup();
    // Grabs the page and counts pixels exactly equal to the text colour inside month m's level
    // area. Text drawn in the background colour counts zero.
    const auto textPixels = [&page](int m) {
        const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = toQRect(page.m_rcLevelArea[std::size_t(m)]);
        int lit = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                lit += shot.pixel(x, y) == toQColor(g_ColorText).rgb() ? 1 : 0;
        }
        return lit;
    };
    EXPECT_GT(textPixels(0), 20);
    // There is no reload here: the next grab repaints, and the painting reads the mode from the
    // record at that moment.
    r.cutoffMode = CLM_OFF;  // in the background colour: nothing shows
    EXPECT_EQ(textPixels(0), 0);
}

class ModelPagesInDialog : public testing::Test {
protected:
    void SetUp() override { g_CountryCode = 1; }

    // Creates a card setup file for the given button, then returns the bytes read from
    // g_SetupPath, which the tests edit and write back.
    QByteArray makeCard(UINT button)
    {
        EXPECT_TRUE(CreateSetupFile(card.path(), button).ok);
        return kcvtest::readAll(g_SetupPath);
    }
    void writeCard(const QByteArray& bytes) { ASSERT_TRUE(kcvtest::writeAll(g_SetupPath, bytes)); }

    kcvtest::TempDir card;
    kcvtest::TempDir local;
    kcvtest::FakeMainWindow mainWindow;
};

TEST_F(ModelPagesInDialog, TabsComeInTableOrder)
{
    const QString driving = "Driving Mode Setting", wifi = "Wi-Fi Setting", voltage = "Voltage Setting",
                  advanced = "Advanced Setting";
    // Each case pairs the card button with the tab titles expected at the end of the tab list.
    struct Case {
        UINT button;
        QStringList tail;
    } const cases[] = {
        {152, {wifi}},
        {156, {wifi}},
        {153, {voltage}},
        {1021, {voltage, advanced}},
        {1191, {voltage, advanced}},
        {1190, {voltage, advanced}},
    };
    for (const Case& c : cases) {
        makeCard(c.button);
        CDlgOption dialog;
        // runModal runs the steps in order while the dialog is open. The first step reads the tab
        // titles, and clicking item 133 ends the dialog.
        runModal(dialog, {[&] {
                              QStringList titles;
                              for (int i = 0; i < dialog.TabCtrl()->GetItemCount(); ++i)
                                  titles << dialog.TabCtrl()->GetItemText(i);
                              EXPECT_EQ(titles.first(), driving) << g_ModelCode;
                              EXPECT_EQ(titles.mid(titles.size() - c.tail.size()), c.tail) << g_ModelCode;
                              // The sum counts every Wi-Fi, voltage and advanced tab anywhere in
                              // the list, so equality with the tail size rules out such a tab
                              // before the tail or a duplicate.
                              EXPECT_EQ(titles.filter("Wi-Fi").size() + titles.filter("Volt").size() +
                                            titles.filter("Advanced").size(),
                                        c.tail.size());
                          },
                          [&] { clickItem(dialog, 133); }});
    }
}

TEST_F(ModelPagesInDialog, OkWithoutVisitingTheTabsWritesTheirRepairs)
{
    // 304 in its file form: cut-off time at 33, type at 34, mode at 42, level codes at 43, LDWS
    // sensitivity at 82.
    QByteArray file = makeCard(1021);
    // Out-of-range values go into the 304 file: time 9, type 1, mode 5, LDWS sensitivity 9, and
    // 248 for every month's level.
    file[33] = 9;
    file[34] = 1;
    file[42] = 5;
    for (int m = 0; m < 12; ++m)
        setLe<std::int16_t>(reinterpret_cast<BYTE*>(file.data()) + 43 + 2 * m, 248);
    // Offset 43 + 2 * 2 = 47 is March, index 2, given the level 123.
    setLe<std::int16_t>(reinterpret_cast<BYTE*>(file.data()) + 43 + 2 * 2, 123);
    file[82] = 9;
    writeCard(file);
    CDlgOption dialog;
    // OK, item 170, is the only click. No tab is ever opened, so the repairs must already have
    // been made during loading.
    EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK);
    QByteArray expected = file;
    // The save writes 0 for time, type and mode, 120 for March's 123, and 1 for LDWS, while the
    // other months keep 248.
    expected[33] = 0;
    expected[34] = 0;
    expected[42] = 0;
    setLe<std::int16_t>(reinterpret_cast<BYTE*>(expected.data()) + 43 + 2 * 2, 120);
    expected[82] = 1;
    EXPECT_EQ(kcvtest::readAll(g_SetupPath).toHex(' '), expected.toHex(' '));

    // 305: the type flip of a later month reaches the earlier ones in the same save.
    file = makeCard(1191);
    file[34] = 1;
    file[42] = 1;
    for (int m = 0; m < 12; ++m)
        setLe<std::uint16_t>(reinterpret_cast<BYTE*>(file.data()) + 44 + 2 * m, m < 3 ? 236 : 118);
    file[81] = 7;
    writeCard(file);
    CDlgOption second;
    EXPECT_EQ(runModal(second, {[&] { clickItem(second, 170); }}), IDOK);
    expected = file;
    expected[34] = 0;
    // Months 0 to 3 take the 12 V defaults, months 4 to 11 keep 118, and byte 81 goes from 7 to 2.
    for (int m = 0; m < 4; ++m)  // April flips the type and takes its own default
        setLe<std::uint16_t>(reinterpret_cast<BYTE*>(expected.data()) + 44 + 2 * m,
                             g_MonthlyCutDefaults12V[m]);
    expected[81] = 2;
    EXPECT_EQ(kcvtest::readAll(g_SetupPath).toHex(' '), expected.toHex(' '));

    // 203: an unknown Wi-Fi mode is written as Client.
    file = makeCard(152);
    // Byte 120 holds the Wi-Fi mode; 7 is out of range and is saved as 0.
    file[120] = 7;
    writeCard(file);
    CDlgOption third;
    EXPECT_EQ(runModal(third, {[&] { clickItem(third, 170); }}), IDOK);
    expected = file;
    expected[120] = 0;
    EXPECT_EQ(kcvtest::readAll(g_SetupPath).toHex(' '), expected.toHex(' '));
}

}  // namespace
