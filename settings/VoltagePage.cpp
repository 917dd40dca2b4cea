/*
 * Models the voltage page over a record edited in place. The two models VoltUsesCodes names keep a
 * u16 code per month, a common code and a byte mode; the others keep a float per month and an i32
 * mode. LoadFromSetup sends the record to loadCodes or loadFloats, which repair bad bytes and fill
 * m_shown. OnRadioClick and OnListChoice then write each click straight into the record and return
 * what the page must redraw. Every path reads the battery type through typeByte, so a step that
 * rewrites that byte changes how each later month is read.
 */
#include "settings/VoltagePage.h"

#include "common/ModelTable.h"
#include "settings/LittleEndian.h"

namespace {

// Record fields of 302 and 304 (the shared 179-byte record).
constexpr int kFloatCutTime = 34;
constexpr int kFloatType = 35;
constexpr int kFloatLevels = 57;
constexpr int kFloatMode = 125;
// Record fields of 305 and 306.
constexpr int kCodeCommon = 22;
constexpr int kCodeCutTime = 33;
constexpr int kCodeType = 34;
constexpr int kCodeMode = 42;
constexpr int kCodeLevels = 44;

BatteryType other(BatteryType type)
{
    return type == BT_12V ? BT_24V : BT_12V;
}

const float* voltsOf(BatteryType type)
{
    return type == BT_12V ? g_CutVolts12V : g_CutVolts24V;
}

// The month and type of a level list button, or -1.
int monthOfButton(UINT id, BatteryType& type)
{
    if (id < 111 || id > 134)
        return -1;
    // Buttons 111 to 134 come in pairs per month, 12 V first: button 116 is offset 5, which is
    // odd, so it is the 24 V list of month 2.
    type = (id - 111) % 2 == 0 ? BT_12V : BT_24V;
    return int(id - 111) / 2;
}

// The month and type of a battery radio, or -1.
int monthOfRadio(UINT id, BatteryType& type)
{
    // The mode radios from kVoltModeRadio up lie above every month radio, whose highest is 248, so
    // they fall through to -1.
    const std::array<VoltMonthRow, 12>& rows = VoltMonthRows();
    for (int m = 0; m < 12; ++m) {
        if (rows[std::size_t(m)].radio12V == id || rows[std::size_t(m)].radio24V == id) {
            type = rows[std::size_t(m)].radio12V == id ? BT_12V : BT_24V;
            return m;
        }
    }
    return -1;
}

}  // namespace

const std::array<VoltMonthRow, 12>& VoltMonthRows()
{
    static const std::array<VoltMonthRow, 12> rows = [] {
        std::array<VoltMonthRow, 12> built{};
        for (int m = 0; m < 12; ++m) {
            // The rows are built once, on the first call. January's radios are 199 and 200; later
            // months start at 207 and step by 4, so month 1 gets 207 and 208 and month 11 gets 247
            // and 248.
            const UINT first = m == 0 ? 199 : UINT(207 + 4 * (m - 1));
            built[std::size_t(m)] = VoltMonthRow{first,
                                                 first + 1,
                                                 UINT(111 + 2 * m),
                                                 UINT(112 + 2 * m),
                                                 g_MonthlyDefaultRow[m],
                                                 g_MonthlyCutDefaults12V[m],
                                                 g_MonthlyCutDefaults24V[m]};
        }
        return built;
    }();
    return rows;
}

bool VoltUsesCodes(int code)
{
    return code == MODEL_5100FHD || code == MODEL_6100FHD;
}

int VoltLevelRows(int code, BatteryType type)
{
    if (VoltUsesCodes(code))
        return g_CutCodeTables[type].count;
    return type == BT_12V ? 9 : 7;
}

VoltagePageModel::VoltagePageModel(int code, BYTE* record) : m_code(code), m_record(record) {}

BYTE& VoltagePageModel::typeByte() const
{
    return m_record[VoltUsesCodes(m_code) ? kCodeType : kFloatType];
}

int VoltagePageModel::mode() const
{
    return VoltUsesCodes(m_code) ? m_record[kCodeMode] : getLe<std::int32_t>(m_record + kFloatMode);
}

void VoltagePageModel::setMode(int mode)
{
    if (VoltUsesCodes(m_code))
        m_record[kCodeMode] = BYTE(mode);
    else
        setLe<std::int32_t>(m_record + kFloatMode, mode);
}

BYTE* VoltagePageModel::levelField(int month) const
{
    // This reads the byte-mode offset for every model, so it only holds for the code models; in
    // change-all every month gets the one common field.
    return m_record[kCodeMode] == CLM_CHANGE_ALL ? m_record + kCodeCommon
                                                 : m_record + kCodeLevels + 2 * month;
}

void VoltagePageModel::LoadFromSetup()
{
    if (!m_record)
        return;
    if (VoltUsesCodes(m_code))
        loadCodes();
    else
        loadFloats();
}

void VoltagePageModel::loadFloats()
{
    for (int m = 0; m < 12; ++m) {
        BYTE* field = m_record + kFloatLevels + 4 * m;
        const float volts = getLe<float>(field);
        // 0.0 is the "Off" of the type in force; a type byte other than 12 V reads as 24 V here.
        const CutLevelPlace place = FindCutLevelRow(volts, typeByte() == BT_12V ? BT_12V : BT_24V);
        if (place.row >= 0) {
            m_shown.months[std::size_t(m)] = {place.type, place.row};
            continue;
        }
        // An unknown value becomes row 2 of the 12 V list and switches the record's type byte to
        // 12 V, so later months are looked up against 12 V.
        setLe<float>(field, g_CutVolts12V[2]);
        typeByte() = BT_12V;
        m_shown.months[std::size_t(m)] = {BT_12V, 2};
    }
    const int level = mode();
    // On these models only user mode opens the month lists. Any mode other than user and
    // recommended is written back as recommended.
    m_shown.monthLists = level == CLM_USER;
    m_shown.modeRadio = level == CLM_USER ? kVoltModeRadio + CLM_USER : kVoltModeRadio;
    if (level != CLM_USER && level != CLM_RECOMMENDED)
        setMode(CLM_RECOMMENDED);

    BYTE& cutTime = m_record[kFloatCutTime];
    // MODEL_2300HD stores a time code that CutTimeRowOf302 maps to a row; the other float models
    // store the row 0 to 5 itself. An unmapped byte becomes 0 and row 0.
    int row = m_code == MODEL_2300HD ? CutTimeRowOf302(cutTime) : (cutTime <= 5 ? int(cutTime) : -1);
    if (row < 0) {
        cutTime = 0;
        row = 0;
    }
    m_shown.cutTimeRow = row;
}

void VoltagePageModel::loadCodes()
{
    // A month whose code the type has not flips the type byte to 12 V for the whole year; the months
    // read before it would keep codes of the old type under the new byte. A second pass reads them
    // as the next load would, so one load leaves the record consistent.
    for (int pass = 0; pass < 2; ++pass) {
        const BYTE typeBefore = typeByte();
        for (int m = 0; m < 12; ++m)
            ShowMonthCode(levelField(m), m);
        // A second pass starts with the byte at 12 V, and a miss only sets 12 V again, so two
        // passes always suffice.
        if (typeByte() == typeBefore)
            break;
    }
    const int level = m_record[kCodeMode];
    // Modes up to CLM_OFF keep their own radio. A larger byte shows the recommended radio and is
    // written back as recommended. Unlike the float models, a bad cut-off time here is repaired to
    // row 3.
    m_shown.modeRadio = kVoltModeRadio + UINT(level <= CLM_OFF ? level : CLM_RECOMMENDED);
    m_shown.monthLists = level == CLM_USER || level == CLM_CHANGE_ALL;
    if (level > CLM_OFF)
        m_record[kCodeMode] = CLM_RECOMMENDED;

    BYTE& cutTime = m_record[kCodeCutTime];
    if (cutTime > 5)
        cutTime = 3;
    m_shown.cutTimeRow = cutTime;
}

void VoltagePageModel::ShowMonthCode(BYTE* codeField, int month)
{
    // Any byte other than 24 V is stored as 12 V before the lookup.
    if (typeByte() != BT_24V)
        typeByte() = BT_12V;
    const BatteryType type = BatteryType(typeByte());
    const int row = FindCutCodeRow(type, getLe<std::uint16_t>(codeField));
    if (row >= 0) {
        m_shown.months[std::size_t(month)] = {type, row};
        return;
    }
    // A code missing from the type's table is replaced by the month's 12 V default code, and the
    // whole record switches to 12 V.
    const VoltMonthRow& defaults = VoltMonthRows()[std::size_t(month)];
    typeByte() = BT_12V;
    setLe<std::uint16_t>(codeField, defaults.defaultCode12V);
    m_shown.months[std::size_t(month)] = {BT_12V, defaults.defaultRow};
}

void VoltagePageModel::SwitchMonthBattery(BYTE* codeField, int month)
{
    // The caller has already written the new type, so the byte read here is the target and the
    // stored code is looked up in the old table. A match is scaled to the new list; any other code
    // falls back to the month's default row.
    const BatteryType to = BatteryType(typeByte());
    const int row = FindCutCodeRow(other(to), getLe<std::uint16_t>(codeField));
    const int newRow = row >= 0 ? ScaleCutRow(row, to) : VoltMonthRows()[std::size_t(month)].defaultRow;
    setLe<std::uint16_t>(codeField, g_CutCodeTables[to].codes[newRow]);
    m_shown.months[std::size_t(month)] = {to, newRow};
}

VoltPageUpdate VoltagePageModel::switchFloats(BatteryType to)
{
    for (int m = 0; m < 12; ++m) {
        BYTE* field = m_record + kFloatLevels + 4 * m;
        const float volts = getLe<float>(field);
        // A level of the new type already (a record whose months disagree with its type byte) keeps
        // its value; the conversion would map it to the type's "any other value" level.
        const CutLevelPlace place = FindCutLevelRow(volts, to);
        const float converted = place.row >= 0 && place.type == to ? volts : ConvertCutLevel(volts, to);
        setLe<float>(field, converted);
        m_shown.months[std::size_t(m)] = {to, FindCutLevelRow(converted, to).row};
    }
    typeByte() = BYTE(to);
    VoltPageUpdate update;
    update.showMonths = true;
    update.showMonthLists = mode() != CLM_RECOMMENDED;
    return update;
}

VoltPageUpdate VoltagePageModel::switchCodes(BatteryType to)
{
    // The type is written first because SwitchMonthBattery reads its target from the record. In
    // change-all only the common field is converted, as month 0.
    typeByte() = BYTE(to);
    if (m_record[kCodeMode] == CLM_CHANGE_ALL) {
        SwitchMonthBattery(m_record + kCodeCommon, 0);
    } else {
        for (int m = 0; m < 12; ++m)
            SwitchMonthBattery(m_record + kCodeLevels + 2 * m, m);
    }
    VoltPageUpdate update;
    update.showMonths = true;
    const int level = m_record[kCodeMode];
    update.showMonthLists = level == CLM_USER || level == CLM_CHANGE_ALL;
    return update;
}

VoltPageUpdate VoltagePageModel::OnRadioClick(UINT id)
{
    VoltPageUpdate update;
    if (!m_record)
        return update;
    BatteryType type = BT_12V;
    if (monthOfRadio(id, type) >= 0) {
        // A radio of any month switches the type of all twelve months. Clicking the type already
        // in force changes nothing.
        if (typeByte() == type)
            return update;
        return VoltUsesCodes(m_code) ? switchCodes(type) : switchFloats(type);
    }
    const int modeCount = VoltUsesCodes(m_code) ? 4 : 2;
    if (id < kVoltModeRadio || id >= kVoltModeRadio + UINT(modeCount))
        return update;
    // The code models offer four modes and the float models two. The radio's offset from
    // kVoltModeRadio is the mode written.
    const int level = int(id - kVoltModeRadio);
    setMode(level);
    m_shown.modeRadio = id;
    m_shown.monthLists = level == CLM_USER || level == CLM_CHANGE_ALL;
    update.showMonthLists = m_shown.monthLists;
    return update;
}

VoltPageUpdate VoltagePageModel::OnListChoice(UINT buttonId, int row)
{
    VoltPageUpdate update;
    if (!m_record)
        return update;
    if (buttonId == kVoltCutTimeButton) {
        if (m_code == MODEL_2300HD) {
            if (row < 0 || row > 5)
                return update;
            m_record[kFloatCutTime] = g_CutTimeCodes302[row];
        } else {
            m_record[VoltUsesCodes(m_code) ? kCodeCutTime : kFloatCutTime] = BYTE(row);
        }
        m_shown.cutTimeRow = row >= 0 && row <= 5 ? row : m_shown.cutTimeRow;
        return update;
    }
    BatteryType type = BT_12V;
    const int month = monthOfButton(buttonId, type);
    if (month < 0)
        return update;
    update.showMonths = true;
    if (!VoltUsesCodes(m_code)) {
        // Rows beyond the list name no level.
        if (row < 0 || row >= VoltLevelRows(m_code, type))
            return update;
        // The choice also sets the whole record's type to the list's type, while the other months
        // keep their stored values.
        setLe<float>(m_record + kFloatLevels + 4 * month, voltsOf(type)[row]);
        typeByte() = BYTE(type);
        m_shown.months[std::size_t(month)] = {type, row};
        return update;
    }
    const CutCodeTable& table = g_CutCodeTables[type];
    // An out-of-range row falls back to the month's default row. In modes other than user and
    // change-all, no level is written, yet the type byte still follows the list.
    const int chosen = row >= 0 && row < table.count ? row : VoltMonthRows()[std::size_t(month)].defaultRow;
    const int level = m_record[kCodeMode];
    if (level == CLM_USER) {
        setLe<std::uint16_t>(m_record + kCodeLevels + 2 * month, table.codes[chosen]);
        m_shown.months[std::size_t(month)] = {type, chosen};
    } else if (level == CLM_CHANGE_ALL) {
        setLe<std::uint16_t>(m_record + kCodeCommon, table.codes[chosen]);
        m_shown.months.fill({type, chosen});
    }
    typeByte() = BYTE(type);
    return update;
}

VoltRecommended VoltagePageModel::Recommended() const
{
    VoltRecommended recommended;
    if (!m_record)
        return recommended;
    const int level = mode();
    const BYTE type = typeByte();
    // The page paints only for a type byte of exactly 12 V or 24 V, and dims only on the code
    // models in off mode.
    recommended.painted =
        (level == CLM_RECOMMENDED || level == CLM_OFF) && (type == BT_12V || type == BT_24V);
    recommended.type = BatteryType(type == BT_24V ? BT_24V : BT_12V);
    recommended.dim = VoltUsesCodes(m_code) && level == CLM_OFF;
    return recommended;
}
