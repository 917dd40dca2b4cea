/*
 * Tests the functions that edit a LedMessageTable: row labels, which rows may be edited, fitting
 * names to 19 device bytes, and moving, opening, discarding, deleting and storing records. tableOf
 * builds a table of count records named m0, m1..., each with one glyph, and names reads the names
 * back, so a move shows as a swap and a deletion as a gap.
 */
#include "content/LedMessageEdits.h"
#include "content/LedGlyphSet.h"
#include "platform/AnsiCodec.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace {

// Messages named "m0", "m1", ... so that moves and deletions can be followed.
LedMessageTable tableOf(int count)
{
    LedMessageTable table{};
    table.Clear();
    table.SetCount(count);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "m" + QByteArray::number(i);
        std::copy(name.begin(), name.end(), table.records[i].name);
        table.records[i].SetGlyphCount(1);
    }
    return table;
}

QStringList names(const LedMessageTable& table)
{
    QStringList out;
    for (int i = 0; i < table.Count(); ++i)
        out << QString::fromLatin1(table.records[i].NameBytes());
    return out;
}

}  // namespace

// For model 304 rows 0 and 1 are defaults, labelled in the chosen UI language, and user rows are
// numbered from 1 at row 2; model 305 has no defaults, so row 0 is "1". Default rows and -1 cannot
// be edited.
TEST(LedMessageEdits, RowTextsAndEditableRows)
{
    setUiLanguage(UiLanguage::English);
    EXPECT_EQ(LedRowIndexText(0, 304), "Default");
    setUiLanguage(UiLanguage::Korean);
    EXPECT_EQ(LedRowIndexText(1, 304), QString::fromUtf8("기본"));
    EXPECT_EQ(LedRowIndexText(2, 304), "1");
    EXPECT_EQ(LedRowIndexText(0, 305), "1");
    EXPECT_EQ(LedRowIndexText(19, 305), "20");
    EXPECT_FALSE(LedRowEditable(-1, 305));
    EXPECT_FALSE(LedRowEditable(1, 304));
    EXPECT_TRUE(LedRowEditable(2, 304));
    EXPECT_TRUE(LedRowEditable(0, 305));
}

TEST(LedMessageEdits, NamesFitNineteenDeviceBytes)
{
    const QString tenSyllables = QString::fromUtf8("가나다라마바사아자차");
    // Each syllable is two bytes in the Korean code page, so ten syllables, 20 bytes, are cut to
    // nine, 18 bytes.
    EXPECT_EQ(LedFitName(tenSyllables, 82), tenSyllables.left(9));
    EXPECT_EQ(toAnsi(LedFitName(tenSyllables, 82), 82).size(), 18);
    // Outside Korea the syllables keep their Korean bytes, two each, rather than becoming '?'.
    EXPECT_EQ(LedFitName(tenSyllables, 1), tenSyllables.left(9));
    // 25 single-byte characters are cut to the 19-byte limit.
    EXPECT_EQ(LedFitName(QString(25, 'x'), 1), QString(19, 'x'));
    EXPECT_EQ(LedFitName("short", 82), "short");
}

// LedMoveRecord returns the row a record moved to, or -1 when the move is refused. With model 304
// the default rows cannot move and row 2 cannot go up past them, and in these cases a table of
// fewer than 4 messages refuses every move.
TEST(LedMessageEdits, MovesAndTheirLimits)
{
    struct Case {
        const char* what;
        int model;
        int count;
        int row;
        bool up;
        int target;
    };
    const Case cases[] = {
        {"up from the first user message", 304, 5, 2, true, -1},
        {"up", 304, 5, 3, true, 2},
        {"down from a default row", 304, 5, 1, false, -1},
        {"down from the last row", 304, 5, 4, false, -1},
        {"down", 304, 5, 2, false, 3},
        {"fewer than 4 messages", 304, 3, 2, false, -1},
        {"up from row 0 without defaults", 305, 4, 0, true, -1},
        {"up to row 0 without defaults", 305, 4, 1, true, 0},
        {"down from row 1 without defaults", 305, 4, 1, false, -1},
        {"down from row 19", 304, 20, 19, false, -1},
        {"no row", 304, 5, -1, false, -1},
    };
    for (const Case& c : cases) {
        LedMessageTable table = tableOf(c.count);
        const QStringList before = names(table);
        EXPECT_EQ(LedMoveRecord(table, c.row, c.up, c.model), c.target) << c.what;
        QStringList expected = before;
        // A refused move must leave the table as it was.
        if (c.target >= 0)
            expected.swapItemsAt(c.row, c.target);
        EXPECT_EQ(names(table), expected) << c.what;
    }
}

TEST(LedMessageEdits, RowsOpenedDiscardedDeletedAndStored)
{
    // header[1] is cleared first so that opening a record can be seen setting it to 65.
    LedMessageTable table = tableOf(19);
    table.header[1] = 0;
    ASSERT_TRUE(LedOpenRecord(table));
    EXPECT_EQ(table.Count(), 20);
    EXPECT_EQ(table.header[1], 65);
    // There is no record 20.
    EXPECT_FALSE(LedOpenRecord(table));
    EXPECT_EQ(table.Count(), 20);

    ASSERT_TRUE(LedDiscardLastRecord(table));
    EXPECT_EQ(table.Count(), 19);

    // Deleting row 3 shifts the later records up and clears the slot left at 18.
    ASSERT_TRUE(LedDeleteRecord(table, 3));
    EXPECT_EQ(names(table).mid(2, 3), QStringList({"m2", "m4", "m5"}));
    EXPECT_EQ(table.Count(), 18);
    EXPECT_EQ(table.records[18].StoredGlyphCount(), 0);

    // No selected row: nothing is stored or deleted, and the count never goes below 0.
    LedGlyphSet glyphs;
    LedMessageTable empty = tableOf(0);
    EXPECT_FALSE(LedStoreRecord(empty, -1, "x", {1}, glyphs, 1));
    EXPECT_FALSE(LedDeleteRecord(empty, -1));
    EXPECT_FALSE(LedDeleteRecord(empty, 0));
    EXPECT_FALSE(LedDiscardLastRecord(empty));
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.header[0], 0);

    LedMessageTable defaults = tableOf(3);
    defaults.records[0].isDefault = 1;
    // Storing into a default row keeps its default mark while replacing name and codes; a user row
    // is stored with the mark 0.
    ASSERT_TRUE(LedStoreRecord(defaults, 0, "renamed", {10, 36}, glyphs, 1));
    EXPECT_EQ(defaults.records[0].isDefault, 1);
    EXPECT_EQ(defaults.records[0].NameBytes(), "renamed");
    EXPECT_EQ(defaults.records[0].GlyphCount(), 2);
    ASSERT_TRUE(LedStoreRecord(defaults, 2, "user", {10}, glyphs, 1));
    EXPECT_EQ(defaults.records[2].isDefault, 0);
}
