/*
 * Turns a row page model into what the page shows, what a record loads as and what a click does.
 * LoadOptionPage walks every row, hidden ones too, and repairs unknown stored values in the record
 * at once. ClickOptionRadio only lists its writes, and the caller applies them later with
 * ApplyOptionWrites. Every value goes through ReadOptionValue and WriteOptionValue, as one byte or
 * four little-endian bytes.
 */
#include "settings/OptionRowPage.h"

#include <algorithm>

namespace {

// Returns the first radio with the value, so when two radios share a value only the earlier one is
// ever checked on load.
const OptionRadio* radioOfValue(const OptionGroup& group, int value)
{
    for (const OptionRadio& radio : group.radios) {
        if (radio.value == value)
            return &radio;
    }
    return nullptr;
}

// The write reaches the record before the next group loads, so later groups read the repaired
// bytes.
void write(BYTE* record, std::vector<OptionWrite>& writes, const OptionWrite& w)
{
    WriteOptionValue(record, w);
    writes.push_back(w);
}

int width(const OptionField& field)
{
    return field.kind == OptionFieldKind::I32 ? 4 : 1;
}

// The radio the stored value stands for, repairing the record where the group says so.
const OptionRadio* loadGroup(const OptionGroup& group, BYTE* record, std::vector<OptionWrite>& repairs)
{
    switch (group.field.kind) {
        case OptionFieldKind::None:
            // No field is read here. An AlwaysChecked group shows its first radio, any other
            // repair shows nothing, and the record is never touched.
            return group.repair == OptionRepair::AlwaysChecked && !group.radios.empty()
                       ? &group.radios.front()
                       : nullptr;
        case OptionFieldKind::VoicePair: {
            // Any OFF byte other than 0 or 1, for example 5, is rewritten to 1 and the group shows
            // OFF. A level byte that no radio stands for shows nothing and is not repaired.
            const int off = record[group.field.offset];
            if (off == 1)
                return radioOfValue(group, kVoiceOff);
            if (off == 0)
                return radioOfValue(group, record[group.field.offset2]);
            write(record, repairs, OptionWrite{group.field.offset, 1});
            return radioOfValue(group, kVoiceOff);
        }
        case OptionFieldKind::U8:
        case OptionFieldKind::I32: {
            const int w = width(group.field);
            if (const OptionRadio* radio =
                    radioOfValue(group, ReadOptionValue(record, group.field.offset, w)))
                return radio;
            // Example: a U8 group with values 0 to 2 stores 7 and has repairValue 1. ToValue
            // writes 1 and checks its radio, ShowValue checks that radio and leaves 7, and
            // NoColumn checks nothing.
            if (group.repair == OptionRepair::ShowValue)
                return radioOfValue(group, group.repairValue);
            if (group.repair != OptionRepair::ToValue)
                return nullptr;
            write(record, repairs, OptionWrite{group.field.offset, group.repairValue, w});
            return radioOfValue(group, group.repairValue);
        }
    }
    return nullptr;
}

}  // namespace

int ReadOptionValue(const BYTE* record, int offset, int width)
{
    // Assembled from the low byte up, so the bytes FF FF FF FF come back as -1.
    if (width == 4) {
        return int(DWORD(record[offset]) | DWORD(record[offset + 1]) << 8 | DWORD(record[offset + 2]) << 16 |
                   DWORD(record[offset + 3]) << 24);
    }
    return record[offset];
}

void WriteOptionValue(BYTE* record, const OptionWrite& w)
{
    // Writes the low byte first. Any width other than 4 stores only the low byte, so a value of
    // 300 is stored as 44.
    if (w.width == 4) {
        const DWORD v = DWORD(w.value);
        for (int i = 0; i < 4; ++i)
            record[w.offset + i] = BYTE(v >> (8 * i));
        return;
    }
    record[w.offset] = BYTE(w.value);
}

OptionPageLayout LayoutOptionPage(const OptionPageModel& model)
{
    OptionPageLayout layout;
    for (const OptionRow& row : model.rows) {
        // Hidden rows give no title, separator or radio.
        if (row.hidden)
            continue;
        layout.titles.push_back({row.number, row.titleId, row.highlight});
        layout.lines.push_back(row.number);
        for (const OptionGroup& group : row.groups) {
            for (const OptionRadio& radio : group.radios)
                layout.radios.push_back({radio.id, radio.captionId});
        }
    }
    return layout;
}

OptionLoad LoadOptionPage(const OptionPageModel& model, BYTE* record)
{
    OptionLoad load;
    for (const OptionRow& row : model.rows) {
        for (const OptionGroup& group : row.groups) {
            const OptionRadio* radio = loadGroup(group, record, load.repairs);
            // A hidden row's groups still repair the record, but none of its radios is reported
            // checked.
            if (radio && !row.hidden)
                load.checked.push_back(radio->id);
        }
    }
    return load;
}

const OptionGroup* FindOptionGroup(const OptionPageModel& model, UINT id, const OptionRow** rowOut)
{
    for (const OptionRow& row : model.rows) {
        // Because hidden rows are skipped, a click on one of their radios finds nothing. When
        // several groups hold the id, the first one wins.
        if (row.hidden)
            continue;
        for (const OptionGroup& group : row.groups) {
            if (std::ranges::any_of(group.radios, [id](const OptionRadio& r) { return r.id == id; })) {
                if (rowOut)
                    *rowOut = &row;
                return &group;
            }
        }
    }
    return nullptr;
}

void ApplyOptionWrites(BYTE* record, const std::vector<OptionWrite>& writes)
{
    for (const OptionWrite& w : writes)
        WriteOptionValue(record, w);
}

OptionEffects ClickOptionRadio(const OptionPageModel& model, UINT id)
{
    OptionEffects effects;
    const OptionGroup* group = FindOptionGroup(model, id);
    if (!group)
        return effects;
    // This find cannot miss, because the group was found by one of its radios having this id.
    const OptionRadio& radio =
        *std::ranges::find_if(group->radios, [id](const OptionRadio& r) { return r.id == id; });
    effects.checked.push_back(id);
    for (const OptionRadio& other : group->radios) {
        if (other.id != id)
            effects.unchecked.push_back(other.id);
    }
    switch (group->field.kind) {
        case OptionFieldKind::None:
            break;
        case OptionFieldKind::VoicePair:
            // The OFF radio sets only the OFF byte and keeps the stored level. A level radio
            // clears the OFF byte first and then writes the level.
            if (radio.value == kVoiceOff) {
                effects.writes.push_back({group->field.offset, 1});
            } else {
                effects.writes.push_back({group->field.offset, 0});
                effects.writes.push_back({group->field.offset2, radio.value});
            }
            break;
        case OptionFieldKind::U8:
        case OptionFieldKind::I32:
            effects.writes.push_back({group->field.offset, radio.value, width(group->field)});
            break;
    }
    return effects;
}
