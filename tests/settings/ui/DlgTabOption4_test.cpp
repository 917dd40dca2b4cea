// The advanced page as a widget: rows per layout, the hidden "User image", the note, and warnings
// shown while the record still holds the old value.

#include "OptionTestSupport.h"
#include "support/UiScript.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "settings/StructSetup.h"
#include "settings/ui/DlgTabOption4.h"
#include "settings/ui/OptionString.h"
#include "skin/SkinRadioButton.h"

#include <QtCore/QCoreApplication>

namespace {

// Each case sets the model globals, builds a fresh store and page, loads, and checks how many row
// titles show and whether radio 230 and the note show.
TEST(DlgTabOption4, RowsUserImageAndNote)
{
    // Fields are the model code, QHD flag and firmware number set before loading, then the
    // expected visible title count and whether radio 230 and the note are visible.
    struct Case {
        int code;
        BOOL qhd;
        int firmware;
        int rows;
        bool userImage;
        bool note;
    } const cases[] = {
        {304, FALSE, -1, 9, false, true},
        {304, FALSE, 200, 9, true, true},
        {305, FALSE, 300, 7, false, false},
        {306, TRUE, 300, 8, false, false},
    };
    for (const Case& c : cases) {
        g_ModelCode = c.code;
        g_IsQhdModel = c.qhd;
        g_FirmwareNumber = c.firmware;
        // A new store per case keeps one case's record changes from reaching the next.
        CStructSetup store;
        if (c.code == 304)
            store.m_Current302.lcdParking = 3;
        CDlgTabOption4 page(nullptr, &store);
        page.LoadFromSetup();
        int rows = 0;
        // Titles 1 through kRows inclusive are counted. isVisibleTo is used because the page is
        // never shown, so plain isVisible would be false for every widget.
        for (int r = 1; r <= CRowPageBase::kRows; ++r)
            rows += page.Title(r)->isVisibleTo(&page) ? 1 : 0;
        EXPECT_EQ(rows, c.rows) << c.code;
        EXPECT_EQ(page.Radio(230)->isVisibleTo(&page), c.userImage) << c.code;
        EXPECT_EQ(page.Note()->isVisibleTo(&page), c.note) << c.code;
        // Radio 203 stays hidden in every case.
        EXPECT_FALSE(page.Radio(203)->isVisibleTo(&page));
    }
    // 304 keeps 3 with the radio hidden: no shown radio of row 7 is checked.
    g_ModelCode = 304;
    // With firmware 200 above, radio 230 shows. At 150 it stays hidden, yet the stored 3 must
    // survive the load and none of radios 227 to 229 may be checked.
    g_FirmwareNumber = 150;
    CStructSetup store;
    store.m_Current302.lcdParking = 3;
    CDlgTabOption4 page(nullptr, &store);
    page.LoadFromSetup();
    EXPECT_EQ(store.m_Current302.lcdParking, 3);
    for (UINT id : {227u, 228u, 229u})
        EXPECT_FALSE(page.Radio(id)->m_bChecked) << id;
    EXPECT_EQ(page.Radio(199)->CaptionText(), "1 sec");
    EXPECT_EQ(page.Radio(201)->CaptionText(), "4sec");
    EXPECT_EQ(page.Note()->m_strText, "User settings can change on user editing mode of LCD menu.");
}

TEST(DlgTabOption4, WarningShowsTheRecordBeforeTheWrite)
{
    g_ModelCode = 305;
    g_IsQhdModel = FALSE;
    CStructSetup store;
    SetupRecord305& r = store.m_Current305;
    r.channels = 0;
    r.ldwsSpeed = 9;
    CDlgTabOption4 page(nullptr, &store);
    page.resize(821, 423);
    // Unlike the first test, the page is sized and shown so mouse clicks land on visible radios.
    page.show();
    page.LoadFromSetup();
    // Loading rewrites the out-of-range 9 to 2 before any click happens.
    EXPECT_EQ(r.ldwsSpeed, 2);
    EXPECT_EQ(page.Radio(199)->CaptionText(), "2ch (Front && Rear)");
    // The script is given the record's address and 40 bytes, and its seen list collects what it
    // observes while the warning is up.
    kcvtest::WatchingScript script(reinterpret_cast<const BYTE*>(&r), 40, 30);
    QTest::mouseClick(page.Radio(200), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The single entry ends in b=0, the old channel value, although channels reads 1 once the
    // click is handled.
    EXPECT_EQ(script.seen, QStringList{QString("%1 b=0").arg(loadString(1326).left(30))});
    EXPECT_EQ(r.channels, 1);
    EXPECT_TRUE(page.Radio(200)->m_bChecked);
    EXPECT_FALSE(page.Radio(199)->m_bChecked);
    // The checked radio again: no warning.
    QTest::mouseClick(page.Radio(200), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Clicking the already checked radio adds no second entry.
    EXPECT_EQ(script.seen.size(), 1);
}

}  // namespace
