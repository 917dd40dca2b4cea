// The driving page's model: rows per model, repairs on load, clicks with side writes and warnings.
// Expectations are written from the page's description, not from the model's tables.

#include "settings/DrivingPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using Record = std::array<BYTE, 179>;

bool contains(const std::vector<UINT>& ids, UINT id)
{
    return std::ranges::find(ids, id) != ids.end();
}

// Rows of the page's titles in layout order, for comparing with a case's expected row list.
std::vector<int> titleRows(const OptionPageLayout& layout)
{
    std::vector<int> rows;
    for (const OptionTitleView& t : layout.titles)
        rows.push_back(t.row);
    return rows;
}

// Caption id of the radio with this id, or 0 when the layout holds no such radio; the tests read 0
// as not shown.
UINT captionOf(const OptionPageLayout& layout, UINT id)
{
    for (const OptionRadioView& r : layout.radios) {
        if (r.id == id)
            return r.captionId;
    }
    return 0;
}

// Each case seeds a few bytes, builds the page model from code, country and record, and loads it;
// the load marks checked radios and rewrites bytes no radio stands for. E.g. 201 with recording
// mode 5 at byte 7 comes back as 0 with 199 checked, while 202 with byte 19 at 0 and 9 at byte 20
// checks no voice radio and keeps both bytes.
TEST(DrivingPage, LoadRepairsValuesNoRadioStandsFor)
{
    struct Case {
        const char* name;
        int code;
        int country;
        std::vector<std::pair<int, BYTE>> bytes;  // set before loading
        // Only ids in watched are tested, so a case names just the radios of the row it is about.
        std::vector<UINT> checkedAmong;           // these ids, and no other of watched, are checked
        std::vector<UINT> watched;
        std::vector<std::pair<int, BYTE>> after;  // bytes after loading
    } const cases[] = {
        {"201 recording mode 5", 201, 82, {{7, 5}}, {199}, {199, 200, 201}, {{7, 0}}},
        {"206 recording mode 0", 206, 82, {{7, 0}}, {199}, {199, 200}, {{7, 1}}},
        {"301 brightness kept, rear repaired",
         301,
         82,
         {{9, 1}, {27, 9}},
         {208, 211},
         {207, 208, 211, 212},
         {{9, 1}, {27, 0}}},
        {"302 speed display 4", 302, 82, {{17, 4}}, {215}, {215, 216}, {{17, 1}}},
        {"202 voice level out of range",
         202,
         82,
         {{19, 0}, {20, 9}},
         {},
         {219, 220, 221, 222},
         {{19, 0}, {20, 9}}},
        {"202 voice off byte 7",
         202,
         82,
         {{19, 7}, {20, 9}},
         {219},
         {219, 220, 221, 222},
         {{19, 1}, {20, 9}}},
        {"203 voice mid", 203, 82, {{27, 0}, {28, 1}}, {221}, {219, 220, 221, 222}, {{27, 0}, {28, 1}}},
        {"207 voice on 223-226",
         207,
         82,
         {{19, 0}, {20, 2}, {29, 4}},
         {226, 219},
         {219, 220, 223, 224, 225, 226},
         {{20, 2}, {29, 0}}},
        {"303 preview 3 becomes PIP", 303, 82, {{18, 3}}, {217}, {215, 216, 217}, {{18, 7}}},
        {"303 row 1 always checked", 303, 82, {{2, 9}}, {199, 203}, {199, 203, 204}, {{2, 1}}},
        {"304 voice 9: no column", 304, 82, {{29, 9}}, {}, {223, 224, 225, 226}, {{29, 9}}},
        {"304 hidden row still repaired", 304, 82, {{31, 5}}, {}, {231, 232}, {{31, 1}}},
        {"304 brightness 2", 304, 82, {{9, 2}}, {207}, {207, 208, 209}, {{9, 0}}},
        {"305 voice 7", 305, 82, {{29, 7}}, {221}, {219, 220, 221, 222}, {{29, 2}}},
        {"101 recording 0", 101, 82, {{37, 0}}, {199}, {199, 203, 204}, {{37, 2}}},
        {"101 volume 0 and time display unbound",
         101,
         1,
         {{40, 0}, {47, 7}},
         {216},
         {215, 216, 217, 219, 220},
         {{40, 3}, {47, 7}}},
        {"102 time display 7", 102, 1, {{47, 7}}, {219}, {219, 220}, {{47, 0}}},
        {"301 single 15fps always checked", 301, 82, {{0, 1}, {2, 5}}, {203}, {203, 204}, {{2, 5}}},
        {"301 24fps line", 301, 82, {{0, 2}, {2, 5}}, {203}, {203, 204}, {{2, 0}}},
    };
    for (const Case& c : cases) {
        Record record{};
        for (auto [offset, value] : c.bytes)
            record[offset] = value;
        // The record goes to the model as well, since some layouts depend on its bytes, and the
        // load writes its repairs into the same array the after checks read.
        const OptionPageModel model = DrivingPageModel(c.code, c.country, record.data());
        const OptionLoad load = LoadOptionPage(model, record.data());
        for (UINT id : c.watched)
            EXPECT_EQ(contains(load.checked, id), contains(c.checkedAmong, id)) << c.name << " radio " << id;
        for (auto [offset, value] : c.after)
            EXPECT_EQ(record[offset], value) << c.name << " b " << offset;
    }
}

// For each model and country the title rows must match the line list, even rows are highlighted,
// and the listed radios are shown or hidden. Country picks 101's layout: in Korea four rows
// without 219 and 220, elsewhere five rows with them; byte 0 picks 301's, showing 204 and 225 only
// when it is 2.
TEST(DrivingPage, RowsAndRadiosPerModel)
{
    struct Case {
        const char* name;
        int code;
        int country;
        BYTE b0;
        std::vector<int> rows;
        std::vector<UINT> shown;   // must be shown
        std::vector<UINT> hidden;  // must not
    } const cases[] = {
        {"101 in Korea",
         101,
         82,
         0,
         {1, 2, 3, 4},
         {199, 203, 204, 207, 208, 211, 214, 215, 217},
         {200, 219, 220}},
        {"101 elsewhere", 101, 1, 0, {1, 2, 3, 4, 5}, {219, 220}, {200, 221}},
        {"201",
         201,
         82,
         0,
         {1, 2, 3, 4},
         {199, 200, 201, 203, 204, 207, 208, 211, 214, 215, 216},
         {202, 209, 219}},
        {"203", 203, 82, 0, {1, 2, 3, 4, 5, 6, 7}, {219, 222, 223, 224, 227, 228}, {225, 229}},
        {"205", 205, 82, 0, {1, 2}, {199, 200, 203, 204, 207, 210}, {201, 211}},
        {"301 with b0 2", 301, 82, 2, {1, 2, 3, 4, 5, 6}, {203, 204, 225}, {201, 226}},
        {"301 otherwise", 301, 82, 1, {1, 2, 3, 4, 5, 6}, {203}, {204}},
        {"302", 302, 82, 0, {1, 2, 3, 4, 5, 6, 7, 8}, {203, 204, 209, 231, 232}, {201, 233}},
        {"303", 303, 82, 0, {1, 2, 3, 4, 5, 6, 7}, {199, 203, 204, 222, 228}, {200, 229}},
        {"304",
         304,
         82,
         0,
         {1, 2, 3, 4, 5, 6, 7},
         {199, 200, 201, 202, 207, 208, 226, 230},
         {203, 204, 209, 231, 232}},
        {"306", 306, 82, 0, {1, 2, 3, 4, 5, 6}, {199, 200, 207, 210, 226}, {201, 203, 227}},
    };
    for (const Case& c : cases) {
        Record record{};
        // Only byte 0 is seeded, the one that changes 301's radios; every other byte is zero.
        record[0] = c.b0;
        const OptionPageLayout layout = LayoutOptionPage(DrivingPageModel(c.code, c.country, record.data()));
        EXPECT_EQ(titleRows(layout), c.rows) << c.name;
        EXPECT_EQ(layout.lines, c.rows) << c.name;
        for (const OptionTitleView& t : layout.titles)
            EXPECT_EQ(t.highlight, t.row % 2 == 0) << c.name;
        for (UINT id : c.shown)
            EXPECT_NE(captionOf(layout, id), 0u) << c.name << " radio " << id;
        for (UINT id : c.hidden)
            EXPECT_EQ(captionOf(layout, id), 0u) << c.name << " radio " << id;
    }

    Record record{};
    const OptionPageLayout l304 = LayoutOptionPage(DrivingPageModel(304, 82, record.data()));
    // One radio id carries different captions per model: 199 is 1023 on 304 and 862 on 204, and
    // 204's first and fifth titles have text ids 856 and 889.
    EXPECT_EQ(captionOf(l304, 199), 1023u);
    EXPECT_EQ(captionOf(l304, 202), 1026u);
    const OptionPageLayout l204 = LayoutOptionPage(DrivingPageModel(204, 82, record.data()));
    EXPECT_EQ(captionOf(l204, 199), 862u);
    EXPECT_EQ(l204.titles[0].textId, 856u);
    EXPECT_EQ(l204.titles[4].textId, 889u);
    record[0] = 2;
    // On 301, radio 203's caption follows byte 0: 741 when it is 2, 739 when it is 0.
    EXPECT_EQ(captionOf(LayoutOptionPage(DrivingPageModel(301, 82, record.data())), 203), 741u);
    record[0] = 0;
    EXPECT_EQ(captionOf(LayoutOptionPage(DrivingPageModel(301, 82, record.data())), 203), 739u);
}

// ClickDrivingRadio only reports effects, the writes, any warnings and the radios to uncheck,
// which the test then applies itself. A write can span two bytes, as 202's voice high stores 0 in
// 19 and 2 in 20, while 304 keeps voice in byte 29 alone; clicks on a hidden radio, such as 211 on
// 205, or on 303's row 1 give nothing.
TEST(DrivingPage, ClicksWriteTheirValue)
{
    struct Case {
        const char* name;
        int code;
        int country;
        UINT id;
        std::vector<OptionWrite> writes;
        std::vector<UINT> unchecked;
    } const cases[] = {
        {"303 lower right", 303, 82, 222, {{35, 3}}, {219, 220, 221}},
        {"303 row 1 writes nothing", 303, 82, 199, {}, {}},
        {"101 unchecks the line above", 101, 82, 203, {{37, 3}}, {199, 204}},
        {"102 time display on", 102, 1, 220, {{47, 1}}, {219}},
        {"102 volume low", 102, 1, 216, {{40, 3}}, {215, 217}},
        {"101 time display writes nothing", 101, 1, 220, {}, {219}},
        {"202 voice off writes the first byte", 202, 82, 219, {{19, 1}}, {220, 221, 222}},
        {"202 voice high writes both", 202, 82, 222, {{19, 0}, {20, 2}}, {219, 220, 221}},
        {"302 voice on 223-226", 302, 82, 224, {{28, 0}, {29, 0}}, {223, 225, 226}},
        {"304 voice single byte", 304, 82, 226, {{29, 3}}, {223, 224, 225}},
        {"201 frame rate", 201, 82, 204, {{2, 1}}, {203}},
        {"impact Mid writes its byte only", 201, 82, 213, {{5, 2}}, {211, 212, 214}},
        {"a radio the model does not show", 205, 82, 211, {}, {}},
    };
    for (const Case& c : cases) {
        Record record{};
        record[13] = 1;  // no side writes of the impact row
        const Record before = record;
        const OptionEffects effects = ClickDrivingRadio(c.code, c.country, record.data(), c.id);
        EXPECT_EQ(record, before) << c.name;  // nothing written before the caller applies it
        ApplyOptionWrites(record.data(), effects.writes);
        EXPECT_EQ(effects.writes, c.writes) << c.name;
        EXPECT_TRUE(effects.messages.empty()) << c.name;
        // Ids to uncheck: on 101 a click on 203 also unchecks 199 from the line above, and 101's
        // time display unchecks 219 though it writes nothing.
        EXPECT_EQ(effects.unchecked, c.unchecked) << c.name;
        for (const OptionWrite& w : c.writes)
            EXPECT_EQ(record[w.offset], w.value) << c.name;
    }
}

// Clicking the impact row writes byte 5 and, per family, more bytes. On 201 OFF also writes 0 to
// byte 12 and then a preset that depends on parking byte 6: 1, 40, 30, 30 to 13-16 when it is 0,
// or 50, 0, 50 to 14-16 when it is nonzero, as 304's 2 shows; a set byte 13 stops the preset. 205
// uses the same scheme one byte lower, 11 to 15.
TEST(DrivingPage, ImpactRowSideWritesPerFamily)
{
    struct Case {
        const char* name;
        int code;
        std::vector<std::pair<int, BYTE>> bytes;
        UINT id;
        std::vector<OptionWrite> writes;
    } const cases[] = {
        {"201 OFF, parking off",
         201,
         {{5, 2}},
         211,
         {{5, 0}, {12, 0}, {13, 1}, {14, 40}, {15, 30}, {16, 30}}},
        {"201 OFF, parking on", 201, {{5, 2}, {6, 1}}, 211, {{5, 0}, {12, 0}, {14, 50}, {15, 0}, {16, 50}}},
        {"201 OFF, b13 set", 201, {{5, 2}, {13, 1}}, 211, {{5, 0}, {12, 0}}},
        {"301 OFF on 215", 301, {{5, 1}}, 215, {{5, 0}, {12, 0}, {13, 1}, {14, 40}, {15, 30}, {16, 30}}},
        {"304 OFF", 304, {{6, 2}}, 211, {{5, 0}, {12, 0}, {14, 50}, {15, 0}, {16, 50}}},
        {"205 OFF, parking off",
         205,
         {{5, 3}},
         207,
         {{5, 0}, {11, 0}, {12, 1}, {13, 40}, {14, 30}, {15, 30}}},
        {"205 OFF, parking on", 205, {{6, 1}}, 207, {{5, 0}, {11, 0}, {13, 50}, {14, 0}, {15, 50}}},
        {"205 OFF, b12 set", 205, {{12, 1}}, 207, {{5, 0}, {11, 0}}},
        {"205 High", 205, {}, 210, {{5, 3}}},
        {"305 OFF from Mid", 305, {{5, 2}}, 207, {{14, 50}, {15, 0}, {16, 50}, {5, 0}}},
        {"305 OFF from OFF", 305, {{5, 0}}, 207, {{5, 0}}},
        {"306 Low from OFF", 306, {{5, 0}}, 208, {{14, 40}, {15, 30}, {16, 30}, {5, 1}}},
        {"306 High from Low", 306, {{5, 1}}, 210, {{5, 3}}},
        {"306 Low from OFF, b13 set", 306, {{5, 0}, {13, 1}}, 208, {{5, 1}}},
        {"303 has none", 303, {{5, 2}}, 207, {{5, 0}}},
        {"102 has none", 102, {{44, 2}}, 211, {{44, 0}}},
    };
    // 305 and 306 write their preset before byte 5, and only when leaving or entering OFF: 305 OFF
    // from Mid writes 50, 0, 50, 306 Low from OFF writes 40, 30, 30, while OFF from OFF and High
    // from Low write byte 5 alone. 303 and 102 write only the impact byte, 44 on 102.
    for (const Case& c : cases) {
        Record record{};
        for (auto [offset, value] : c.bytes)
            record[offset] = value;
        const OptionEffects effects = ClickDrivingRadio(c.code, 82, record.data(), c.id);
        ApplyOptionWrites(record.data(), effects.writes);
        EXPECT_EQ(effects.writes, c.writes) << c.name;
        for (const OptionWrite& w : c.writes)
            EXPECT_EQ(record[w.offset], w.value) << c.name;
    }
}

// Some clicks also return warning 102 or 103, and the first write is still the clicked value. As
// the case names give it, bytes 0, 1 and 30 read as a firmware number, 2, 0, 9 being 209,
// confirmed at the end, and 1, 9, 9 being 199. 302 at 209 warns only when the stored value changes
// and at 208 not at all; 304 warns at 200 but not at 199, and 301 never does.
TEST(DrivingPage, FormatWarningsComeBeforeTheWrite)
{
    struct Case {
        const char* name;
        int code;
        std::vector<std::pair<int, BYTE>> bytes;
        UINT id;
        std::vector<UINT> messages;
        OptionWrite write;
    } const cases[] = {
        {"302 at 209, resolution", 302, {{0, 2}, {30, 9}, {7, 1}}, 199, {102}, {7, 0}},
        {"302 at 209, 720P while 0", 302, {{0, 2}, {30, 9}, {7, 0}}, 200, {102}, {7, 1}},
        {"302 at 209, same resolution", 302, {{0, 2}, {30, 9}, {7, 0}}, 199, {}, {7, 0}},
        {"302 at 208", 302, {{0, 2}, {30, 8}, {7, 1}}, 199, {}, {7, 0}},
        {"302 at 210, frame rate", 302, {{0, 2}, {1, 1}, {2, 1}}, 203, {103}, {2, 0}},
        {"302 at 209, 15fps while 0", 302, {{0, 2}, {30, 9}, {2, 0}}, 204, {103}, {2, 1}},
        {"304 at 200, HD+HD 15fps", 304, {{0, 2}, {7, 0}}, 202, {102}, {7, 3}},
        {"304 at 200, same mode", 304, {{0, 2}, {7, 0}}, 199, {}, {7, 0}},
        {"304 at 199", 304, {{0, 1}, {1, 9}, {30, 9}, {7, 0}}, 202, {}, {7, 3}},
        {"301 never", 301, {{0, 9}, {7, 1}}, 199, {}, {7, 0}},
    };
    for (const Case& c : cases) {
        Record record{};
        for (auto [offset, value] : c.bytes)
            record[offset] = value;
        const OptionEffects effects = ClickDrivingRadio(c.code, 82, record.data(), c.id);
        EXPECT_EQ(effects.messages, c.messages) << c.name;
        // ASSERT rather than EXPECT, because front() on an empty vector would be undefined.
        ASSERT_FALSE(effects.writes.empty()) << c.name;
        EXPECT_EQ(effects.writes.front(), c.write) << c.name;
    }

    // A second click on the same radio finds the value stored and warns no more.
    Record record{};
    record[0] = 2;
    record[30] = 9;
    record[7] = 1;
    // Byte 7 starts at 1, so clicking 199 changes it and warns; once the writes store 0 there, the
    // same click changes nothing.
    const OptionEffects first = ClickDrivingRadio(302, 82, record.data(), 199);
    EXPECT_EQ(first.messages, std::vector<UINT>{102});
    ApplyOptionWrites(record.data(), first.writes);
    EXPECT_TRUE(ClickDrivingRadio(302, 82, record.data(), 199).messages.empty());
    EXPECT_EQ(DrivingFirmwareNumber(record.data()), 209);
}

}  // namespace
