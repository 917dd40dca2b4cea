#pragma once
// The battery cut-off vocabulary of the voltage settings: level texts, level values and codes of a
// 12 V and a 24 V battery, the monthly defaults, the cut-off times, and the rules between them.
// Codes 302 and 304 store a level as a float in volts, codes 305 and 306 as a u16 in tenths of a volt.

#include <cstdint>

enum BatteryType { BT_12V = 0, BT_24V = 1 };

enum CutLevelMode { CLM_RECOMMENDED = 0, CLM_USER = 1, CLM_CHANGE_ALL = 2, CLM_OFF = 3 };

// List rows of the level lists. The last row of each ("Off") exists only for codes 302 and 304.
extern const char* const g_CutLevelTexts12V[9];
extern const char* const g_CutLevelTexts24V[7];
// The level of each row for codes 302 and 304, exactly these single-precision values; "Off" is 0.0.
extern const float g_CutVolts12V[9];
extern const float g_CutVolts24V[7];

extern const std::uint16_t g_CutCodes12V[8];
extern const std::uint16_t g_CutCodes24V[6];

struct CutCodeTable {
    const std::uint16_t* codes;
    int count;  // entries a search covers
};
extern const CutCodeTable g_CutCodeTables[2];  // by BatteryType

extern const std::uint16_t g_MonthlyCutDefaults12V[12];
extern const std::uint16_t g_MonthlyCutDefaults24V[12];
// The list row of each month's default level; the same row in both tables.
extern const int g_MonthlyDefaultRow[12];

extern const char* const g_CutTimeTexts[6];
// Cut-off time code that model 302 stores for each list row; models 304-306 store the row itself.
extern const std::uint8_t g_CutTimeCodes302[6];

// Row of a 305/306 code in the table of a battery type, or -1 when the code is not in it.
int FindCutCodeRow(BatteryType type, int code);

// Row of a 305/306 level after a battery switch to the other type: 24 V row r gives floor(r * 4/3)
// in the 12 V table, 12 V row r gives floor(r * 0.75) in the 24 V table.
int ScaleCutRow(int row, BatteryType to);

// A 302/304 level after a battery switch, value to value; an unknown value becomes 12.0 or 24.0.
float ConvertCutLevel(float volts, BatteryType to);

// Where a stored 302/304 level is shown: the exact value in the 12 V table, else in the 24 V table;
// 0.0 is the "Off" row of the record's battery type. Any other value has no row (-1).
struct CutLevelPlace {
    BatteryType type;
    int row;
};
CutLevelPlace FindCutLevelRow(float volts, BatteryType recordType);

// List row of a cut-off time code stored by model 302, or -1.
int CutTimeRowOf302(int code);

// The 24 V list of code 205's parking page, whose cut-level byte is an index: its own levels, not
// those of the list above.
extern const char* const g_CutLevelTexts24V205[8];
