/*
 * Builds the general page's rows and records in GeneralPageRows which row numbers hold the time
 * zone, time, save path and firmware rows. It then alternates the row highlight by position.
 * Models from 2300HD up add LCD rows, whose byte offsets and stored codes vary by model.
 * GeneralFirmwareText formats the version line from record bytes. ClickGeneralRadio applies a
 * click unless the standby and screen-saver choices would conflict; in that case it rechecks the
 * stored radio instead.
 */
#include "settings/GeneralPage.h"

#include "common/ModelTable.h"
#include "platform/StringTable.h"
#include "settings/StorageRatio.h"

#include <algorithm>

namespace {

constexpr UINT kOff = 799;
constexpr UINT kOn = 800;
constexpr UINT kLow = 789;
constexpr UINT kMid = 788;
constexpr UINT kHigh = 787;

constexpr UINT kTitleDeleteByDate = 3401;
constexpr UINT kTitleTimeZone = 3402;
constexpr UINT kTitleSavePath = 3403;
constexpr UINT kTitleFirmware = 3404;
constexpr UINT kTitleDeletion = 3405;
constexpr UINT kTitleAlarm = 3406;
constexpr UINT kTitleTime = 3407;
constexpr UINT kTitleStandby = 3408;
constexpr UINT kTitleSaver = 3409;
constexpr UINT kTitleBrightness = 3410;
constexpr UINT kTitleProtected = 3411;

constexpr UINT kTimeOrder = 3412;
constexpr UINT kFileType = 3413;
constexpr UINT kSec10 = 3414;
constexpr UINT kSec30 = 3415;
constexpr UINT kSec60 = 3416;
constexpr UINT kAlways = 3417;
constexpr UINT kSaverA = 3418;
constexpr UINT kSaverB = 3419;
constexpr UINT kSaverC = 3420;
constexpr UINT kAuto = 3421;
// Row 10 has texts of its own, also where they read like the screen saver's.
constexpr UINT kProtOff = 3422;
constexpr UINT kTen = 3423;
constexpr UINT kTwenty = 3424;
constexpr UINT kThirty = 3425;
constexpr UINT kSequential = 3426;
constexpr UINT kRandom = 3427;
constexpr UINT kDefault = 3428;
constexpr UINT kProtA = 3429;
constexpr UINT kProtB = 3430;
constexpr UINT kProtC = 3431;
constexpr UINT kProtD = 3432;
constexpr UINT kProtE = 3433;

OptionGroup u8(int offset, std::vector<OptionRadio> radios, int repairValue)
{
    return OptionGroup{
        {OptionFieldKind::U8, offset, 0}, std::move(radios), OptionRepair::ToValue, repairValue};
}

OptionRow titled(int number, UINT titleId, std::vector<OptionGroup> groups = {})
{
    return OptionRow{number, titleId, false, false, std::move(groups)};
}

// Record offsets of the standby, screen-saver and brightness bytes.
struct LcdFields {
    int standby;
    int saver;
    int brightness;
};

bool hasLcdLock(int code)
{
    // Only these models get the standby and screen-saver refusals in ClickGeneralRadio.
    return code == MODEL_2300HD || IsFullHdModel(code);
}

LcdFields lcdFieldsOf(int code)
{
    // 5100FHD and 6100FHD keep the three bytes at 35-37 in a different order; the other models
    // keep them at 37-39.
    if (code == MODEL_5100FHD || code == MODEL_6100FHD)
        return {35, 37, 36};
    return {37, 39, 38};
}

std::vector<OptionRow> lcdRows(int code, bool qhd)
{
    if (code == MODEL_3300HD) {
        // 3300HD stores standby in seconds (0, 10, 30, 60) and has no row 10.
        return {
            titled(
                7, kTitleStandby,
                {u8(28, {{227, kAlways, 0}, {228, kSec10, 10}, {229, kSec30, 30}, {230, kSec60, 60}}, 10)}),
            titled(8, kTitleSaver, {u8(33, {{231, kOff, 0}, {232, kSaverA, 1}, {233, kSaverB, 2}}, 0)}),
            titled(9, kTitleBrightness, {u8(32, {{235, kLow, 1}, {236, kMid, 2}, {237, kHigh, 3}}, 2)}),
        };
    }
    const LcdFields f = lcdFieldsOf(code);
    // Index 3 is the "Always" code, which the saver refusal compares against.
    const std::array<BYTE, 4> standby = LcdStandbyCodes(code);
    std::vector<OptionRadio> saver = {{231, kOff, 0}, {232, kSaverA, 1}, {233, kSaverB, 2}};
    if (code == MODEL_2300HD)
        saver.push_back({234, kSaverC, 3});
    OptionGroup prot;
    switch (code) {
        case MODEL_2300HD:
        case MODEL_7100FHD:
            // A 32-bit field at 49 storing 0, 10, 20 or 30, repaired to 10.
            prot = OptionGroup{{OptionFieldKind::I32, 49, 0},
                               {{239, kProtOff, 0}, {240, kTen, 10}, {241, kTwenty, 20}, {242, kThirty, 30}},
                               OptionRepair::ToValue,
                               10};
            break;
        case MODEL_5100FHD:
            prot =
                u8(38, {{239, kProtOff, 0}, {240, kSequential, 1}, {241, kRandom, 2}, {242, kDefault, 3}}, 3);
            break;
        default:
            // Rows 10 and 11 are one group; without QHD the last two radios stand in row 11.
            prot = qhd ? u8(38, {{239, kProtC, 0}, {240, kProtD, 1}, {241, kProtE, 2}, {242, kProtOff, 3}}, 0)
                       : u8(38,
                            {{239, kProtC, 0},
                             {240, kProtD, 1},
                             {241, kProtE, 2},
                             {242, kProtA, 3},
                             {243, kProtB, 4},
                             {244, kProtOff, 5}},
                            3);
            break;
    }
    // Standby repairs to the 30-second code, which is 1 for full-HD models and 2 otherwise.
    // Brightness repairs to Mid (1) on 2300HD and 7100FHD, and to Auto (3) elsewhere.
    return {
        titled(7, kTitleStandby,
               {u8(f.standby,
                   {{227, kSec10, standby[0]},
                    {228, kSec30, standby[1]},
                    {229, kSec60, standby[2]},
                    {230, kAlways, standby[3]}},
                   standby[1])}),
        titled(8, kTitleSaver, {u8(f.saver, saver, 0)}),
        titled(9, kTitleBrightness,
               {u8(f.brightness, {{235, kLow, 0}, {236, kMid, 1}, {237, kHigh, 2}, {238, kAuto, 3}},
                   code == MODEL_2300HD || code == MODEL_7100FHD ? 1 : 3)}),
        titled(10, kTitleProtected, {prot}),
    };
}

}  // namespace

std::array<BYTE, 4> LcdStandbyCodes(int code)
{
    // Full-HD models store the four standby choices as 0-3, the other models as 1-4.
    if (IsFullHdModel(code))
        return {0, 1, 2, 3};
    return {1, 2, 3, 4};
}

GeneralPageRows GeneralPageRowsOf(int code, bool qhd)
{
    GeneralPageRows rows;
    std::vector<OptionRow>& r = rows.model.rows;
    if (IsVgaModel(code)) {
        r = {titled(1, kTitleDeleteByDate, {u8(46, {{199, kOff, 0}, {200, kOn, 1}}, 1)}),
             titled(2, kTitleTimeZone), titled(3, kTitleSavePath), titled(4, kTitleFirmware)};
        rows.timeZoneRow = 2;
        rows.pathRow = 3;
        rows.firmwareRow = 4;
        rows.lines = {1, 2, 3, 4};
    } else {
        // A code with no known family returns empty rows, with the row indices left at their
        // defaults.
        if (ModelFamilyOf(code) == ModelFamily::None)
            return rows;
        const OptionGroup deletion{
            {}, {{kTimeOrderRadio, kTimeOrder, 1}, {kFileTypeRadio, kFileType, 0}}, OptionRepair::Unbound, 0};
        // Row 2 is skipped, so numbering goes on at 3 with the alarm row. The alarm is on byte 11
        // for 210L and 12 otherwise.
        r = {titled(1, kTitleDeletion, {deletion}),
             titled(3, kTitleAlarm, {u8(code == MODEL_210L ? 11 : 12, {{211, kOff, 0}, {212, kOn, 1}}, 0)})};
        int next = 4;
        // Numbers from 4 on shift with the optional rows. With both time zone and time, save path
        // is 6 and firmware 7; with neither, they are 4 and 5.
        if (code != MODEL_260HD) {
            rows.timeZoneRow = next;
            r.push_back(titled(next++, kTitleTimeZone));
        }
        if (ModelSetsTimeFromPc(code)) {
            rows.dateRow = next;
            r.push_back(titled(next++, kTitleTime));
        }
        rows.pathRow = next;
        r.push_back(titled(next++, kTitleSavePath));
        rows.firmwareRow = next;
        r.push_back(titled(next++, kTitleFirmware));
        // Codes are compared as numbers: every code from MODEL_2300HD up gets the LCD rows.
        if (code >= MODEL_2300HD) {
            const std::vector<OptionRow> lcd = lcdRows(code, qhd);
            r.insert(r.end(), lcd.begin(), lcd.end());
        }
        rows.lines.push_back(2);
        for (std::size_t i = 1; i + 1 < r.size(); ++i)
            rows.lines.push_back(r[i].number);
    }
    bool highlight = false;
    // Highlighting alternates by position in the list, starting unhighlighted, so skipped numbers
    // do not matter. This replaces the false that titled sets.
    for (OptionRow& row : r) {
        row.highlight = highlight;
        highlight = !highlight;
    }
    if (code == MODEL_6100FHD)
        rows.plainRow = 11;
    return rows;
}

QString GeneralFirmwareText(int code, bool qhd, const BYTE* record)
{
    const auto format = [](UINT id, auto... values) {
        return QString::asprintf(loadString(id).toUtf8().constData(), values...);
    };
    // The one-camera models have a string each, in the order of their codes.
    if (IsOneCameraModel(code))
        return format(3443 + UINT(code - MODEL_110HD), int(record[0]), int(record[1]));
    switch (code) {
        case MODEL_VGA:
        case MODEL_18G:
            // A byte above 9 loses 10 before display: 12 shows as 2, and 7 shows as 7.
            return format(3442, record[10] > 9 ? record[10] - 10 : int(record[10]), int(record[11]));
        case MODEL_510HD:
            return format(3450, int(record[0]), int(record[1]));
        case MODEL_3300HD:
            return format(3451, int(record[0]), int(record[1]), int(record[31]));
        case MODEL_2300HD:
        case MODEL_7100FHD:
        case MODEL_5100FHD:
        case MODEL_6100FHD: {
            // Only 6100FHD's name depends on qhd: 140 with it, 133 without.
            const UINT nameId = code == MODEL_2300HD    ? 225
                                : code == MODEL_7100FHD ? 1016
                                : code == MODEL_5100FHD ? 166
                                : qhd                   ? 140
                                                        : 133;
            const QByteArray name = loadString(nameId).toUtf8();
            return format(3452, name.constData(), int(record[0]), int(record[1]), int(record[30]));
        }
        default:
            return {};
    }
}

OptionEffects ClickGeneralRadio(int code, bool qhd, const BYTE* record, UINT id)
{
    const OptionPageModel model = GeneralPageRowsOf(code, qhd).model;
    const OptionGroup* group = FindOptionGroup(model, id);
    if (!group)
        return {};
    UINT refusal = 0;
    // Two clicks are refused: Always standby (230) while a saver is on, and a saver radio
    // (232-234) while standby is Always. For a full-HD model with standby byte 3, radio 232 is
    // refused.
    if (hasLcdLock(code)) {
        const LcdFields f = lcdFieldsOf(code);
        if (id == 230 && record[f.saver] != 0)
            refusal = kStayWhileSaverMessageId;
        else if (id >= 232 && id <= 234 && record[f.standby] == LcdStandbyCodes(code)[3])
            refusal = kSaverWhileStayMessageId;
    }
    if (refusal == 0)
        return ClickOptionRadio(model, id);

    OptionEffects effects;
    effects.messages.push_back(refusal);
    // A refused click writes nothing. The radio matching the stored byte is checked and all others
    // are unchecked, so the page shows the stored choice again.
    const int stored = ReadOptionValue(record, group->field.offset, 1);
    for (const OptionRadio& radio : group->radios)
        (radio.value == stored ? effects.checked : effects.unchecked).push_back(radio.id);
    return effects;
}
