/*
 * Builds each model's driving-page rows from small builders and answers a radio click on that
 * page. A row is a number, a title string id and groups of radios bound to record offsets.
 * rows201, rows302 and rows304 are shared bases that some models extend or patch.
 * ClickDrivingRadio rebuilds the same model from the same arguments, lets ClickOptionRadio produce
 * the plain effects, then adds warnings that depend on firmware and the impact row's side writes.
 * Nothing is kept between calls; every decision reads the record as passed.
 */
#include "settings/DrivingPage.h"

#include "common/ModelTable.h"
#include "settings/StorageRatio.h"

namespace {

constexpr UINT kImpactTitle = 771;

// Binds the radios to one byte at offset, with repairValue given to the ToValue repair, e.g. 2 for
// the impact rows.
OptionGroup u8(int offset, std::vector<OptionRadio> radios, int repairValue)
{
    return OptionGroup{
        {OptionFieldKind::U8, offset, 0}, std::move(radios), OptionRepair::ToValue, repairValue};
}

// The Off radio stores kVoiceOff and the three level radios store 0, 1 and 2, on ids firstId to
// firstId + 3; firstId 223 gives 223-226.
OptionGroup voicePair(int offByte, int levelByte, UINT firstId)
{
    return OptionGroup{
        {OptionFieldKind::VoicePair, offByte, levelByte},
        {{firstId, 799, kVoiceOff}, {firstId + 1, 789, 0}, {firstId + 2, 788, 1}, {firstId + 3, 787, 2}},
        OptionRepair::ToValue,
        kVoiceOff};
}

// The first flag follows the row number, set on rows 2, 4 and 6 and clear on odd rows; the second
// flag starts false.
OptionRow row(int number, UINT titleId, std::vector<OptionGroup> groups)
{
    return OptionRow{number, titleId, number % 2 == 0, false, std::move(groups)};
}

// Rows 1 to 4 of 201, which 202, 203, 204 and 207 share.
std::vector<OptionRow> rows201(UINT firstCaption)
{
    // firstCaption labels radio 199: 210HD passes 862, the rest pass 857. In row 4 the values run
    // backwards: the first radio (799) stores 1 and the second (800) stores 0.
    return {
        row(1, 856,
            {u8(7, {{199, firstCaption, 0}, {200, 860, 1}, {201, 859, 2}}, 0),
             u8(2, {{203, 742, 0}, {204, 739, 1}}, 0)}),
        row(2, 853, {u8(9, {{207, 796, 0}, {208, 725, 1}}, 0)}),
        row(3, kImpactTitle, {u8(5, {{211, 799, 0}, {212, 778, 1}, {213, 796, 2}, {214, 865, 3}}, 2)}),
        row(4, 801, {u8(17, {{215, 799, 1}, {216, 800, 0}}, 1)}),
    };
}

std::vector<OptionRow> rows302()
{
    return {
        row(1, 856, {u8(7, {{199, 857, 0}, {200, 860, 1}}, 0), u8(2, {{203, 742, 0}, {204, 739, 1}}, 0)}),
        row(2, 854, {u8(9, {{207, 796, 0}, {208, 725, 1}, {209, 872, 2}}, 0)}),
        row(3, kImpactTitle, {u8(5, {{211, 799, 0}, {212, 778, 1}, {213, 796, 2}, {214, 865, 3}}, 2)}),
        row(4, 801, {u8(17, {{215, 799, 1}, {216, 800, 0}}, 1)}),
        row(5, 844, {u8(18, {{219, 807, 0}, {220, 743, 1}, {221, 849, 2}}, 0)}),
        row(6, 886, {voicePair(28, 29, 223)}),
        row(7, 889, {u8(4, {{227, 799, 0}, {228, 789, 1}, {229, 788, 2}, {230, 787, 3}}, 2)}),
        row(8, 703, {u8(31, {{231, 799, 0}, {232, 800, 1}}, 1)}),
    };
}

std::vector<OptionRow> rows304()
{
    // Starts from rows302 and patches by index, so rows[0] is row 1 and rows[7] is row 8;
    // reordering rows302 would move these patches onto other rows. Row 1 loses its byte-2 group,
    // row 6 becomes a single byte at 29, and row 8 is hidden.
    std::vector<OptionRow> rows = rows302();
    rows[0].groups = {u8(7, {{199, 1023, 0}, {200, 1024, 1}, {201, 1025, 2}, {202, 1026, 3}}, 0)};
    rows[1].groups = {u8(9, {{207, 796, 0}, {208, 725, 1}}, 0)};
    rows[5].groups = {OptionGroup{{OptionFieldKind::U8, 29, 0},
                                  {{223, 799, 0}, {224, 789, 1}, {225, 788, 2}, {226, 787, 3}},
                                  OptionRepair::NoColumn,
                                  0}};
    rows[7].hidden = true;
    return rows;
}

std::vector<OptionRow> rowsVga(int code, int countryCode)
{
    // Stored values here do not follow radio order: row 1 maps radios 199, 203 and 204 to 2, 3 and
    // 1.
    std::vector<OptionRow> rows = {
        row(1, 856, {u8(37, {{199, 767, 2}, {203, 797, 3}, {204, 798, 1}}, 2)}),
        row(2, 769, {u8(8, {{207, 796, 2}, {208, 725, 3}}, 2)}),
        row(3, kImpactTitle, {u8(44, {{211, 799, 0}, {212, 778, 3}, {213, 796, 2}, {214, 865, 1}}, 2)}),
        row(4, 889, {u8(40, {{215, 799, 1}, {216, 786, 3}, {217, 763, 2}}, 3)}),
    };
    if (countryCode != 82) {
        // A 101 record has no time-display byte: the row shows, checks nothing and writes nothing.
        OptionGroup time = code == MODEL_18G
                               ? u8(47, {{219, 799, 0}, {220, 800, 1}}, 0)
                               : OptionGroup{{}, {{219, 799, 0}, {220, 800, 1}}, OptionRepair::Unbound, 0};
        rows.push_back(row(5, 875, {time}));
    }
    return rows;
}

// Impact detection switched off while driving: the byte at first cleared and, unless the next byte
// is set already, the storage shares after it set (the parking mode, b 6, decides which).
std::vector<OptionWrite> impactOffWrites(const BYTE* record, int first)
{
    // Offset first is cleared in every case. The share writes below are skipped when byte first +
    // 1 is already nonzero.
    std::vector<OptionWrite> writes = {{first, 0}};
    if (record[first + 1] != 0)
        return writes;
    // Either set of shares adds up to 100. With b6 zero it is 40 + 30 + 30, after first + 1 is set
    // to 1; otherwise it is 50 + 0 + 50, with first + 1 left at 0. For first 12 and b6 0 the
    // writes are {12,0}, {13,1}, {14,40}, {15,30}, {16,30}.
    if (record[6] == 0)
        writes.insert(writes.end(), {{first + 1, 1}, {first + 2, 40}, {first + 3, 30}, {first + 4, 30}});
    else
        writes.insert(writes.end(), {{first + 2, 50}, {first + 3, 0}, {first + 4, 50}});
    return writes;
}

}  // namespace

OptionPageModel DrivingPageModel(int code, int countryCode, const BYTE* record)
{
    OptionPageModel model;
    // An unknown code falls through to default and gets a model with no rows. Only 510HD reads the
    // record here, and only when the record is not null.
    switch (code) {
        case MODEL_VGA:
        case MODEL_18G:
            model.rows = rowsVga(code, countryCode);
            break;
        case MODEL_110HD:
            model.rows = rows201(857);
            break;
        case MODEL_110SP:
            model.rows = rows201(857);
            // 110SP and 110SPW add the same voice row, on different byte pairs: 19/20 and 27/28.
            model.rows.push_back(row(5, 886, {voicePair(19, 20, 219)}));
            break;
        case MODEL_110SPW:
            model.rows = rows201(857);
            model.rows.push_back(row(5, 886, {voicePair(27, 28, 219)}));
            model.rows.push_back(row(6, 887, {u8(29, {{223, 779, 0}, {224, 732, 1}}, 0)}));
            model.rows.push_back(row(7, 871, {u8(31, {{227, 301, 0}, {228, 302, 1}}, 0)}));
            break;
        case MODEL_210HD:
            model.rows = rows201(862);
            model.rows.push_back(row(5, 889, {u8(4, {{219, 799, 0}, {220, 800, 1}}, 1)}));
            break;
        case MODEL_210L:
            model.rows = {
                row(1, 856,
                    {u8(7, {{199, 860, 0}, {200, 859, 1}}, 0), u8(2, {{203, 742, 0}, {204, 739, 1}}, 0)}),
                row(2, kImpactTitle,
                    {u8(5, {{207, 799, 0}, {208, 778, 1}, {209, 796, 2}, {210, 865, 3}}, 2)}),
            };
            break;
        case MODEL_260HD: {
            // Rows 2 and 3 are copied from rows201 with their numbers and flags. Row 1 is 260HD's
            // own and stores 1 and 2 instead of 0 and 1.
            const std::vector<OptionRow> shared = rows201(857);
            model.rows = {
                row(1, 856,
                    {u8(7, {{199, 860, 1}, {200, 859, 2}}, 1), u8(2, {{203, 742, 0}, {204, 739, 1}}, 0)}),
                shared[1],
                shared[2],
            };
            break;
        }
        case MODEL_1300HD:
            model.rows = rows201(857);
            model.rows.push_back(row(5, 889, {u8(29, {{219, 796, 0}, {220, 763, 1}}, 0)}));
            model.rows.push_back(row(6, 886, {voicePair(19, 20, 223)}));
            break;
        case MODEL_510HD: {
            // When b0 is 2 the second line edits byte 2; otherwise it is one always-checked radio
            // bound to no field.
            const OptionGroup secondLine =
                record && record[0] == 2 ? u8(2, {{203, 741, 0}, {204, 739, 1}}, 0)
                                         : OptionGroup{{}, {{203, 739, 0}}, OptionRepair::AlwaysChecked, 0};
            model.rows = {
                row(1, 856, {u8(7, {{199, 860, 0}, {200, 859, 1}}, 0), secondLine}),
                row(2, 854, {u8(9, {{207, 796, 0}, {208, 725, 1}}, 0)}),
                row(3, 855, {u8(27, {{211, 796, 0}, {212, 725, 1}}, 0)}),
                row(4, kImpactTitle,
                    {u8(5, {{215, 799, 0}, {216, 778, 1}, {217, 796, 2}, {218, 865, 3}}, 2)}),
                row(5, 801, {u8(17, {{219, 799, 1}, {220, 800, 0}}, 1)}),
                row(6, 881, {u8(18, {{223, 873, 0}, {224, 743, 1}, {225, 849, 2}}, 0)}),
            };
            break;
        }
        case MODEL_2300HD:
            model.rows = rows302();
            break;
        case MODEL_3300HD:
            // Row 1's first group is a fixed, always-checked radio, and row 4's byte 18 stores 0,
            // 1 or 7.
            model.rows = {
                row(1, 856,
                    {OptionGroup{{}, {{199, 860, 0}}, OptionRepair::AlwaysChecked, 0},
                     u8(2, {{203, 742, 1}, {204, 739, 0}}, 1)}),
                row(2, kImpactTitle, {u8(5, {{207, 778, 0}, {208, 796, 1}, {209, 865, 2}}, 2)}),
                row(3, 801, {u8(17, {{211, 799, 0}, {212, 800, 1}}, 0)}),
                row(4, 844, {u8(18, {{215, 743, 0}, {216, 849, 1}, {217, 807, 7}}, 7)}),
                row(5, 808, {u8(35, {{219, 810, 0}, {220, 812, 1}, {221, 809, 2}, {222, 811, 3}}, 3)}),
                row(6, 851, {u8(34, {{223, 799, 0}, {224, 800, 1}}, 0)}),
                row(7, 889, {u8(27, {{227, 799, 0}, {228, 800, 1}}, 1)}),
            };
            break;
        case MODEL_7100FHD:
            model.rows = rows304();
            break;
        case MODEL_5100FHD:
        case MODEL_6100FHD:
            model.rows = {
                row(1, 854, {u8(9, {{199, 796, 0}, {200, 725, 1}}, 0)}),
                row(2, kImpactTitle,
                    {u8(5, {{207, 799, 0}, {208, 778, 1}, {209, 796, 2}, {210, 865, 3}}, 2)}),
                row(3, 801, {u8(17, {{211, 799, 1}, {212, 800, 0}}, 1)}),
                row(4, 844, {u8(18, {{215, 807, 0}, {216, 743, 1}, {217, 849, 2}}, 0)}),
                row(5, 886, {u8(29, {{219, 799, 0}, {220, 789, 1}, {221, 788, 2}, {222, 787, 3}}, 2)}),
                row(6, 889, {u8(4, {{223, 799, 0}, {224, 789, 1}, {225, 788, 2}, {226, 787, 3}}, 2)}),
            };
            break;
        default:
            break;
    }
    return model;
}

int DrivingFirmwareNumber(const BYTE* record)
{
    // For example b0 2, b1 0 and b30 9 give 209, the threshold the 2300HD warnings use.
    return 100 * record[0] + 10 * record[1] + record[30];
}

OptionEffects ClickDrivingRadio(int code, int countryCode, const BYTE* record, UINT id)
{
    const OptionPageModel model = DrivingPageModel(code, countryCode, record);
    const OptionRow* row = nullptr;
    // FindOptionGroup also sets row, which the impact check below reads. A null group means the id
    // is not on this page, so the click does nothing.
    const OptionGroup* group = FindOptionGroup(model, id, &row);
    if (!group)
        return {};
    OptionEffects effects = ClickOptionRadio(model, id);

    if (code == MODEL_2300HD && DrivingFirmwareNumber(record) >= 209) {
        // A warning appears only when the click changes the stored value. Radio 199 stores 0, so
        // it warns while b7 is 1; radio 200 stores 1, so it warns while b7 is 0. Byte 2 gets the
        // same test with message 103.
        if ((id == 199 && record[7] == 1) || (id == 200 && record[7] == 0))
            effects.messages.push_back(102);
        if ((id == 203 && record[2] == 1) || (id == 204 && record[2] == 0))
            effects.messages.push_back(103);
    } else if (code == MODEL_7100FHD && DrivingFirmwareNumber(record) >= 200 && id >= 199 && id <= 202) {
        // In rows304's row 1, radios 199-202 store 0-3, so id - 199 is the clicked value.
        if (int(id - 199) != record[7])
            effects.messages.push_back(102);
    }

    // The impact row is found by its title, since its row number and offset differ by model.
    if (row->titleId != kImpactTitle)
        return effects;
    // The clicked radio's stored value; 0 counts as off whatever the radio's caption.
    int value = 0;
    for (const OptionRadio& radio : group->radios) {
        if (radio.id == id)
            value = radio.value;
    }
    const bool off = value == 0;
    std::vector<OptionWrite> side;
    // These models keep the side bytes from offset 12. Switching impact on adds no writes.
    if (HasHdRatioFields(code) || code == MODEL_7100FHD) {
        if (off)
            side = impactOffWrites(record, 12);
        effects.writes.insert(effects.writes.end(), side.begin(), side.end());
        return effects;
    }
    switch (code) {
        case MODEL_210L:
            // 210L keeps its side bytes one lower, from offset 11.
            if (off)
                side = impactOffWrites(record, 11);
            effects.writes.insert(effects.writes.end(), side.begin(), side.end());
            break;
        case MODEL_5100FHD:
        case MODEL_6100FHD:
            // Judged on the impact value stored before the click, and written before it.
            if (record[13] == 0) {
                if (off && record[5] != 0)
                    side = {{14, 50}, {15, 0}, {16, 50}};
                else if (!off && record[5] == 0)
                    side = {{14, 40}, {15, 30}, {16, 30}};
            }
            // The side writes are placed before the click's own write, so they are applied first.
            effects.writes.insert(effects.writes.begin(), side.begin(), side.end());
            break;
        default:
            break;
    }
    return effects;
}
