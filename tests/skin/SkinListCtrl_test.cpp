/*
 * Tests the skinned list control in five areas: the mapping from a type code and model to a cell's
 * colour and shown text, the order of the WM_USER notices that clicks post to the parent,
 * selection queries, the header's fixed column widths, and painted pixels, including greying rows
 * whose date appears in the card's list file. ListFixture builds a shown six-row list under a
 * MessageRecorder. Tests send mouse events straight to the viewport and read the posts back with
 * drain(). An NdfListCache is hooked in through SetMarkedRows, which takes a per-row predicate and
 * a callback run when a paint pass starts; the tests expect one file read to serve a whole pass.
 */
#include "skin/SkinListCtrl.h"

#include "common/ModelTable.h"
#include "common/NdfListCache.h"
#include "common/ProgramState.h"
#include "platform/ui/ColorConvert.h"
#include "skin/SkinCodes.h"
#include "skin/SkinPalette.h"
#include "support/MessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using kcvtest::RecordedMessage;

namespace {

// Row height for every fixture list; row r occupies y from r * kRow to r * kRow + kRow - 1.
constexpr int kRow = 20;

// The marks the player's list takes for a model.
ListParkingMarks marksOf(int modelCode)
{
    return {ModelMarksParkingFiles(modelCode), ModelShowsParkingMotionGreen(modelCode)};
}

RecordedMessage note(int code, LPARAM value)
{
    // Expected WM_USER post: wParam carries the notice code, and lParam the row, -1 or the list
    // id.
    return {WM_USER, WPARAM(code), value};
}

// A shown list of six recordings (type, name, size, date) under a recorder.
struct ListFixture {
    // Collects what the list posts; drain() reads the WM_USER posts and empties it.
    kcvtest::MessageRecorder parent;
    CSkinListCtrl* list;

    // The owner's part: the model whose codes the cells show and the rows greyed by the card's list.
    explicit ListFixture(int modelCode = 0, NdfListCache* ndf = nullptr)
    {
        parent.resize(400, 300);
        list = new CSkinListCtrl(&parent, 1021);
        list->m_parkingMarks = marksOf(modelCode);
        if (ndf)
            list->SetMarkedRows(
                [this, ndf, modelCode](int row) {
                    // The predicate keys on column 3, the date text, and looks the row up again on
                    // every call by capturing this. A row is marked when the cache lists that date
                    // for the model.
                    return ndf->isRowListed(modelCode, list->GetItemText(row, 3));
                },
                [ndf] { ndf->newPass(); });
        list->setGeometry(0, 0, 400, 300);
        list->SetRowHeight(kRow);
        list->m_nColumn0Width = 40;
        const char* headings[] = {"Type", "Name", "Size", "Date"};
        for (int c = 0; c < 4; ++c)
            list->InsertColumn(c, headings[c], LVCFMT_LEFT, 80);
        for (int r = 0; r < 6; ++r) {
            // Odd rows get type E and even rows N, so painted codes alternate between the red and
            // blue styles.
            list->InsertItem(r, r % 2 ? "E" : "N");
            list->SetItemText(r, 1, QString("REC_%1.avi").arg(r));
            // Row r gets day r + 1 at the same time of day. This makes row 1 match the stamp the
            // NDF tests write to the card.
            list->SetItemText(r, 3, QString("2024-05-0%1 10:20:30").arg(r + 1));
        }
        parent.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // Drops anything posted while rows were added, so each test starts from an empty record.
        drain();
    }
    // Builds the event in viewport coordinates: a release reports no button held, and every other
    // type reports the left button held. sendEvent delivers it at once, but the list's posts still
    // wait in the queue until drain() processes events.
    void send(QEvent::Type type, QPoint at)
    {
        QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &e);
    }
    void click(QPoint at)
    {
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseButtonRelease, at);
    }
    // Follows the platform order press, release, double-click, release, so the list sees a
    // complete click before the double click.
    void doubleClick(QPoint at)
    {
        click(at);
        send(QEvent::MouseButtonDblClick, at);
        send(QEvent::MouseButtonRelease, at);
    }
    // Vertical middle of row r at x 100, inside column 1, because column 0 spans 0 to 79.
    static QPoint row(int r) { return QPoint(100, r * kRow + kRow / 2); }
    // y 250 lies well below the last row, which ends at y 120.
    static QPoint empty() { return QPoint(100, 250); }
    // Events are processed first so queued posts reach the recorder; only WM_USER posts are
    // returned, and the recorder is cleared.
    QList<RecordedMessage> drain()
    {
        QCoreApplication::processEvents();
        const QList<RecordedMessage> posted = parent.withCode(WM_USER);
        parent.clear();
        return posted;
    }
};

}  // namespace

TEST(SkinListCtrl, TypeCodeStyles)
{
    struct Case {
        const char* text;
        int model;
        bool selected;
        COLORREF color;
        const char* shown;
        bool code;
    };
    // Each case gives the text, model, selected flag, expected colour, shown text, and whether the
    // text counts as a type code. A trailing underscore greys a code and is dropped from the shown
    // text. One code can style differently by model: PM is purple and cut to P for 304, but green
    // and kept whole for 305. Text that is not a code keeps the accent colour, or the accent text
    // colour when selected; this includes lowercase and a trailing space. Codes keep their own
    // colour when selected, as E shows.
    const Case cases[] = {
        {"N", 304, false, g_ColorBlue, "N", true},
        {"N_", 304, false, g_ColorGrey, "N", true},
        {"E", 304, true, g_ColorRed, "E", true},
        {"E_", 304, false, g_ColorGrey, "E", true},
        {"PM", 304, false, g_ColorPurple, "P", true},
        {"PM", 305, false, g_ColorGreen, "PM", true},
        {"PM", 306, false, g_ColorPurple, "PM", true},
        {"PV", 305, false, g_ColorRed, "P", true},
        {"PE", 305, false, g_ColorRed, "PE", true},
        {"PE", 306, false, g_ColorGreen, "PE", true},
        {"PE", 101, false, g_ColorGreen, "P", true},
        {"P", 304, false, g_ColorGreen, "P", true},
        {"P_", 304, false, g_ColorGrey, "P", true},
        {"U", 304, false, g_ColorGraph2, "U", true},
        {"n", 304, false, g_ColorAccent, "n", false},
        {"N ", 304, true, g_ColorAccentText, "N ", false},
        {"REC_1.avi", 305, false, g_ColorAccent, "REC_1.avi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.model));
        const ListCellStyle style = ListCellStyleFor(c.text, marksOf(c.model), c.selected);
        EXPECT_EQ(style.color, c.color);
        EXPECT_EQ(style.text, c.shown);
        EXPECT_EQ(style.typeCode, c.code);
    }
}

TEST(SkinListCtrl, ClicksAndSelectionPostsInOrder)
{
    ListFixture f;
    f.click(f.row(5));
    // Clicking an unselected row posts the selection change for that row first, then the click.
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{note(SN_LIST_ITEM_CHANGED, 5), note(SN_LIST_CLICK, 5)}));
    EXPECT_EQ(f.list->m_nLastItem, 5);

    f.click(f.row(2));
    // Moving the selection posts the change for the row losing it, then for the row gaining it,
    // then the click; m_nLastItem follows the clicked row.
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{note(SN_LIST_ITEM_CHANGED, 5), note(SN_LIST_ITEM_CHANGED, 2),
                                                 note(SN_LIST_CLICK, 2)}));
    EXPECT_EQ(f.list->m_nLastItem, 2);

    // Empty space: the selection is lost and given back to the remembered row.
    f.click(f.empty());
    // Both changes carry row 2, and the empty click that follows carries lParam -1.
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{note(SN_LIST_ITEM_CHANGED, 2), note(SN_LIST_ITEM_CHANGED, 2),
                                                 note(SN_LIST_CLICK_EMPTY, -1)}));
    EXPECT_EQ(f.list->GetFirstSelected(), 2);

    f.doubleClick(f.row(4));
    // The full click's posts come first, then SN_LIST_DBLCLK for the same row.
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{note(SN_LIST_ITEM_CHANGED, 2), note(SN_LIST_ITEM_CHANGED, 4),
                                                 note(SN_LIST_CLICK, 4), note(SN_LIST_DBLCLK, 4)}));

    // A double click into empty space re-selects and posts only the selection changes.
    f.doubleClick(f.empty());
    QList<RecordedMessage> others;
    // Selection changes are filtered out, so this checks that the empty double click gives exactly
    // one SN_LIST_CLICK_EMPTY and no SN_LIST_DBLCLK.
    for (const RecordedMessage& m : f.drain())
        if (m.wParam != WPARAM(SN_LIST_ITEM_CHANGED))
            others << m;
    EXPECT_EQ(others, (QList<RecordedMessage>{note(SN_LIST_CLICK_EMPTY, -1)}));
    EXPECT_EQ(f.list->GetFirstSelected(), 4);

    // After a refill with fewer rows the remembered row is gone: nothing is re-selected.
    f.list->DeleteAllItems();
    f.list->InsertItem(0, "N");
    f.drain();
    // Forces a remembered row beyond the one-row list, to check that an out-of-range row is not
    // selected again.
    f.list->m_nLastItem = 4;
    f.click(f.empty());
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{note(SN_LIST_CLICK_EMPTY, -1)}));
    // -1 means no row is selected.
    EXPECT_EQ(f.list->GetFirstSelected(), -1);
}

TEST(SkinListCtrl, SelectionQueries)
{
    ListFixture f;
    f.list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED);
    f.list->SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    QStringList indexes, texts;
    // Fills the indexes as strings and the texts of the given column (1, the name) in row order,
    // and returns how many rows are selected.
    EXPECT_EQ(f.list->GetSelectedItems(indexes, texts, 1), 2);
    EXPECT_EQ(indexes, (QStringList{"1", "4"}));
    EXPECT_EQ(texts, (QStringList{"REC_1.avi", "REC_4.avi"}));
    EXPECT_EQ(f.list->GetFirstSelected(), 1);
    QString text;
    // Reads column 0 of the first selected row; row 1 is odd, so its type is E.
    f.list->GetSelectedText(text);
    EXPECT_EQ(text, "E");
    EXPECT_EQ(f.list->GetItemState(4, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(f.list->GetItemState(0, LVIS_SELECTED), 0u);

    f.list->DeleteAllItems();
    // Both lists held two entries from the call above, so their coming back empty shows the call
    // clears them before filling.
    EXPECT_EQ(f.list->GetSelectedItems(indexes, texts, 0), 0);
    EXPECT_TRUE(indexes.isEmpty() && texts.isEmpty());
    f.list->GetSelectedText(text);
    EXPECT_TRUE(text.isEmpty());
}

TEST(SkinListCtrl, HeaderKeepsWidthsAndReportsColumnZero)
{
    ListFixture f;
    QWidget* header = f.list->m_header->viewport();
    // The divider between columns 0 and 1 sits at x 80, the width every fixture column gets.
    const QPoint divider(80, f.list->m_header->height() / 2);
    QTest::mouseMove(header, divider);
    // No resize cursor over the divider; the drag and double click below are also expected to
    // leave every width unchanged.
    EXPECT_NE(header->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(header, Qt::LeftButton, {}, divider);
    QTest::mouseMove(header, divider + QPoint(60, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, divider + QPoint(60, 0));
    QTest::mouseDClick(header, Qt::LeftButton, {}, divider);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(f.list->columnWidth(c), 80);
    f.drain();

    // x 20 is in column 0 and x 120 in column 1. Only the column-0 click posts, with the list id
    // 1021 as lParam, and neither click selects a row.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, 5));
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(120, 5));
    EXPECT_EQ(f.drain(), (QList<RecordedMessage>{note(SN_LIST_COLUMN_CLICK, 1021)}));
    EXPECT_EQ(f.list->GetFirstSelected(), -1);

    QFont twelve(g_UiFaceName);
    twelve.setPointSize(12);
    // The header must be at least as tall as one line of the UI face at 12 points.
    EXPECT_GE(f.list->m_header->height(), QFontMetrics(twelve).height());
}

TEST(SkinListCtrl, CellsPaintBackgroundFontAndCodeColours)
{
    ListFixture f(304);
    f.list->SetItemText(1, 2, "1~2");
    f.list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Grabs the viewport only, so y 0 is the top of row 0 with no header offset.
    const QImage img = f.list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts pixels exactly equal to the colour inside the rectangle, edges included.
    const auto count = [&](QRect r, COLORREF c) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == toQColor(c).rgb();
        return n;
    };
    // The first 40 columns are the type column set by m_nColumn0Width. A 40 x 20 cell holds 800
    // pixels, so more than 300 means the background fills most of it.
    EXPECT_GT(count(QRect(0, 0, 40, kRow), g_ColorAccent), 300);       // selected row
    EXPECT_GT(count(QRect(0, kRow, 40, kRow), g_ColorListBack), 300);  // unselected row
    EXPECT_GT(count(QRect(0, kRow, 40, kRow), g_ColorRed), 0);         // "E"
    EXPECT_GT(count(QRect(0, 2 * kRow, 40, kRow), g_ColorBlue), 0);    // "N"
}

TEST(SkinListCtrl, NdfListMarksListedRows)
{
    kcvtest::TempDir card;
    // This root has a trailing slash and the next test's root has none; both are expected to work.
    g_CardRoot = card.path() + "/";
    // Found in any case, CR-terminated lines, the stamp anywhere on the line.
    card.write("SETUP/ndflist.INFO", "x 20240502_102030 y\r\nother\r\n");
    NdfListCache ndf;
    ListFixture f(305, &ndf);
    const QImage img = f.list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Expected fill of a listed, unselected row. x 200 is in column 2, away from the type code's
    // colour.
    const QRgb grey = qRgb(0xC6, 0xC6, 0xC6);
    // Only row 1, whose date matches the stamp, is greyed.
    EXPECT_EQ(img.pixel(200, 1 * kRow + 2), grey);
    EXPECT_NE(img.pixel(200, 0 * kRow + 2), grey);
    EXPECT_NE(img.pixel(200, 2 * kRow + 2), grey);
    // One read for the whole paint pass.
    EXPECT_EQ(ndf.readCount(), 1);

    // Selected, the listed row takes the accent colour.
    f.list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    const QImage selected = f.list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(selected.pixel(200, 1 * kRow + 2), toQColor(g_ColorAccent).rgb());

    // Bold underlined type code only on listed rows.
    QImage listedCell(40, kRow, QImage::Format_RGB32), plainCell(40, kRow, QImage::Format_RGB32);
    {
        QPainter p(&listedCell);
        f.list->paintCell(p, QRect(0, 0, 80, kRow), 1, 0);
    }
    // Deselects row 1 so both cells are compared unselected. Row 3 is also E but is not listed, so
    // any difference in red comes from the listed styling.
    f.list->SetItemState(1, 0, LVIS_SELECTED);
    {
        QPainter p(&listedCell);
        f.list->paintCell(p, QRect(0, 0, 80, kRow), 1, 0);
        QPainter q(&plainCell);
        f.list->paintCell(q, QRect(0, 0, 80, kRow), 3, 0);
    }
    int listedRed = 0, plainRed = 0;
    for (int y = 0; y < kRow; ++y)
        for (int x = 0; x < 40; ++x) {
            listedRed += listedCell.pixel(x, y) == toQColor(g_ColorRed).rgb();
            plainRed += plainCell.pixel(x, y) == toQColor(g_ColorRed).rgb();
        }
    // Bold underlining adds red pixels, so the listed cell must count more.
    EXPECT_GT(listedRed, plainRed);
}

TEST(SkinListCtrl, NdfListAbsentOrHugeOrOtherModel)
{
    kcvtest::TempDir card;
    g_CardRoot = card.path();
    NdfListCache absent;
    // With no file on the card, nothing is listed.
    EXPECT_FALSE(absent.isListed("20240502_102030"));

    // Past the size limit the rest of the file is not read.
    QByteArray big(NdfListCache::kMaxBytes, 'x');
    big += "\n20240502_102030\n";
    card.write("Setup/NDFList.info", "20240501_102030\n" + big);
    NdfListCache cache;
    EXPECT_TRUE(cache.isListed("20240501_102030"));
    EXPECT_FALSE(cache.isListed("20240502_102030"));
    EXPECT_FALSE(cache.isListed(""));
    // All three lookups above are served by one read.
    EXPECT_EQ(cache.readCount(), 1);
    cache.newPass();
    EXPECT_TRUE(cache.isListed("20240501_102030"));
    // After newPass the lookup still counts one read.
    EXPECT_EQ(cache.readCount(), 1);

    card.write("Setup/NDFList.info", "20240502_102030\n");
    NdfListCache ndf;
    ListFixture f(304, &ndf);
    const QImage img = f.list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The same stamp is listed, yet row 1 is not greyed for model 304.
    EXPECT_NE(img.pixel(200, 1 * kRow + 2), qRgb(0xC6, 0xC6, 0xC6));
}
