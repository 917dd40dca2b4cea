#pragma once
// The voltage page's rules without its window: the battery type, the cut-off level of each month,
// the level mode and the cut-off time of codes 302, 304 (a float in volts per month, an i32 mode)
// and 305, 306 (a u16 in tenths of a volt per month, a common level, a byte mode). The model edits
// the record in place and keeps what the page shows; the page widget only shows it. Levels and rows
// go through the tables and rules of CutLevels.h.

#include "platform/WinTypes.h"
#include "settings/CutLevels.h"

#include <array>
#include <cstdint>
#include <optional>

// The controls and defaults of one month.
struct VoltMonthRow {
    UINT radio12V;  // the first radio of the month's row
    UINT radio24V;  // the second
    UINT drop12V;   // its level list buttons
    UINT drop24V;
    int defaultRow;
    std::uint16_t defaultCode12V;
    std::uint16_t defaultCode24V;
};
// January first.
const std::array<VoltMonthRow, 12>& VoltMonthRows();

inline constexpr UINT kVoltCutTimeButton = 110;
// Row 13's radios: the level modes in CutLevelMode order.
inline constexpr UINT kVoltModeRadio = 251;

// Rows of a model's level list: 9 and 7 with "Off" for 302 and 304, 8 and 6 for 305 and 306.
int VoltLevelRows(int code, BatteryType type);
bool VoltUsesCodes(int code);  // 305 and 306

struct VoltMonthShown {
    BatteryType type = BT_12V;
    int row = 0;
    friend bool operator==(const VoltMonthShown&, const VoltMonthShown&) = default;
};

// What the page shows of the record.
struct VoltPageShown {
    std::array<VoltMonthShown, 12> months{};
    UINT modeRadio = kVoltModeRadio;
    bool monthLists = false;  // the month level buttons show (user and change-all modes)
    int cutTimeRow = 0;
};

// What the page does after a click or a list choice changed the record.
struct VoltPageUpdate {
    bool showMonths = false;             // show every month of Shown() again
    std::optional<bool> showMonthLists;  // true: all month buttons, then the record loaded again
};

// The recommended level of each month painted in its list's place, in recommended and off mode.
struct VoltRecommended {
    bool painted = false;
    BatteryType type = BT_12V;
    bool dim = false;  // off mode of 305 and 306: in the background colour
};

class VoltagePageModel {
public:
    // record: the current record of the code (179 bytes for 302 and 304, 88 for 305 and 306).
    VoltagePageModel(int code, BYTE* record);

    // Shows the record and rewrites what is out of range.
    void LoadFromSetup();
    // A radio of a month's row or of the mode row. Ids the model does not show change nothing.
    VoltPageUpdate OnRadioClick(UINT id);
    // A row chosen in the list of button 110 (cut-off time) or 111 + 2m / 112 + 2m (month m).
    VoltPageUpdate OnListChoice(UINT buttonId, int row);

    const VoltPageShown& Shown() const { return m_shown; }
    VoltRecommended Recommended() const;

    int Code() const { return m_code; }

private:
    BYTE& typeByte() const;
    int mode() const;
    void setMode(int mode);
    BYTE* levelField(int month) const;  // a 305/306 month's u16, or the common level in change-all

    void loadFloats();
    void loadCodes();
    void ShowMonthCode(BYTE* codeField, int month);
    void SwitchMonthBattery(BYTE* codeField, int month);
    VoltPageUpdate switchFloats(BatteryType to);
    VoltPageUpdate switchCodes(BatteryType to);

    int m_code;
    BYTE* m_record;
    VoltPageShown m_shown;
};
