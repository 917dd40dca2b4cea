// The driving page as a widget: rows shown per model, clicks, warnings, keys and bands.

#include "OptionTestSupport.h"
#include "support/FakeMainWindow.h"
#include "support/TempDir.h"
#include "support/UiScript.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "settings/CreateSetup.h"
#include "settings/StructSetup.h"
#include "settings/ui/DlgOption.h"
#include "settings/ui/DlgTabOption1.h"
#include "settings/ui/OptionLine.h"
#include "settings/ui/OptionString.h"
#include "skin/SkinRadioButton.h"

#include <QtCore/QCoreApplication>

using kcvtest::clickItem;
using kcvtest::runModal;
using kcvtest::WatchingScript;

namespace {

// What a driving page shows: the titles of its visible rows, the visible radio ids, and the
// checked radio ids whether visible or not.
struct Shown {
    QStringList titles;
    QList<int> radios;
    QList<int> checked;
};

Shown shownOf(CDlgTabOption1& page)
{
    Shown shown;
    // isVisibleTo measures against the page, so it works on a page that was never shown; a row's
    // line must show exactly when its title does.
    for (int row = 1; row <= CRowPageBase::kRows; ++row) {
        if (page.Title(row)->isVisibleTo(&page))
            shown.titles << page.Title(row)->m_strText;
        EXPECT_EQ(page.Line(row)->isVisibleTo(&page), page.Title(row)->isVisibleTo(&page)) << row;
    }
    // Radio ids 199 to 242 are scanned in order, so the lists come out sorted.
    for (int id = 199; id <= 242; ++id) {
        CSkinRadioButton* radio = page.Radio(UINT(id));
        if (radio->isVisibleTo(&page))
            shown.radios << id;
        if (radio->m_bChecked)
            shown.checked << id;
    }
    return shown;
}

TEST(DlgTabOption1, RowsRadiosAndChecksPerModel)
{
    struct Case {
        const char* name;
        int code;
        int country;
        std::vector<std::pair<int, BYTE>> bytes;
        QStringList titles;
        QList<int> radios;
        QList<int> checked;
    } const cases[] = {
        {"101 in Korea",
         101,
         82,
         {{37, 3}, {8, 2}, {44, 1}, {40, 2}},
         {"Recording Mode", "Illumination Control", "Impact Sensitivity while Driving", "Recording Volume"},
         {199, 203, 204, 207, 208, 211, 212, 213, 214, 215, 216, 217},
         {203, 207, 214, 217}},
        {"101 elsewhere",
         101,
         1,
         {{37, 2}, {8, 3}, {44, 0}, {40, 1}},
         {"Recording Mode", "Illumination Control", "Impact Sensitivity while Driving", "Recording Volume",
          "Time Display"},
         {199, 203, 204, 207, 208, 211, 212, 213, 214, 215, 216, 217, 219, 220},
         {199, 208, 211, 215}},
        {"301 with b0 2",
         301,
         82,
         {{0, 2}, {2, 1}},
         {"Recording Mode", "Front Camera Brightness", "Rear Camera Brightness",
          "Impact Sensitivity while Driving", "Display Speed on Video", "Video Out Stream"},
         {199, 200, 203, 204, 207, 208, 211, 212, 215, 216, 217, 218, 219, 220, 223, 224, 225},
         {199, 204, 207, 211, 215, 220, 223}},
        {"301 otherwise",
         301,
         82,
         {{0, 1}, {5, 9}},
         {"Recording Mode", "Front Camera Brightness", "Rear Camera Brightness",
          "Impact Sensitivity while Driving", "Display Speed on Video", "Video Out Stream"},
         {199, 200, 203, 207, 208, 211, 212, 215, 216, 217, 218, 219, 220, 223, 224, 225},
         {199, 203, 207, 211, 217, 220, 223}},
        {"304 without row 8",
         304,
         82,
         {{7, 3}, {31, 0}},
         {"Recording Mode", "Front Camera Brightness", "Impact Sensitivity while Driving",
          "Display Speed on Video", "Preview", "Voice Guidance", "Recording Volume"},
         {199, 200, 201, 202, 207, 208, 211, 212, 213, 214, 215, 216,
          219, 220, 221, 223, 224, 225, 226, 227, 228, 229, 230},
         {202, 207, 211, 216, 219, 223, 227}},
    };
    for (const Case& c : cases) {
        g_ModelCode = c.code;
        g_CountryCode = c.country;
        CStructSetup store;
        BYTE* record = CurrentRecordOf(store, c.code);
        // The record is zeroed first, so only the listed bytes decide what is shown and checked.
        std::memset(record, 0, std::size_t(SetupRecordMemorySize(c.code)));
        for (auto [offset, value] : c.bytes)
            record[offset] = value;
        CDlgTabOption1 page(nullptr, &store);
        page.LoadFromSetup();
        const Shown shown = shownOf(page);
        EXPECT_EQ(shown.titles, c.titles) << c.name;
        EXPECT_EQ(shown.radios, c.radios) << c.name;
        EXPECT_EQ(shown.checked, c.checked) << c.name;
    }
    // Captions come from the string table by the model's caption ids.
    g_ModelCode = 304;
    CStructSetup store;
    CDlgTabOption1 page(nullptr, &store);
    // Built without LoadFromSetup: captions and highlights come with the page for the model, not
    // from the record.
    EXPECT_EQ(page.Radio(199)->m_strText, "FHD+FHD 30fps");
    EXPECT_TRUE(page.Title(2)->m_bHighlight);
    EXPECT_FALSE(page.Title(1)->m_bHighlight);
}

TEST(DlgTabOption1, ClickWarnsBeforeItWrites)
{
    g_ModelCode = 302;
    g_CountryCode = 82;
    CStructSetup store;
    BYTE* record = CurrentRecordOf(store, 302);
    record[0] = 2;
    record[1] = 0;
    // Byte 7 starts at 1, so the watcher can tell whether the warning came before or after the
    // click wrote it.
    record[30] = 9;
    record[7] = 1;
    CDlgTabOption1 page(nullptr, &store);
    page.resize(821, 423);
    page.show();
    page.LoadFromSetup();
    ASSERT_TRUE(page.Radio(200)->m_bChecked);
    // The script answers the message box and notes its text together with byte 7 as it was at that
    // moment.
    WatchingScript script(record, 7);
    QTest::mouseClick(page.Radio(199), Qt::LeftButton);
    QCoreApplication::processEvents();
    // "b=1" shows the warning came while byte 7 was still 1; only after it does the click write 0.
    EXPECT_EQ(script.seen, QStringList{QString("%1 b=1").arg(loadString(102).left(20))});
    EXPECT_EQ(record[7], 0);
    EXPECT_TRUE(page.Radio(199)->m_bChecked);
    EXPECT_FALSE(page.Radio(200)->m_bChecked);

    // The impact row with its side writes.
    record[13] = 0;
    // Radio 211 writes byte 13 and byte 14 as well as byte 5, and shows no second warning.
    record[6] = 0;
    QTest::mouseClick(page.Radio(211), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(record[5], 0);
    EXPECT_EQ(record[13], 1);
    EXPECT_EQ(record[14], 40);
    EXPECT_EQ(script.seen.size(), 1);
}

TEST(DlgTabOption1, EnterAndEscNeverReachTheControls)
{
    g_ModelCode = 201;
    CStructSetup store;
    CDlgTabOption1 page(nullptr, &store);
    page.show();
    kcvtest::KeyCounter counter;
    CSkinRadioButton* radio = page.Radio(199);
    radio->installEventFilter(&counter);
    // Return, Enter and Esc sent to a radio leave the counter at 0, while A and Space each count
    // once, so only those three keys are held back.
    QTest::keyClick(radio, Qt::Key_Return);
    QTest::keyClick(radio, Qt::Key_Enter);
    QTest::keyClick(radio, Qt::Key_Escape);
    EXPECT_EQ(counter.keys, 0);
    QTest::keyClick(radio, Qt::Key_A);
    QTest::keyClick(radio, Qt::Key_Space);
    EXPECT_EQ(counter.keys, 2);
}

TEST(DlgTabOption1, BandsBehindEvenRows)
{
    g_ModelCode = 203;
    CStructSetup store;
    CDlgTabOption1 page(nullptr, &store);
    page.resize(821, 423);
    const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto colourAt = [&](int x, int y) { return shot.pixel(x, y); };
    // Line(n) sits above row n + 1, so 8 pixels below Line(1) at x = 2 falls inside row 2's band.
    const int row2 = page.Line(1)->y() + 8;  // inside the band of row 2, left of its title
    const int row3 = page.Line(2)->y() + 8;
    EXPECT_EQ(colourAt(2, row2), toQColor(g_ColorPressed).rgb());
    EXPECT_EQ(colourAt(2, row3), toQColor(g_ColorBack).rgb());
    // Row 8 is not a 203 row: no band there.
    EXPECT_EQ(colourAt(2, page.Line(7)->y() + 8), toQColor(g_ColorBack).rgb());
    // At x = 400 the band begins 3 pixels below the line: one pixel higher is still background.
    EXPECT_EQ(colourAt(400, page.Line(1)->y() + 3), toQColor(g_ColorPressed).rgb());
    EXPECT_EQ(colourAt(400, page.Line(1)->y() + 2), toQColor(g_ColorBack).rgb());
}

TEST(DlgTabOption1, OkWithoutVisitingTheTabWritesItsRepairs)
{
    kcvtest::TempDir card;
    // This test has no fixture, so it makes its own card folder and main window.
    kcvtest::FakeMainWindow mainWindow;
    g_CountryCode = 82;
    // Button 150 writes a 201 card and, as the read below relies on, sets g_SetupPath to the new
    // file.
    ASSERT_TRUE(CreateSetupFile(card.path(), 150).ok);
    QByteArray file = kcvtest::readAll(g_SetupPath);
    file[7] = 5;   // recording mode: repaired to 0
    file[17] = 4;  // speed display: repaired to 1
    ASSERT_TRUE(kcvtest::writeAll(g_SetupPath, file));

    CDlgOption dialog;
    // Out-of-range bytes are repaired when the driving page loads as the dialog opens, and OK
    // writes those repairs even though nothing was clicked on the page.
    EXPECT_EQ(runModal(dialog, {[&] { clickItem(dialog, 170); }}), IDOK);
    QByteArray expected = file;
    expected[7] = 0;
    expected[17] = 1;
    EXPECT_EQ(kcvtest::readAll(g_SetupPath), expected);
}

}  // namespace
