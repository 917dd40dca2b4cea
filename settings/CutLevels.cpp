/*
 * Holds the battery cut-off tables and the lookups between them. The text and float tables run in
 * parallel, row for row, with "Off" last at 0.0. The tenth-volt code tables have no "Off" row and
 * are reached by BatteryType through g_CutCodeTables. The functions move a level or a row between
 * the two battery types, and find the list row of a stored level or cut-time code.
 */
#include "settings/CutLevels.h"

const char* const g_CutLevelTexts12V[9] = {
    "12 Volt Battery - Cut Level: 11.0V",
    "12 Volt Battery - Cut Level: 11.8V",
    "12 Volt Battery - Cut Level: 12.0V",
    "12 Volt Battery - Cut Level: 12.2V",
    "12 Volt Battery - Cut Level: 12.4V",
    "12 Volt Battery - Cut Level: 12.6V",
    "12 Volt Battery - Cut Level: 12.8V",
    "12 Volt Battery - Cut Level: 13.0V",
    "12 Volt Battery - Off",
};
const char* const g_CutLevelTexts24V[7] = {
    "24 Volt Battery - Cut Level: 23.0V",
    "24 Volt Battery - Cut Level: 23.6V",
    "24 Volt Battery - Cut Level: 24.0V",
    "24 Volt Battery - Cut Level: 24.4V",
    "24 Volt Battery - Cut Level: 24.8V",
    "24 Volt Battery - Cut Level: 27.0V",
    "24 Volt Battery - Off",
};
const float g_CutVolts12V[9] = {11.0f, 11.8f, 12.0f, 12.2f, 12.4f, 12.6f, 12.8f, 13.0f, 0.0f};
const float g_CutVolts24V[7] = {23.0f, 23.6f, 24.0f, 24.4f, 24.8f, 27.0f, 0.0f};

// Each code is its row's level in tenths of a volt, so 11.8 V is 118; no code stands for "Off".
const std::uint16_t g_CutCodes12V[8] = {110, 118, 120, 122, 124, 126, 128, 130};
const std::uint16_t g_CutCodes24V[6] = {230, 236, 240, 244, 248, 270};

// Index 0 is BT_12V and index 1 is BT_24V, matching the enum values.
const CutCodeTable g_CutCodeTables[2] = {{g_CutCodes12V, 8}, {g_CutCodes24V, 6}};

const std::uint16_t g_MonthlyCutDefaults12V[12] = {124, 124, 122, 120, 120, 120,
                                                   120, 120, 120, 120, 120, 122};
const std::uint16_t g_MonthlyCutDefaults24V[12] = {248, 248, 244, 240, 240, 240,
                                                   240, 240, 240, 240, 240, 244};
// The defaults agree with these rows: 124 and 248 sit at row 4 of their code tables, 122 and 244
// at row 3, and 120 and 240 at row 2.
const int g_MonthlyDefaultRow[12] = {4, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 3};

const char* const g_CutTimeTexts[6] = {
    "Cut Time: Always",   "Cut Time: 3 hours",  "Cut Time: 6 hours",
    "Cut Time: 12 hours", "Cut Time: 24 hours", "Cut Time: 48 hours",
};
// Maps a row to its stored code and CutTimeRowOf302 maps back, so code 1 gives row 3 (12 hours)
// and code 4 gives row 1 (3 hours).
const std::uint8_t g_CutTimeCodes302[6] = {0, 4, 5, 1, 2, 3};

int FindCutCodeRow(BatteryType type, int code)
{
    // Any type other than BT_24V searches the 12 V table.
    const CutCodeTable& table = g_CutCodeTables[type == BT_24V ? 1 : 0];
    for (int i = 0; i < table.count; ++i) {
        if (table.codes[i] == code)
            return i;
    }
    return -1;
}

int ScaleCutRow(int row, BatteryType to)
{
    // Three times the double nearest 4/3 rounds to exactly 4, so 24 V row 3 lands on 12 V row 4.
    const double factor = to == BT_12V ? 4.0 / 3.0 : 0.75;
    // The cast truncates: 24 V row 5 (27.0 V) gives 6.67, so 12 V row 6, and 12 V row 7 gives
    // 5.25, so 24 V row 5. In neither direction does a valid row leave the target table.
    return int(row * factor);
}

float ConvertCutLevel(float volts, BatteryType to)
{
    static const float from24[5] = {23.0f, 23.6f, 24.4f, 24.8f, 27.0f};
    static const float to12[5] = {11.0f, 11.8f, 12.2f, 12.4f, 13.0f};
    // Going to 12 V searches the 24 V list and returns the 12 V value at the same index; going to
    // 24 V does the reverse.
    const float* from = to == BT_12V ? from24 : to12;
    const float* target = to == BT_12V ? to12 : from24;
    if (volts == 0.0f)
        return 0.0f;
    for (int i = 0; i < 5; ++i) {
        if (volts == from[i])
            return target[i];
    }
    // Unpaired levels such as 12.6 V or 24.0 V get the target type's default, so 12.6 V converted
    // to 24 V becomes 24.0.
    return to == BT_12V ? 12.0f : 24.0f;
}

CutLevelPlace FindCutLevelRow(float volts, BatteryType recordType)
{
    if (volts == 0.0f)
        return recordType == BT_24V ? CutLevelPlace{BT_24V, 6} : CutLevelPlace{BT_12V, 8};
    // recordType plays no part in this search: the two ranges do not overlap, so the value alone
    // fixes the type. Only the first 8 and 6 entries are searched, which leaves the 0.0 "Off"
    // entries to the check above.
    for (int i = 0; i < 8; ++i) {
        if (volts == g_CutVolts12V[i])
            return {BT_12V, i};
    }
    for (int i = 0; i < 6; ++i) {
        if (volts == g_CutVolts24V[i])
            return {BT_24V, i};
    }
    return {recordType, -1};
}

int CutTimeRowOf302(int code)
{
    for (int row = 0; row < 6; ++row) {
        if (g_CutTimeCodes302[row] == code)
            return row;
    }
    return -1;
}

const char* const g_CutLevelTexts24V205[8] = {
    "24 Volt Battery - Cut Level: 22.0V", "24 Volt Battery - Cut Level: 23.6V",
    "24 Volt Battery - Cut Level: 24.0V", "24 Volt Battery - Cut Level: 24.4V",
    "24 Volt Battery - Cut Level: 24.8V", "24 Volt Battery - Cut Level: 25.2V",
    "24 Volt Battery - Cut Level: 25.6V", "24 Volt Battery - Cut Level: 26.0V",
};
