#pragma once
// The model of a settings page made of rows, without widgets. A row is a title (with or without
// the band of highlighted rows), one or two lines of radio buttons and the separator under it;
// its radios form check groups, each bound to a field of the open model's record. Loading a
// record says what the page shows and repairs stored values no radio stands for, in the record;
// a click says which messages to show first and which bytes it wrote. The model never calls the
// UI; the page widgets only show what it says.

#include "platform/WinTypes.h"

#include <vector>

enum class OptionFieldKind {
    None,       // no field: see the group's repair (always checked, or nothing at all)
    U8,         // one byte
    I32,        // a little-endian 32-bit value
    VoicePair,  // an OFF byte (1: off) and a level byte read while the OFF byte is 0
};

struct OptionField {
    OptionFieldKind kind = OptionFieldKind::None;
    int offset = 0;   // the field, or the OFF byte of a pair
    int offset2 = 0;  // the level byte of a pair
};

// What loading does with a stored value that no radio of the group stands for.
enum class OptionRepair {
    ToValue,        // check the radio of repairValue and write repairValue
    NoColumn,       // check nothing and write nothing
    AlwaysChecked,  // a group without field: its radio is always checked, clicks write nothing
    Unbound,        // a group without field: nothing checked, clicks write nothing
    ShowValue,      // check the radio of repairValue and leave the stored value as it is
};

// A pair's OFF radio; its other radios carry the level byte's value.
inline constexpr int kVoiceOff = -1;

struct OptionRadio {
    UINT id;
    UINT captionId;
    int value;
};

struct OptionGroup {
    OptionField field;
    std::vector<OptionRadio> radios;
    OptionRepair repair = OptionRepair::ToValue;
    int repairValue = 0;
};

struct OptionRow {
    int number;  // 1-10: the place of its title and line
    UINT titleId;
    bool highlight;
    bool hidden;  // not shown, but loaded (and repaired) like the others
    std::vector<OptionGroup> groups;
};

struct OptionPageModel {
    std::vector<OptionRow> rows;
};

// One write into the record: width 1 (a byte) or 4 (little-endian).
struct OptionWrite {
    int offset;
    int value;
    int width = 1;
    friend bool operator==(const OptionWrite&, const OptionWrite&) = default;
};

struct OptionTitleView {
    int row;
    UINT textId;
    bool highlight;
    friend bool operator==(const OptionTitleView&, const OptionTitleView&) = default;
};

struct OptionRadioView {
    UINT id;
    UINT captionId;
    friend bool operator==(const OptionRadioView&, const OptionRadioView&) = default;
};

// What the page shows of a model: titles and lines by row number, radios with their captions.
struct OptionPageLayout {
    std::vector<OptionTitleView> titles;
    std::vector<int> lines;
    std::vector<OptionRadioView> radios;
};
OptionPageLayout LayoutOptionPage(const OptionPageModel& model);

struct OptionLoad {
    std::vector<UINT> checked;         // in row order
    std::vector<OptionWrite> repairs;  // already made in the record
};
OptionLoad LoadOptionPage(const OptionPageModel& model, BYTE* record);

// A click's effects in order: the messages to show first, then the writes to make. Nothing is
// written until the caller applies them, so a message shows the record as it was.
struct OptionEffects {
    std::vector<UINT> messages;
    std::vector<OptionWrite> writes;
    std::vector<UINT> checked;    // the group's checked radio after the click
    std::vector<UINT> unchecked;  // the other radios of its group
};
// The clicked radio checks alone in its group and writes its value; an id the model does not
// show changes nothing.
OptionEffects ClickOptionRadio(const OptionPageModel& model, UINT id);
void ApplyOptionWrites(BYTE* record, const std::vector<OptionWrite>& writes);

// The group and row of a radio, or null.
const OptionGroup* FindOptionGroup(const OptionPageModel& model, UINT id, const OptionRow** row = nullptr);

// Reads and writes a field value as the model does.
int ReadOptionValue(const BYTE* record, int offset, int width);
void WriteOptionValue(BYTE* record, const OptionWrite& write);
