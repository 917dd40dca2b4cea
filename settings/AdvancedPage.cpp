/*
 * The advanced page is built per model code from small helpers: each row is one U8 record byte
 * with its radios, repaired to a fallback value. assistRows lays out five rows on consecutive
 * bytes and radio ids. ClickAdvancedRadio rebuilds the model, applies the generic click and adds
 * warnings judged on the stored bytes. It then replaces the writes with the repairs of a copy of
 * the record, followed by the click's own writes.
 */
#include "settings/AdvancedPage.h"

#include "common/ModelTable.h"
#include "settings/SetupFile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT kOff = 799, kOn = 800, kLow = 789, kMid = 788, kHigh = 787;
constexpr UINT kKmh40 = 1316, kKmh60 = 1317, kKmh80 = 1318;

OptionGroup u8(int offset, std::vector<OptionRadio> radios, int fallback)
{
    return OptionGroup{{OptionFieldKind::U8, offset, 0}, std::move(radios), OptionRepair::ToValue, fallback};
}

OptionRow row(int number, UINT titleId, OptionGroup group)
{
    // Even row numbers set the third field and odd ones clear it, e.g. row 2 true, row 3 false.
    return OptionRow{number, titleId, number % 2 == 0, false, {std::move(group)}};
}

std::vector<OptionRadio> onOff(UINT first)
{
    // Ids run on from first; off holds 0 and on holds 1.
    return {{first, kOff, 0}, {first + 1, kOn, 1}};
}

std::vector<OptionRadio> lowMidHigh(UINT first)
{
    return {{first, kLow, 0}, {first + 1, kMid, 1}, {first + 2, kHigh, 2}};
}

std::vector<OptionRadio> speeds(UINT first)
{
    return {{first, kKmh40, 0}, {first + 1, kKmh60, 1}, {first + 2, kKmh80, 2}};
}

// LDWS on, its sensitivity and speed, FCWS on and its speed from the row number of LDWS on; the
// fallbacks of 304 differ from those of 305 and 306.
std::vector<OptionRow> assistRows(int firstRow, int firstByte, int middleFallback)
{
    // Each row owns four radio ids from 207 on: row 2 starts at 207, row 3 at 211 and row 6 at
    // 223. So assistRows(2, 171, 1) gives rows 2 to 6 on bytes 171 to 175, and the later rows
    // using 227, 231 or 235 continue the same count.
    const auto firstId = [](int number) { return UINT(207 + 4 * (number - 2)); };
    return {
        row(firstRow, 1302, u8(firstByte, onOff(firstId(firstRow)), 0)),
        row(firstRow + 1, 1303, u8(firstByte + 1, lowMidHigh(firstId(firstRow + 1)), middleFallback)),
        row(firstRow + 2, 1304, u8(firstByte + 2, speeds(firstId(firstRow + 2)), middleFallback)),
        row(firstRow + 3, 1305, u8(firstByte + 3, onOff(firstId(firstRow + 3)), 0)),
        row(firstRow + 4, 1306, u8(firstByte + 4, speeds(firstId(firstRow + 4)), middleFallback)),
    };
}

OptionRow recordingModeRow()
{
    return row(1, 856, u8(40, {{199, 1322, 0}, {200, 1323, 1}}, 0));
}

}  // namespace

OptionPageModel AdvancedPageModel(int code, bool qhd)
{
    OptionPageModel model;
    if (code == MODEL_7100FHD) {
        // Byte 169 with radios 199 to 201 is the row whose change raises the compression warning
        // below.
        model.rows.push_back(row(1, 1301, u8(169, {{199, 1313, 0}, {200, 1314, 1}, {201, 1315, 2}}, 0)));
        for (OptionRow& r : assistRows(2, 171, 1))
            model.rows.push_back(std::move(r));
        model.rows.push_back(
            row(7, 1307,
                u8(176, {{227, kOff, 0}, {228, 1319, 1}, {229, 1320, 2}, {kUserImageRadio, 109, 3}}, 0)));
        model.rows.push_back(row(8, 1308, u8(177, {{231, kOff, 0}, {232, 1321, 1}}, 0)));
        model.rows.push_back(row(9, 1309, u8(178, onOff(235), 0)));
    } else if (code == MODEL_6100FHD && qhd) {
        model.rows.push_back(recordingModeRow());
        model.rows.push_back(row(2, 1310, u8(7, {{207, 725, 0}, {208, 1324, 1}, {209, 778, 2}}, 0)));
        for (OptionRow& r : assistRows(3, 80, 2))
            model.rows.push_back(std::move(r));
        model.rows.push_back(row(8, 1311, u8(85, onOff(231), 0)));
    } else if (code == MODEL_5100FHD || code == MODEL_6100FHD) {
        model.rows.push_back(recordingModeRow());
        for (OptionRow& r : assistRows(2, 80, 2))
            model.rows.push_back(std::move(r));
        model.rows.push_back(row(7, 1311, u8(85, onOff(227), 0)));
    }
    return model;
}

bool AdvancedPageHasNote(int code)
{
    return code == MODEL_7100FHD;
}

bool AdvancedRadioShown(int code, UINT id, int firmwareNumber)
{
    // The user-image radio is hidden only for 7100FHD below firmware 200, -1 included; every other
    // radio always shows.
    return !(code == MODEL_7100FHD && id == kUserImageRadio) || firmwareNumber >= 200;
}

OptionEffects ClickAdvancedRadio(int code, bool qhd, int firmwareNumber, const BYTE* record, UINT id)
{
    const OptionPageModel model = AdvancedPageModel(code, qhd);
    OptionEffects effects = ClickOptionRadio(model, id);
    // Stays -1 when the id is in no group; otherwise the group found holds the id, so find_if
    // finds it.
    int value = -1;
    if (const OptionGroup* group = FindOptionGroup(model, id)) {
        value = std::ranges::find_if(group->radios, [id](const OptionRadio& r) { return r.id == id; })->value;
    }
    // Only when the click changes the stored byte 169 on firmware 200 or later; clicking the radio
    // already stored gives no warning.
    if (code == MODEL_7100FHD && firmwareNumber >= 200 && id >= 199 && id <= 201 && value != record[169])
        effects.messages.push_back(kCompressionWarningId);
    // The 6100FHD without QHD has the same recording-mode row but gets no warning here.
    if ((code == MODEL_5100FHD || (code == MODEL_6100FHD && qhd)) && (id == 199 || id == 200) &&
        value != record[40])
        effects.messages.push_back(kRecordingModeWarningId);

    // Every row's byte repaired, the clicked one then taking its value.
    std::vector<BYTE> copy(record, record + SetupRecordMemorySize(code));
    // The repair runs on a copy sized for the model, so the caller's record stays as stored.
    OptionLoad repaired = LoadOptionPage(model, copy.data());
    // The click's writes follow the repairs, so the clicked byte's last entry is its new value.
    repaired.repairs.insert(repaired.repairs.end(), effects.writes.begin(), effects.writes.end());
    effects.writes = std::move(repaired.repairs);
    return effects;
}
