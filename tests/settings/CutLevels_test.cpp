// The cut-off level vocabulary and its conversions.

#include "settings/CutLevels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// FindCutCodeRow looks only in the given type's table and returns -1 otherwise: 124 is 12V row 4,
// while 230, which is 24V row 0, gives -1 for 12V, and 0 is in neither.
TEST(CutLevels, CodeSearchCoversOnlyTheTypesOwnCodes)
{
    struct Case {
        BatteryType type;
        int code;
        int row;
    } const cases[] = {{BT_12V, 110, 0},  {BT_12V, 124, 4}, {BT_12V, 130, 7}, {BT_12V, 230, -1},
                       {BT_12V, 0, -1},   {BT_24V, 230, 0}, {BT_24V, 248, 4}, {BT_24V, 270, 5},
                       {BT_24V, 124, -1}, {BT_24V, 255, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindCutCodeRow(c.type, c.code), c.row) << c.type << " " << c.code;
}

// ScaleCutRow maps a row of the other type's table onto the target type; taking a 12V row to 24V,
// row 3 becomes 2 and the last row, 7, becomes 5, the last 24V row.
TEST(CutLevels, RowScalingBetweenTypes)
{
    const int to12[6] = {0, 1, 2, 4, 5, 6};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(ScaleCutRow(row, BT_12V), to12[row]) << row;
    const int to24[8] = {0, 0, 1, 2, 3, 3, 4, 5};
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(ScaleCutRow(row, BT_24V), to24[row]) << row;
}

// Listed levels convert to their partner, e.g. 23.6 to 11.8 and back; 0 stays 0, and going to 24V,
// 12.3, 12.6 and 12.8 all give 24.0, while 12.4 converted to 12V gives 12.0.
TEST(CutLevels, LevelConversionValueToValue)
{
    struct Case {
        float from;
        BatteryType to;
        float expected;
    } const cases[] = {{23.0f, BT_12V, 11.0f}, {23.6f, BT_12V, 11.8f}, {24.4f, BT_12V, 12.2f},
                       {24.8f, BT_12V, 12.4f}, {27.0f, BT_12V, 13.0f}, {0.0f, BT_12V, 0.0f},
                       {24.0f, BT_12V, 12.0f}, {12.4f, BT_12V, 12.0f}, {11.0f, BT_24V, 23.0f},
                       {11.8f, BT_24V, 23.6f}, {12.2f, BT_24V, 24.4f}, {12.4f, BT_24V, 24.8f},
                       {13.0f, BT_24V, 27.0f}, {0.0f, BT_24V, 0.0f},   {12.0f, BT_24V, 24.0f},
                       {12.6f, BT_24V, 24.0f}, {12.8f, BT_24V, 24.0f}, {12.3f, BT_24V, 24.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(ConvertCutLevel(c.from, c.to), c.expected) << c.from << " to " << c.to;
}

// The value picks the table, not the record type: 11.8 in a 24V record is found as 12V row 1. Zero
// lands on the Off row, 8 for 12V and 6 for 24V, the same indexes the Off texts have below.
TEST(CutLevels, StoredLevelsFindTheirRow)
{
    struct Case {
        float volts;
        BatteryType recordType;
        BatteryType type;
        int row;
    } const cases[] = {{11.8f, BT_24V, BT_12V, 1}, {12.4f, BT_12V, BT_12V, 4}, {24.8f, BT_12V, BT_24V, 4},
                       {27.0f, BT_12V, BT_24V, 5}, {0.0f, BT_12V, BT_12V, 8},  {0.0f, BT_24V, BT_24V, 6}};
    for (const Case& c : cases) {
        const CutLevelPlace place = FindCutLevelRow(c.volts, c.recordType);
        EXPECT_EQ(place.type, c.type) << c.volts;
        EXPECT_EQ(place.row, c.row) << c.volts;
    }
    // Only exact single-precision values are levels.
    EXPECT_EQ(FindCutLevelRow(12.3f, BT_12V).row, -1);
    // 12.4 plus one millionth rounds to a different single than 12.4f, so it is not found.
    EXPECT_EQ(FindCutLevelRow(float(12.4 + 1e-6), BT_12V).row, -1);
}

TEST(CutLevels, TablesAgreeWithEachOther)
{
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(g_CutCodes12V[g_MonthlyDefaultRow[m]], g_MonthlyCutDefaults12V[m]) << m;
        EXPECT_EQ(g_CutCodes24V[g_MonthlyDefaultRow[m]], g_MonthlyCutDefaults24V[m]) << m;
    }
    EXPECT_STREQ(g_CutLevelTexts12V[4], "12 Volt Battery - Cut Level: 12.4V");
    EXPECT_STREQ(g_CutLevelTexts12V[8], "12 Volt Battery - Off");
    EXPECT_STREQ(g_CutLevelTexts24V[5], "24 Volt Battery - Cut Level: 27.0V");
    EXPECT_STREQ(g_CutLevelTexts24V[6], "24 Volt Battery - Off");
    EXPECT_EQ(g_CutCodeTables[BT_12V].count, 8);
    EXPECT_EQ(g_CutCodeTables[BT_24V].count, 6);
}

// CutTimeRowOf302 reorders 302's codes 0 to 5 into text rows, e.g. code 1 to row 3, and rejects
// code 6 with -1.
TEST(CutLevels, CutTimeCodesDifferBetween302AndLaterModels)
{
    // Code 1 is 12 hours on 302 and 3 hours (row 1) on 304-306.
    EXPECT_STREQ(g_CutTimeTexts[CutTimeRowOf302(1)], "Cut Time: 12 hours");
    EXPECT_STREQ(g_CutTimeTexts[1], "Cut Time: 3 hours");
    const int rows[6] = {0, 3, 4, 5, 1, 2};
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ(CutTimeRowOf302(code), rows[code]) << code;
    EXPECT_EQ(CutTimeRowOf302(6), -1);
}

}  // namespace
