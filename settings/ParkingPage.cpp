/*
 * Builds the parking page's rows for a model code from its model-table entry and adds its own
 * rules for the fields the generic row model leaves unbound. ParkingPageModel gives the shared
 * rows first and then the page's own row. LoadParkingPage and ClickParkingRadio run the generic
 * load or click, then read or write the special fields: the two-field LED, the battery cut-off and
 * the preset bytes a mode click sets. ChooseParkingListItem turns a list choice into a cut-off
 * write. Each function rebuilds the model from the code, so they share no state.
 */
#include "settings/ParkingPage.h"

#include "common/ModelTable.h"

#include <algorithm>
#include <iterator>

// Positions 0 to 7 form the 12 V list and positions 8 to 13 the 24 V list. Byte 29 stores the
// entry itself.
const BYTE g_CutLevels303[14] = {110, 118, 120, 122, 124, 126, 128, 130, 230, 236, 240, 244, 248, 255};
const BYTE g_CutTimeHours303[6] = {0, 3, 6, 12, 24, 48};

namespace {

constexpr UINT kParkingModeTitle = 804;
constexpr UINT kImpactTitle = 772;
constexpr UINT kMotionTitle = 794;
constexpr UINT kEntryTitle = 803;
constexpr UINT kLedTitle = 864;
constexpr UINT kCutVoltsTitle = 813;
constexpr UINT kCutTimeTitle = 826;

struct Column {
    UINT caption;
    int value;
};

// Row 1 takes its ids from 199, and each later row takes four ids from 207 on. For example, row 3,
// column 2 is 207 + 4 + 2 = 213.
UINT radioId(int row, int column)
{
    return row == 1 ? UINT(199 + column) : UINT(207 + 4 * (row - 2) + column);
}

OptionGroup bound(OptionFieldKind kind, int offset, int row, const std::vector<Column>& columns,
                  OptionRepair repair, int repairValue)
{
    OptionGroup group{{kind, offset, 0}, {}, repair, repairValue};
    for (std::size_t n = 0; n < columns.size(); ++n)
        group.radios.push_back({radioId(row, int(n)), columns[n].caption, columns[n].value});
    return group;
}

OptionRow row(int number, UINT titleId, OptionGroup group)
{
    // Even-numbered rows get the highlight band, and rows built here are never hidden.
    return OptionRow{number, titleId, number % 2 == 0, false, {std::move(group)}};
}

// Low, Mid, High and, with four columns, Extreme: the values 0 to 3; other values show Mid.
OptionRow levelRow(int number, UINT titleId, OptionFieldKind kind, int offset, int columns)
{
    static const Column all[] = {{778, 0}, {796, 1}, {865, 2}, {866, 3}};
    // Takes the first `columns` captions. The repair also writes 1 back into the record.
    return row(number, titleId, bound(kind, offset, number, {all, all + columns}, OptionRepair::ToValue, 1));
}

// Off, Motion, Event and, on some models, a fourth mode of their own.
OptionRow parkingModeRow(int code, ParkingModeRow mode)
{
    const bool titleCaseOff = IsFullHdModel(code);
    std::vector<Column> columns = {{titleCaseOff ? 129u : 799u, 0}, {770, 1}, {793, 2}};
    if (mode == PARKING_MODE_ACC)
        columns.push_back({130, 3});
    else if (mode == PARKING_MODE_TIME_LAPSE)
        columns.push_back({139, 3});
    // The mode row is always row 1 on byte 6, and a mode that no column stands for is rewritten to
    // 2.
    return row(1, kParkingModeTitle, bound(OptionFieldKind::U8, 6, 1, columns, OptionRepair::ToValue, 2));
}

OptionRow ledRow(int number, int offset)
{
    return row(number, kLedTitle,
               bound(OptionFieldKind::I32, offset, number, {{799, 0}, {870, 1}, {869, 2}},
                     OptionRepair::ToValue, 1));
}

// Rows whose fields the generic load and click do not cover (203's LED, the battery type): the
// page's own rules read and write them.
OptionRow unboundRow(int number, UINT titleId, const std::vector<Column>& columns)
{
    // The generic load checks none of these radios and the generic click writes nothing, so
    // LoadParkingPage and ClickParkingRadio do both.
    return row(number, titleId, bound(OptionFieldKind::None, 0, number, columns, OptionRepair::Unbound, 0));
}

OptionRow cutVoltsRow(int number)
{
    // Value 1 is the 24 V radio, and ClickParkingRadio passes value == 1 to batteryWrite.
    return unboundRow(number, kCutVoltsTitle, {{707, 0}, {708, 1}});
}

// The battery cut-off of the parking page: the 210L keeps the level's list position in byte 16; the
// 3300HD keeps the level in tenths of a volt in byte 29 and the time in hours in byte 30.
bool cutOffByListPosition(int code)
{
    return ModelParkingPage(code) == PARKING_PAGE_CUT_BY_LIST;
}

bool cutOffInVoltsAndHours(int code)
{
    return ModelParkingPage(code) == PARKING_PAGE_CUT_IN_VOLTS;
}

int findIndex(const BYTE* table, int count, int value)
{
    const BYTE* end = table + count;
    const BYTE* found = std::find(table, end, value);
    // Returns the first matching position, or -1 when the value is absent.
    return found == end ? -1 : int(found - table);
}

// The preset bytes after the flag: set while the flag is clear, the first triple also setting it
// when detection while driving is off.
std::vector<OptionWrite> presets(const BYTE* record, int flag, int mode)
{
    // Example with flag 12 clear: with byte 5 zero, mode 0 writes 12=1, 13=40, 14=30, 15=30 and
    // other modes write nothing. With byte 5 nonzero, mode 0 writes 50, 50, 0 and other modes
    // write 40, 30, 30.
    if (record[flag] != 0)
        return {};
    const bool drivingOff = record[5] == 0;
    if (mode == 0 && drivingOff)
        return {{flag, 1}, {flag + 1, 40}, {flag + 2, 30}, {flag + 3, 30}};
    if (mode == 0)
        return {{flag + 1, 50}, {flag + 2, 50}, {flag + 3, 0}};
    if (!drivingOff)
        return {{flag + 1, 40}, {flag + 2, 30}, {flag + 3, 30}};
    return {};
}

// The flag byte before the preset triple; 0 for the models without one (305 and 306 have their
// own rule).
int presetFlag(int code)
{
    // PRESETS_BY_STORED_MODE gives 0 here as well; ClickParkingRadio tests for it before calling
    // this.
    switch (ModelParkingPresets(code)) {
        case PRESETS_FLAG12:
            return 12;
        case PRESETS_FLAG13:
            return 13;
        default:
            return 0;
    }
}

// 305 and 306 follow the mode stored before the click and never set the flag.
std::vector<OptionWrite> presets305(const BYTE* record, int mode)
{
    // A set byte 13 blocks every write. Leaving a nonzero stored mode for 0 writes 50, 50, 0.
    // Going from a stored 0 to 1 or 2 writes 40, 30, 30, and a click on mode 3 writes nothing.
    if (record[13] != 0)
        return {};
    if (mode == 0 && record[6] != 0)
        return {{14, 50}, {15, 50}, {16, 0}};
    if ((mode == 1 || mode == 2) && record[6] == 0)
        return {{14, 40}, {15, 30}, {16, 30}};
    return {};
}

// The cut level after a battery radio: switching keeps the list position, choosing the type in
// force returns to 12.0 V or 24.0 V.
OptionWrite batteryWrite(int code, const BYTE* record, bool to24V)
{
    // List positions, switching to 24 V: 3 becomes 11, and any position above 7 becomes 10.
    // Switching to 12 V: 11 becomes 3, and anything outside 8 to 15 becomes 2.
    if (cutOffByListPosition(code)) {
        const int level = record[16];
        if (to24V)
            return {16, level <= 7 ? level + 8 : 10};
        return {16, level >= 8 && level <= 15 ? level - 8 : 2};
    }
    // A level without an entry falls back. For example, 236 switched to 12 V gives 118, but 120
    // switched to 24 V is not listed and gives 240. Both 126 and 128 map to 248.
    static const std::pair<int, int> from24To12[] = {
        {230, 110}, {236, 118}, {244, 122}, {248, 124}, {255, 130}};
    static const std::pair<int, int> from12To24[] = {{110, 230}, {118, 236}, {122, 244}, {124, 248},
                                                     {126, 248}, {128, 248}, {130, 255}};
    const int level = record[29];
    using Map = std::span<const std::pair<int, int>>;
    for (const auto& [from, to] : to24V ? Map(from12To24) : Map(from24To12)) {
        if (level == from)
            return {29, to};
    }
    return {29, to24V ? 240 : 120};
}

// The VGA record's rows. An unknown value shows a column and stays: these records are never repaired
// here.
std::vector<OptionRow> vgaRows()
{
    using enum OptionFieldKind;
    // Uses bytes 42, 43 and 45. The impact row's values run opposite to its columns, so its first
    // column stores 3.
    return {
        row(1, kParkingModeTitle,
            bound(U8, 42, 1, {{799, 0}, {770, 2}, {793, 1}}, OptionRepair::ShowValue, 1)),
        row(2, kImpactTitle, bound(U8, 43, 2, {{778, 3}, {796, 2}, {865, 1}}, OptionRepair::ShowValue, 1)),
        row(3, kEntryTitle, bound(U8, 45, 3, {{778, 1}, {796, 2}, {865, 3}}, OptionRepair::ShowValue, 2)),
    };
}

// The rows a page adds by its own rule after the shared ones.
void addOwnRows(int code, ParkingPage page, std::vector<OptionRow>& rows)
{
    using enum OptionFieldKind;
    const int number = int(rows.size()) + 1;
    switch (page) {
        case PARKING_PAGE_LED_TWO_FIELDS:
            rows.push_back(unboundRow(number, kLedTitle, {{799, 0}, {870, 1}, {869, 2}}));
            break;
        case PARKING_PAGE_RELEASE_VOICE:
            rows.push_back(row(
                number, 905,
                bound(I32, 121, number, {{799, 0}, {773, 1}, {906, 2}, {907, 3}}, OptionRepair::ToValue, 1)));
            break;
        case PARKING_PAGE_NIGHT_VISION:
            rows.push_back(
                row(number, 241, bound(U8, 31, number, {{799, 0}, {800, 1}}, OptionRepair::ToValue, 0)));
            break;
        case PARKING_PAGE_CUT_BY_LIST:
            rows.push_back(cutVoltsRow(number));
            break;
        case PARKING_PAGE_CUT_IN_VOLTS:
            // The cut-time row lies below the row of the level buttons.
            rows.push_back(cutVoltsRow(number));
            // A row without groups, so it adds only a highlighted title and a separator at
            // ParkingTimeButtonRow(code), which is 5 on these pages.
            rows.push_back(OptionRow{ParkingTimeButtonRow(code), kCutTimeTitle, true, false, {}});
            break;
        case PARKING_PAGE_NONE:
        case PARKING_PAGE_VGA:
        case PARKING_PAGE_PLAIN:
            break;
    }
}

}  // namespace

OptionPageModel ParkingPageModel(int code, bool qhd)
{
    using enum OptionFieldKind;
    const ModelRow* model = FindModelRow(code, qhd);
    OptionPageModel page;
    // An unknown code or PARKING_PAGE_NONE gives an empty model. VGA pages use their own rows and
    // none of the shared ones.
    if (!model || model->parking.page == PARKING_PAGE_NONE)
        return page;
    if (model->parking.page == PARKING_PAGE_VGA) {
        page.rows = vgaRows();
        return page;
    }
    const ParkingPageRows& shared = model->parking;
    std::vector<OptionRow>& rows = page.rows;
    // Rows are numbered as they are added, so the impact row is 2 after a mode row and 1 without
    // one.
    const auto next = [&] { return int(rows.size()) + 1; };
    if (shared.mode != PARKING_MODE_NONE)
        rows.push_back(parkingModeRow(code, shared.mode));
    rows.push_back(levelRow(next(), kImpactTitle, U8, 8, shared.impactColumns));
    rows.push_back(levelRow(next(), kMotionTitle, U8, shared.motionByte, shared.motionColumns));
    // An offset of zero means the model has no such row.
    if (shared.entryByte)
        rows.push_back(levelRow(next(), kEntryTitle, I32, shared.entryByte, 3));
    if (shared.ledByte)
        rows.push_back(ledRow(next(), shared.ledByte));
    addOwnRows(code, shared.page, rows);
    return page;
}

int ParkingLevelButtonRow(int code)
{
    return cutOffByListPosition(code) ? 6 : cutOffInVoltsAndHours(code) ? 4 : 0;
}

int ParkingTimeButtonRow(int code)
{
    return cutOffInVoltsAndHours(code) ? 5 : 0;
}

OptionPageLayout ParkingPageLayout(int code, bool qhd)
{
    OptionPageLayout layout = LayoutOptionPage(ParkingPageModel(code, qhd));
    if (const int buttons = ParkingLevelButtonRow(code))
        std::ranges::replace(layout.lines, buttons - 1, buttons);
    // The pages whose impact row has Extreme make those radios after the others.
    const ModelRow* model = FindModelRow(code, qhd);
    if (model && model->parking.impactColumns == 4)
        // The iterator form: clang with this standard library cannot build the ranges one.
        std::stable_partition(layout.radios.begin(), layout.radios.end(),
                              [](const OptionRadioView& r) { return r.captionId != 866; });
    return layout;
}

std::vector<int> ParkingBandRows(int code, bool qhd)
{
    // Volts-and-hours pages shade rows 2 and 5, whatever their layout.
    if (cutOffInVoltsAndHours(code))
        return {2, 5};
    std::vector<int> rows;
    for (int line : ParkingPageLayout(code, qhd).lines) {
        // Even separator rows are shaded, except row 6 on list-position pages.
        if (line % 2 == 0 && !(cutOffByListPosition(code) && line == 6))
            rows.push_back(line);
    }
    return rows;
}

std::span<const char* const> ParkingListTexts(int code, UINT buttonId)
{
    // Pages without a cut-off have no lists, whatever the button.
    if (!cutOffByListPosition(code) && !cutOffInVoltsAndHours(code))
        return {};
    switch (buttonId) {
        case kCutLevel12VButton:
            return g_CutLevelTexts12VParking;
        case kCutLevel24VButton:
            return cutOffByListPosition(code) ? std::span<const char* const>(g_CutLevelTexts24V205)
                                              : g_CutLevelTexts24V303;
        case kCutTimeButton:
            return cutOffInVoltsAndHours(code) ? std::span<const char* const>(g_CutTimeTexts)
                                               : std::span<const char* const>();
        default:
            return {};
    }
}

std::optional<ParkingCutView> ParkingCutViewOf(int code, const BYTE* record)
{
    if (cutOffByListPosition(code)) {
        const int level = record[16];
        // Positions 8 to 15 show the 24 V list at position - 8. Positions up to 7 show as the same
        // item on the 12 V list, and anything above 15 shows 12 V item 2.
        if (level >= 8 && level <= 15)
            return ParkingCutView{kCutLevel24VButton, level - 8, -1};
        return ParkingCutView{kCutLevel12VButton, level <= 7 ? level : 2, -1};
    }
    if (cutOffInVoltsAndHours(code)) {
        const int level = findIndex(g_CutLevels303, 14, record[29]);
        const int time = findIndex(g_CutTimeHours303, 6, record[30]);
        // An unknown level shows 12 V item 2, and an unknown time shows item 0. A level at table
        // index 10 (240) shows the 24 V list at item 2.
        ParkingCutView view{kCutLevel12VButton, 2, std::max(time, 0)};
        if (level >= 8)
            view = {kCutLevel24VButton, level - 8, view.timeItem};
        else if (level >= 0)
            view.levelItem = level;
        return view;
    }
    return std::nullopt;
}

OptionLoad LoadParkingPage(int code, bool qhd, BYTE* record)
{
    OptionLoad load = LoadOptionPage(ParkingPageModel(code, qhd), record);
    // Writes at once and records the write, as the generic repairs do.
    const auto repair = [&](OptionWrite w) {
        WriteOptionValue(record, w);
        load.repairs.push_back(w);
    };
    // The special rows are the last rows with radios, so the checked radios stay in row order.
    switch (ModelParkingPage(code)) {
        case PARKING_PAGE_LED_TWO_FIELDS:
            // A byte 30 of 0 checks 219. A byte 30 of 1 checks 219 plus the 32-bit mode at byte 36
            // when that mode is 1 or 2; other modes check nothing and stay as they are. Any other
            // byte 30 is repaired to 1, with mode 1.
            if (record[30] == 0) {
                load.checked.push_back(219);
            } else if (record[30] == 1) {
                const int mode = ReadOptionValue(record, 36, 4);
                if (mode == 1 || mode == 2)
                    load.checked.push_back(UINT(219 + mode));
            } else {
                repair({30, 1});
                repair({36, 1, 4});
                load.checked.push_back(220);
            }
            break;
        case PARKING_PAGE_CUT_BY_LIST:
            // Positions above 15 are repaired to 2. After that, positions 8 to 15 check the 24 V
            // radio.
            if (record[16] > 15)
                repair({16, 2});
            load.checked.push_back(record[16] >= 8 ? 220 : 219);
            break;
        case PARKING_PAGE_CUT_IN_VOLTS: {
            if (findIndex(g_CutLevels303, 14, record[29]) < 0)
                repair({29, 120});
            // The level is looked up again after a possible repair, so a level repaired to 120
            // checks the 12 V radio. The time has no radio and is only repaired.
            load.checked.push_back(findIndex(g_CutLevels303, 14, record[29]) >= 8 ? 212 : 211);
            if (findIndex(g_CutTimeHours303, 6, record[30]) < 0)
                repair({30, 0});
            break;
        }
        default:
            break;
    }
    return load;
}

OptionEffects ClickParkingRadio(int code, bool qhd, const BYTE* record, UINT id)
{
    // The model is rebuilt for each click. An id that no shown row holds gives empty effects.
    const OptionPageModel model = ParkingPageModel(code, qhd);
    const OptionRow* row = nullptr;
    const OptionGroup* group = FindOptionGroup(model, id, &row);
    if (!group)
        return {};
    OptionEffects effects = ClickOptionRadio(model, id);
    const int value =
        std::ranges::find_if(group->radios, [id](const OptionRadio& r) { return r.id == id; })->value;
    std::vector<OptionWrite>& writes = effects.writes;
    // Rows are told apart by title, because their numbers shift from model to model.
    switch (row->titleId) {
        case kParkingModeTitle:
            if (ModelParkingPresets(code) == PRESETS_BY_STORED_MODE) {
                const std::vector<OptionWrite> side = presets305(record, value);
                // The record is still as it was before the click, since the caller applies the
                // writes afterwards.
                writes.insert(writes.begin(), side.begin(), side.end());  // before the mode byte
            } else if (const int flag = presetFlag(code)) {
                const std::vector<OptionWrite> side = presets(record, flag, value);
                writes.insert(writes.end(), side.begin(), side.end());
            }
            break;
        case kLedTitle:
            if (ModelParkingPage(code) == PARKING_PAGE_LED_TWO_FIELDS)
                writes = {{30, value == 0 ? 0 : 1}, {36, value, 4}};
            break;
        case kCutVoltsTitle:
            // The battery radios store no type of their own; only the cut level moves.
            writes = {batteryWrite(code, record, value == 1)};
            break;
        default:
            break;
    }
    return effects;
}

std::vector<OptionWrite> ChooseParkingListItem(int code, UINT buttonId, WPARAM wParam, LPARAM item)
{
    const std::span<const char* const> texts = ParkingListTexts(code, buttonId);
    // Writes only for a notice from the same button with an item inside that button's text list.
    // Negative items are refused as well.
    if (wParam != buttonId || item < 0 || item >= LPARAM(texts.size()))
        return {};
    const int index = int(item);
    switch (buttonId) {
        case kCutLevel12VButton:
            // A 12 V item stores its list position or its table level as given. The 24 V branch
            // offsets both by 8.
            return {cutOffByListPosition(code) ? OptionWrite{16, index}
                                               : OptionWrite{29, g_CutLevels303[index]}};
        case kCutLevel24VButton:
            return {cutOffByListPosition(code) ? OptionWrite{16, 8 + index}
                                               : OptionWrite{29, g_CutLevels303[8 + index]}};
        case kCutTimeButton:
            return {{30, g_CutTimeHours303[index]}};
        default:
            return {};
    }
}
