// The parking page as a widget: rows, bands and the cut-off drop buttons of 205 and 303.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "settings/CreateSetup.h"
#include "settings/StructSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOption2.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionString.h"
#include "skin/DropButton.h"
#include "skin/DropList.h"
#include "skin/GdiDraw.h"
#include "skin/ListWnd.h"
#include "skin/SkinRadioButton.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

using kcvtest::clickItem;
using kcvtest::runModal;

namespace {

struct PageFixture {
    explicit PageFixture(int code, const std::vector<std::pair<int, BYTE>>& bytes = {}, bool qhd = false)
    {
        g_ModelCode = code;
        g_IsQhdModel = qhd ? TRUE : FALSE;
        record = CurrentRecordOf(store, code);
        // Zeroing the whole record first means the only nonzero bytes the page can load are the
        // (offset, value) pairs written just below.
        std::memset(record, 0, std::size_t(SetupRecordMemorySize(code)));
        for (auto [offset, value] : bytes)
            record[offset] = value;
        page = std::make_unique<CDlgTabOption2>(nullptr, &store);
        // A fixed 821x423 page gives the geometry and pixel probes in these tests the same layout
        // on every run.
        page->resize(821, 423);
        page->show();
        // Loading comes last, so the patched record is already in place when the page reads it.
        page->LoadFromSetup();
    }
    // Only g_IsQhdModel is put back; g_ModelCode keeps whatever the last fixture set.
    ~PageFixture() { g_IsQhdModel = FALSE; }

    // A null widget counts as hidden, and visibility is judged relative to the page, so hidden
    // ancestors inside the page count too.
    bool visible(QWidget* w) const { return w && w->isVisibleTo(page.get()); }
    QString caption(CDropButton* b) const { return b ? b->GetWindowText() : QString(); }
    // Reads the popup list's current row; b must not be null.
    static int selected(CDropButton* b) { return b->m_pPopup->m_pList->currentRow(); }
    void click(UINT id)
    {
        QTest::mouseClick(page->Radio(id), Qt::LeftButton);
        // Selections reach the page as posted events, so they are run here before any test reads
        // the record.
        QCoreApplication::processEvents();
    }
    // A row the user picks in the button's list: the click makes it current, then the button
    // takes it as its caption and posts it to the page.
    static void choose(CDropButton* b, int item)
    {
        // Making the row current first keeps the list in step with the caption, as a real click
        // would; OnSelect alone does not do this in the shown code.
        b->m_pPopup->m_pList->setCurrentRow(item);
        b->OnSelect(item);
        QCoreApplication::processEvents();
    }

    CStructSetup store;
    BYTE* record = nullptr;
    std::unique_ptr<CDlgTabOption2> page;
};

TEST(DlgTabOption2, TitlesLinesAndRadiosPerModel)
{
    // Each case lists the title texts, the row numbers whose line is shown and the radio ids
    // shown, in ascending order.
    struct Case {
        int code;
        bool qhd;
        QStringList titles;
        QList<int> lines;
        QList<int> radios;
    } const cases[] = {
        {205,
         false,
         {"Parking Mode", "Impact Sensitivity while Parking", "Motion Sensitivity while Parking", "Front LED",
          "Cutoff Volts"},
         {1, 2, 3, 4, 6},
         {199, 200, 201, 207, 208, 209, 211, 212, 213, 215, 216, 217, 219, 220}},
        {303,
         false,
         {"Impact Sensitivity while Parking", "Motion Sensitivity while Parking", "Cutoff Volts",
          "Cutoff Time"},
         {1, 2, 4, 5},
         {199, 200, 201, 207, 208, 209, 211, 212}},
        {306,
         true,
         {"Parking Mode", "Impact Sensitivity while Parking", "Motion Sensitivity while Parking",
          "Night Vision"},
         {1, 2, 3, 4},
         {199, 200, 201, 202, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216}},
    };
    for (const Case& c : cases) {
        PageFixture f(c.code, {}, c.qhd);
        QStringList titles;
        QList<int> lines;
        QList<int> radios;
        // Lines are collected by row number, so 205's {1, 2, 3, 4, 6} means the line of row 5 is
        // hidden while row 6 has one.
        for (int row = 1; row <= CRowPageBase::kRows; ++row) {
            if (f.visible(f.page->Title(row)))
                titles << f.page->Title(row)->m_strText;
            if (f.visible(f.page->Line(row)))
                lines << row;
        }
        // Ids 199 to 242 cover every radio id that any case expects.
        for (int id = 199; id <= 242; ++id) {
            if (f.visible(f.page->Radio(UINT(id))))
                radios << id;
        }
        // The model code is streamed into the failure message so a mismatch names its case.
        EXPECT_EQ(titles, c.titles) << c.code;
        EXPECT_EQ(lines, c.lines) << c.code;
        EXPECT_EQ(radios, c.radios) << c.code;
    }

    // Rows sit at template 115's places, one line of radios per row, each radio as wide as the room
    // before the next column.
    PageFixture f(201);
    // Rects are given in dialog units and converted by DialogControlRect and toQRect; radio 207
    // starts at x 147 and is 99 units wide.
    EXPECT_EQ(f.page->Radio(207)->geometry(), toQRect(DialogControlRect(147, 27, 99, 15)));
    EXPECT_EQ(f.page->Line(1)->geometry(), toQRect(DialogControlRect(0, 23, 547, 1)));
    // Control 103 is not created for model 201.
    EXPECT_EQ(GetDlgItem(f.page.get(), 103), nullptr);
    // "Impact&&Motion Sensing" is drawn with the doubled ampersand as one.
    EXPECT_EQ(f.page->Radio(201)->m_strText, loadString(793));
    // With these flags the doubled ampersand in the stored text is drawn as a single one.
    EXPECT_EQ(DrawTextShownText(f.page->Radio(201)->m_strText, DT_LEFT | DT_VCENTER | DT_SINGLELINE),
              "Impact&Motion Sensing");
}

TEST(DlgTabOption2, BandsOf205And303)
{
    // Each call grabs the whole page again, so a colour read here is always of the current paint.
    const auto colourAt = [](CDlgTabOption2& page, int row) {
        // Left of the titles, inside the block of the row (between the line above and its own).
        const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Row 1 has no line above it, so it is probed 8 pixels from the top; row 3, for example,
        // is probed at Line(2)->y() + 8.
        return shot.pixel(2, row == 1 ? 8 : page.Line(row - 1)->y() + 8);
    };
    const QRgb back = toQColor(g_ColorBack).rgb();
    const QRgb band = toQColor(g_ColorPressed).rgb();
    // 205 draws bands on rows 2 and 4, and 303 on rows 2 and 5.
    const std::pair<int, std::vector<QRgb>> cases[] = {
        {205, {back, band, back, band, back, back, back}},
        {303, {back, band, back, back, band, back}},
    };
    for (const auto& [code, colours] : cases) {
        PageFixture f(code);
        // The row count comes from the vector, so 205 checks 7 rows and 303 checks 6.
        for (std::size_t row = 1; row <= colours.size(); ++row)
            EXPECT_EQ(colourAt(*f.page, int(row)), colours[row - 1]) << code << " row " << row;
    }
}

TEST(DlgTabOption2, CutLevelButtonsOf205FollowTheRecord)
{
    // Byte 16 starts at 12; the "loaded" step expects the 24 V button with 24.8V for that value.
    PageFixture f(205, {{16, 12}});
    CDlgTabOption2& page = *f.page;
    ASSERT_NE(page.m_pCutLevel12V, nullptr);
    ASSERT_NE(page.m_pCutLevel24V, nullptr);
    // 205 gets both cut-level buttons but no cut-time button and no control 110.
    EXPECT_EQ(page.m_pCutTime, nullptr);
    EXPECT_EQ(GetDlgItem(&page, 110), nullptr);
    // Over the whole row below the battery radios.
    const QRect first = page.Radio(223)->geometry();
    const QRect last = page.Radio(226)->geometry();
    // The 12 V button spans from the top-left of radio 223 to the right edge of radio 226, at the
    // height of radio 223.
    EXPECT_EQ(page.m_pCutLevel12V->geometry(), QRect(first.topLeft(), QPoint(last.right(), first.bottom())));
    // Both buttons share one rect; the steps below check that only one of them shows at a time.
    EXPECT_EQ(page.m_pCutLevel24V->geometry(), page.m_pCutLevel12V->geometry());
    // The 24 V list of 205 has 8 items, indices 0 to 7, which the item-8 message at the end relies
    // on.
    EXPECT_EQ(page.m_pCutLevel24V->m_pPopup->m_pList->GetCount(), 8);

    // Each step runs an action, then checks byte 16, which button shows, its caption, the list's
    // current row and the battery radios.
    struct Step {
        const char* what;
        std::function<void()> act;
        int b16;
        bool shows24V;
        QString caption;
        UINT checkedBattery;
    } const steps[] = {
        {"loaded", [] {}, 12, true, "24 Volt Battery - Cut Level: 24.8V", 220},
        {"24 V again", [&] { f.click(220); }, 10, true, "24 Volt Battery - Cut Level: 24.0V", 220},
        {"chosen 25.6 V", [&] { f.choose(page.m_pCutLevel24V, 6); }, 14, true,
         "24 Volt Battery - Cut Level: 25.6V", 220},
        {"12 V keeps the place", [&] { f.click(219); }, 6, false, "12 Volt Battery - Cut Level: 12.8V", 219},
        {"chosen 11.0 V", [&] { f.choose(page.m_pCutLevel12V, 0); }, 0, false,
         "12 Volt Battery - Cut Level: 11.0V", 219},
        {"24 V keeps the place", [&] { f.click(220); }, 8, true, "24 Volt Battery - Cut Level: 22.0V", 220},
        {"12 V", [&] { f.click(219); }, 0, false, "12 Volt Battery - Cut Level: 11.0V", 219},
        {"12 V again", [&] { f.click(219); }, 2, false, "12 Volt Battery - Cut Level: 12.0V", 219},
    };
    // The steps depend on each other, e.g. clicking the already checked 12 V radio moves byte 16
    // from 0 to 2 and the caption from 11.0V to 12.0V.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(f.record[16], s.b16) << s.what;
        EXPECT_EQ(f.visible(page.m_pCutLevel24V), s.shows24V) << s.what;
        // EXPECT_NE on the 12 V button makes exactly one of the two buttons visible in every step.
        EXPECT_NE(f.visible(page.m_pCutLevel12V), s.shows24V) << s.what;
        CDropButton* shown = s.shows24V ? page.m_pCutLevel24V : page.m_pCutLevel12V;
        EXPECT_EQ(f.caption(shown), s.caption) << s.what;
        // The caption must equal the text of the list's current row, so the shown text and the
        // selection cannot drift apart.
        EXPECT_EQ(shown->m_pPopup->m_pList->GetText(PageFixture::selected(shown)), s.caption) << s.what;
        EXPECT_TRUE(page.Radio(s.checkedBattery)->m_bChecked) << s.what;
        // The battery radio that is not expected checked must be unchecked.
        EXPECT_FALSE(page.Radio(s.checkedBattery == 219 ? 220 : 219)->m_bChecked) << s.what;
    }

    // A notification that is not the button's, or an item past the list, writes nothing.
    PostMessage(&page, DBN_SELECT_103, 104, 1);
    // Wparam 103 matches the button, but item 8 is one past the 8-item 24 V list.
    PostMessage(&page, DBN_SELECT_103, 103, 8);
    QCoreApplication::processEvents();
    // Byte 16 is still 2, the value from the last step.
    EXPECT_EQ(f.record[16], 2);
}

TEST(DlgTabOption2, CutLevelAndTimeOf303)
{
    // Byte 29 starts at 128 and byte 30 at 5.
    PageFixture f(303, {{29, 128}, {30, 5}});
    CDlgTabOption2& page = *f.page;
    ASSERT_NE(page.m_pCutTime, nullptr);
    // Loading rewrites byte 30 from 5 to 0 and leaves byte 29 at 128; the cut-time caption then
    // reads "Always".
    EXPECT_EQ(f.record[30], 0);
    EXPECT_EQ(f.record[29], 128);
    EXPECT_TRUE(f.visible(page.m_pCutTime));
    EXPECT_EQ(f.caption(page.m_pCutTime), "Cut Time: Always");
    EXPECT_TRUE(f.visible(page.m_pCutLevel12V));
    EXPECT_FALSE(f.visible(page.m_pCutLevel24V));
    EXPECT_EQ(f.caption(page.m_pCutLevel12V), "12 Volt Battery - Cut Level: 12.8V");
    EXPECT_TRUE(page.Radio(211)->m_bChecked);
    // The cut-time button shares the top of radio 219, so it sits on that row.
    EXPECT_EQ(page.m_pCutTime->geometry().top(), page.Radio(219)->geometry().top());

    f.click(212);
    // Switching to the 24 V battery rewrites byte 29 from 128 to 248.
    EXPECT_EQ(f.record[29], 248);
    EXPECT_TRUE(f.visible(page.m_pCutLevel24V));
    EXPECT_FALSE(f.visible(page.m_pCutLevel12V));
    EXPECT_EQ(f.caption(page.m_pCutLevel24V), "24 Volt Battery - Cut Level: 24.8V");
    // On 303 the 24 V list has 6 items, against 8 on 205.
    EXPECT_EQ(page.m_pCutLevel24V->m_pPopup->m_pList->GetCount(), 6);

    f.choose(page.m_pCutLevel24V, 5);
    // The last item, index 5, writes 255 to byte 29.
    EXPECT_EQ(f.record[29], 255);
    EXPECT_EQ(f.caption(page.m_pCutLevel24V), "24 Volt Battery - Cut Level: 27.0V");
    EXPECT_TRUE(page.Radio(212)->m_bChecked);

    f.choose(page.m_pCutTime, 5);
    // Cut-time item 5 writes 48 to byte 30.
    EXPECT_EQ(f.record[30], 48);
    EXPECT_EQ(f.caption(page.m_pCutTime), "Cut Time: 48 hours");

    // Loading again sets the cut-time caption but leaves its list where it is.
    CDropList* times = page.m_pCutTime->m_pPopup->m_pList;
    times->SelectItem(5);
    f.record[30] = 3;
    f.record[29] = 230;
    // The reload takes the cut-time caption from byte 30 (3 hours) but leaves its list on row 5;
    // the 24 V list does move its selection, to row 0 for byte 29 = 230.
    page.LoadFromSetup();
    EXPECT_EQ(f.caption(page.m_pCutTime), "Cut Time: 3 hours");
    EXPECT_EQ(times->currentRow(), 5);
    EXPECT_EQ(f.caption(page.m_pCutLevel24V), "24 Volt Battery - Cut Level: 23.0V");
    EXPECT_EQ(PageFixture::selected(page.m_pCutLevel24V), 0);
}

TEST(DlgTabOption2, PageDeletesItsButtons)
{
    PageFixture f(303);
    const QPointer<CDropButton> buttons[] = {f.page->m_pCutLevel12V, f.page->m_pCutLevel24V,
                                             f.page->m_pCutTime};
    f.page.reset();
    for (const QPointer<CDropButton>& b : buttons)
        EXPECT_TRUE(b.isNull());
}

class DlgTabOption2Dialog : public testing::Test {
protected:
    // Each test in this fixture starts with g_CountryCode at 82.
    void SetUp() override { g_CountryCode = 82; }

    // A card of the model with factory settings, changed as given; returns the file.
    QByteArray makeCard(UINT button, const std::vector<std::pair<int, char>>& bytes)
    {
        // The test reads back the file at g_SetupPath after creating the card, so CreateSetupFile
        // is expected to leave that path pointing at the new file.
        EXPECT_TRUE(CreateSetupFile(card.path(), button).ok);
        QByteArray file = kcvtest::readAll(g_SetupPath);
        // Bytes are patched by (offset, char) pairs and written back before any dialog opens, so
        // the dialog loads the patched file.
        for (auto [offset, value] : bytes)
            file[offset] = value;
        EXPECT_TRUE(kcvtest::writeAll(g_SetupPath, file));
        // The patched copy is returned so a test can change only the bytes it expects the save to
        // repair.
        return file;
    }

    kcvtest::TempDir card;
    kcvtest::FakeMainWindow mainWindow;
};

TEST_F(DlgTabOption2Dialog, OkWithoutVisitingTheTabWritesItsRepairs)
{
    // 205: parking mode 7, LED i32 28 = 9, cut level 20.
    QByteArray file = makeCard(155, {{6, 7}, {28, 9}, {29, 0}, {30, 0}, {31, 0}, {16, 20}});
    CDlgOption dialog;
    // runModal runs each action while the dialog is open; clicking item 170 closes it with IDOK
    // without ever showing the parking tab.
    EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK);
    // Expected repairs on 205: byte 6 from 7 to 2, byte 28 from 9 to 1 and byte 16 from 20 to 2;
    // the zeroed bytes 29 to 31 stay as written.
    file[6] = 2;
    file[28] = 1;
    file[16] = 2;
    EXPECT_EQ(kcvtest::readAll(g_SetupPath), file);
}

TEST_F(DlgTabOption2Dialog, ListChoiceReachesTheFileOnOk)
{
    QByteArray file = makeCard(157, {{29, 120}, {30, 0}});
    CDlgOption dialog;
    // The page is looked up inside the actions, while the dialog is running.
    const auto page = [&] { return dynamic_cast<CDlgTabOption2*>(dialog.Page(OPTION_PAGE_PARKING)); };
    EXPECT_EQ(runModal(dialog, {[&] {
                                    ASSERT_NE(page(), nullptr);
                                    // OnSelect(4) is called directly on the cut-time button; on OK
                                    // the file's byte 30 is expected to hold 24.
                                    page()->m_pCutTime->OnSelect(4);
                                },
                                [&] { clickItem(dialog, 170); }}),
              IDOK);
    file[30] = 24;
    file.replace(40, 4, "Q7PC");  // every save of a 303 record signs it
    EXPECT_EQ(kcvtest::readAll(g_SetupPath), file);
}

}  // namespace
