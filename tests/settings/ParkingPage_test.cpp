// The parking page's model: rows per model, repairs on load, clicks with the preset bytes, 203's
// LED, the battery remaps and the cut-off list choices. Expectations are written from the page's
// description, not from the model's tables.

#include "settings/ParkingPage.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Record = std::array<BYTE, 179>;

// Checks the parking page's model against 179-byte records that recordWith builds by zero-filling
// a record and applying each OptionWrite with WriteOptionValue. LoadParkingPage reads a record for
// a model code and QHD flag, rewrites in place any value it repairs, and returns the checked radio
// ids. ClickParkingRadio and ChooseParkingListItem return writes instead of changing the record;
// the tests apply those writes with ApplyOptionWrites before reading the cut-off view back. The
// layout, the band rows and the list texts depend only on the code and the flag. Each table case
// streams its name or values into the expectations, so a failure points at its row.
Record recordWith(const std::vector<OptionWrite>& fields)
{
    // Zero-filled so that every offset a case does not name reads as 0; cases such as "202 OFF,
    // driving off" rely on this for offsets 5 and 13.
    Record record{};
    for (const OptionWrite& w : fields)
        WriteOptionValue(record.data(), w);
    return record;
}

TEST(ParkingPage, LoadRepairsOrShowsValuesNoRadioStandsFor)
{
    // One load per case: stored is applied to a blank record, and written is everything load may
    // change. In "201 mode 7", offset 6 holds 7, so load checks 201 and rewrites 6 to 2. In "101
    // shows a column", the 9s at 42 and 45 show as 201, 209 and 212 and are left as stored.
    struct Case {
        const char* name;
        int code;
        bool qhd;
        // Entries with a third member of 4 carry values such as 256 or -1 that one byte cannot
        // hold; load repairs these too, so 256 at offset 18 on 201 becomes 1.
        std::vector<OptionWrite> stored;
        std::vector<UINT> checked;         // in row order
        std::vector<OptionWrite> written;  // nothing else changes
    } const cases[] = {
        {"201 mode 7", 201, false, {{6, 7}}, {201, 207, 211, 215}, {{6, 2}}},
        {"101 shows a column and writes nothing",
         101,
         false,
         {{42, 9}, {43, 0}, {45, 9}},
         {201, 209, 212},
         {}},
        {"102 in range", 102, false, {{42, 2}, {43, 3}, {45, 3}}, {200, 207, 213}, {}},
        {"201 rows 2-4",
         201,
         false,
         {{8, 5}, {11, 9}, {18, 256, 4}},
         {199, 208, 212, 216},
         {{8, 1}, {11, 1}, {18, 1, 4}}},
        {"201 Extreme motion kept", 201, false, {{11, 3}, {18, 2, 4}}, {199, 207, 214, 217}, {}},
        {"202 entry and LED",
         202,
         false,
         {{21, 3, 4}, {25, -1, 4}},
         {199, 207, 211, 216, 220},
         {{21, 1, 4}, {25, 1, 4}}},
        {"203 entry", 203, false, {{32, 7, 4}, {30, 0}}, {199, 207, 211, 216, 219}, {{32, 1, 4}}},
        {"204 has no Extreme", 204, false, {{11, 3}, {26, 2, 4}}, {199, 207, 212, 217}, {{11, 1}}},
        {"205 rows",
         205,
         false,
         {{10, 3}, {28, 5, 4}, {16, 7}},
         {199, 207, 212, 216, 219},
         {{10, 1}, {28, 1, 4}}},
        {"205 cut level 16", 205, false, {{16, 16}}, {199, 207, 211, 215, 219}, {{16, 2}}},
        {"205 cut level 24 V", 205, false, {{16, 15}, {28, 2, 4}}, {199, 207, 211, 217, 220}, {}},
        {"206 entry", 206, false, {{27, 9, 4}}, {199, 207, 211, 216}, {{27, 1, 4}}},
        {"207 entry", 207, false, {{30, 3, 4}}, {199, 207, 211, 216}, {{30, 1, 4}}},
        {"301 motion 3", 301, false, {{11, 3}}, {199, 207, 212}, {{11, 1}}},
        {"302 voice", 302, false, {{121, 4, 4}}, {199, 207, 211, 216}, {{121, 1, 4}}},
        {"302 voice Impact + Motion", 302, false, {{121, 3, 4}}, {199, 207, 211, 218}, {}},
        {"303 rows and cut-off",
         303,
         false,
         {{8, 3}, {11, 3}, {29, 121}, {30, 5}},
         {200, 208, 211},
         {{8, 1}, {11, 1}, {29, 120}, {30, 0}}},
        {"303 stored 230", 303, false, {{29, 230}, {30, 48}}, {199, 207, 212}, {}},
        {"303 stored 27.0 V", 303, false, {{29, 255}}, {199, 207, 212}, {}},
        {"303 level 14", 303, false, {{29, 14}}, {199, 207, 211}, {{29, 120}}},
        {"304 ACC kept", 304, false, {{6, 3}}, {202, 207, 211}, {}},
        {"304 mode 4", 304, false, {{6, 4}}, {201, 207, 211}, {{6, 2}}},
        {"305 has no fourth mode", 305, false, {{6, 3}, {8, 3}, {11, 4}}, {201, 210, 212}, {{6, 2}, {11, 1}}},
        {"306 Time Lapse with QHD", 306, true, {{6, 3}, {31, 1}}, {202, 207, 211, 216}, {}},
        {"306 Time Lapse without QHD",
         306,
         false,
         {{6, 3}, {31, 2}},
         {201, 207, 211, 215},
         {{6, 2}, {31, 0}}},
    };
    // Further repairs the table pins: 205's cut level 16 becomes 2, while 15 is kept and checks
    // 220. 303's level 121 or 14 becomes 120, while 230 and 255 stay. 306 keeps mode 3 with offset
    // 31 at 1 when qhd is true, but without QHD it rewrites 6 to 2 and 31 from 2 to 0.
    for (const Case& c : cases) {
        // The expected record is the stored one with only the case's writes applied, so a load
        // that changes any other byte fails the record comparison.
        Record record = recordWith(c.stored);
        Record expected = record;
        for (const OptionWrite& w : c.written)
            WriteOptionValue(expected.data(), w);
        // Load gets a writable record and repairs it in place, so the second load below sees the
        // repaired bytes.
        const OptionLoad load = LoadParkingPage(c.code, c.qhd, record.data());
        EXPECT_EQ(load.checked, c.checked) << c.name;
        EXPECT_EQ(record, expected) << c.name;
        // A second load finds nothing left to repair.
        EXPECT_TRUE(LoadParkingPage(c.code, c.qhd, record.data()).repairs.empty()) << c.name;
    }
}

// 203's front LED spans offset 30 and the wider field at 36. 30 at 0 with 36 at 2 shows 219, and
// 30 at 1 with 36 at 1 or 2 shows 220 or 221. 36 at 7 or 0 under 30 at 1 checks no LED radio and
// writes nothing. The one repair here is 30 at 5, which is rewritten with 36 to 1 and 1 and then
// shows 220.
TEST(ParkingPage, FrontLedOf203InTwoFields)
{
    struct Load {
        std::vector<OptionWrite> stored;
        std::vector<UINT> ledChecked;  // among 219-221
        std::vector<OptionWrite> written;
    } const loads[] = {
        {{{30, 0}, {36, 2, 4}}, {219}, {}}, {{{30, 1}, {36, 1, 4}}, {220}, {}},
        {{{30, 1}, {36, 2, 4}}, {221}, {}}, {{{30, 1}, {36, 7, 4}}, {}, {}},
        {{{30, 1}, {36, 0, 4}}, {}, {}},    {{{30, 5}, {36, 2, 4}}, {220}, {{30, 1}, {36, 1, 4}}},
    };
    for (const Load& c : loads) {
        Record record = recordWith(c.stored);
        Record expected = record;
        for (const OptionWrite& w : c.written)
            WriteOptionValue(expected.data(), w);
        // Only the LED ids are compared, so the radios the zero bytes check in other rows do not
        // affect these cases.
        std::vector<UINT> led;
        for (UINT id : LoadParkingPage(203, false, record.data()).checked) {
            if (id >= 219 && id <= 221)
                led.push_back(id);
        }
        // The table has no names, so both stored values label a failure.
        EXPECT_EQ(led, c.ledChecked) << int(c.stored[0].value) << "/" << c.stored[1].value;
        EXPECT_EQ(record, expected) << int(c.stored[0].value) << "/" << c.stored[1].value;
    }
    // Each LED click writes both fields: from a record holding 9 in each, 219 writes 0 and 0, 220
    // writes 1 and 1, and 221 writes 1 and 2.
    const std::pair<UINT, std::vector<OptionWrite>> clicks[] = {
        {219, {{30, 0}, {36, 0, 4}}},
        {220, {{30, 1}, {36, 1, 4}}},
        {221, {{30, 1}, {36, 2, 4}}},
    };
    for (const auto& [id, writes] : clicks) {
        const Record record = recordWith({{30, 9}, {36, 9, 4}});
        EXPECT_EQ(ClickParkingRadio(203, false, record.data(), id).writes, writes) << id;
    }
}

// ParkingPageLayout gives each model's row titles, the rows in lines, and the radios with their
// captions. ParkingBandRows lists the rows whose title has a true third member, which holds for
// every case: 101 flags only row 2, and 303 flags rows 2 and 5.
TEST(ParkingPage, RowsTitlesLinesAndBandsPerModel)
{
    struct Case {
        const char* name;
        int code;
        bool qhd;
        std::vector<OptionTitleView> titles;
        // Lines need not follow the titles. 205 has titles on rows 1-5 but lines on 1-4 and 6. 303
        // has a title on row 3 but no line there, and a line on 4 without a title; rows 6 and 4
        // are the level button rows of the last test.
        std::vector<int> lines;
        std::vector<OptionRadioView> radios;  // in the order they are captioned
        std::vector<int> bands;
    } const cases[] = {
        {"101",
         101,
         false,
         {{1, 804, false}, {2, 772, true}, {3, 803, false}},
         {1, 2, 3},
         {{199, 799},
          {200, 770},
          {201, 793},
          {207, 778},
          {208, 796},
          {209, 865},
          {211, 778},
          {212, 796},
          {213, 865}},
         {2}},
        {"202",
         202,
         false,
         {{1, 804, false}, {2, 772, true}, {3, 794, false}, {4, 803, true}, {5, 864, false}},
         {1, 2, 3, 4, 5},
         {{199, 799},
          {200, 770},
          {201, 793},
          {207, 778},
          {208, 796},
          {209, 865},
          {211, 778},
          {212, 796},
          {213, 865},
          {214, 866},
          {215, 778},
          {216, 796},
          {217, 865},
          {219, 799},
          {220, 870},
          {221, 869}},
         {2, 4}},
        {"205",
         205,
         false,
         {{1, 804, false}, {2, 772, true}, {3, 794, false}, {4, 864, true}, {5, 813, false}},
         {1, 2, 3, 4, 6},
         {{199, 799},
          {200, 770},
          {201, 793},
          {207, 778},
          {208, 796},
          {209, 865},
          {211, 778},
          {212, 796},
          {213, 865},
          {215, 799},
          {216, 870},
          {217, 869},
          {219, 707},
          {220, 708}},
         {2, 4}},
        {"302",
         302,
         false,
         {{1, 804, false}, {2, 772, true}, {3, 794, false}, {4, 905, true}},
         {1, 2, 3, 4},
         {{199, 799},
          {200, 770},
          {201, 793},
          {207, 778},
          {208, 796},
          {209, 865},
          {211, 778},
          {212, 796},
          {213, 865},
          {215, 799},
          {216, 773},
          {217, 906},
          {218, 907}},
         {2, 4}},
        {"303",
         303,
         false,
         {{1, 772, false}, {2, 794, true}, {3, 813, false}, {5, 826, true}},
         {1, 2, 4, 5},
         {{199, 778}, {200, 796}, {201, 865}, {207, 778}, {208, 796}, {209, 865}, {211, 707}, {212, 708}},
         {2, 5}},
        {"304",
         304,
         false,
         {{1, 804, false}, {2, 772, true}, {3, 794, false}},
         {1, 2, 3},
         {{199, 129},
          {200, 770},
          {201, 793},
          {202, 130},
          {207, 778},
          {208, 796},
          {209, 865},
          {211, 778},
          {212, 796},
          {213, 865}},
         {2}},
        {"306 with QHD, Extreme last",
         306,
         true,
         {{1, 804, false}, {2, 772, true}, {3, 794, false}, {4, 241, true}},
         {1, 2, 3, 4},
         {{199, 129},
          {200, 770},
          {201, 793},
          {202, 139},
          {207, 778},
          {208, 796},
          {209, 865},
          {211, 778},
          {212, 796},
          {213, 865},
          {215, 799},
          {216, 800},
          {210, 866},
          {214, 866}},
         {2, 4}},
        {"305", 305, true, {{1, 804, false}, {2, 772, true}, {3, 794, false}}, {1, 2, 3}, {}, {2}},
        {"unknown code", 999, false, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Layout and band rows take only the code and the QHD flag, so no record is built here.
        const OptionPageLayout layout = ParkingPageLayout(c.code, c.qhd);
        EXPECT_EQ(layout.titles, c.titles) << c.name;
        EXPECT_EQ(layout.lines, c.lines) << c.name;
        // Radios are compared when a case lists them, or when it has no titles, so the unknown
        // code must yield none. 305 lists no radios in the table and is checked piece by piece
        // below.
        if (!c.radios.empty() || c.titles.empty()) {
            EXPECT_EQ(layout.radios, c.radios) << c.name;
        }
        EXPECT_EQ(ParkingBandRows(c.code, c.qhd), c.bands) << c.name;
    }
    // 305 has no fourth parking mode even on a QHD device, and Extreme comes last.
    const OptionPageLayout l305 = ParkingPageLayout(305, true);
    // On QHD, 305 shows 11 radios against 306's 14, and it lacks radio 202. As on 306, its last
    // two are 210 and 214, both captioned 866, after the higher id 216 elsewhere.
    ASSERT_EQ(l305.radios.size(), 11u);
    EXPECT_EQ(l305.radios[0], (OptionRadioView{199, 129}));
    EXPECT_EQ(l305.radios[9], (OptionRadioView{210, 866}));
    EXPECT_EQ(l305.radios[10], (OptionRadioView{214, 866}));
}

// A mode click on 202 with offsets 5 and 13 clear writes mode 0, sets 13 to 1, and presets 14-16
// to 40, 30, 30. With 13 already 1, only the mode is written. With 5 at 2, OFF presets 50, 50, 0
// and Impact Sensing presets 40, 30, 30, while Impact Sensing with 5 clear writes the mode alone.
// 205 does the same one offset lower: flag 12, presets 13-15.
TEST(ParkingPage, ParkingModeWritesPresetsWhileTheFlagIsClear)
{
    struct Case {
        const char* name;
        int code;
        bool qhd;
        std::vector<OptionWrite> stored;
        UINT id;
        std::vector<OptionWrite> writes;
    } const cases[] = {
        {"202 OFF, driving off", 202, false, {}, 199, {{6, 0}, {13, 1}, {14, 40}, {15, 30}, {16, 30}}},
        {"202 OFF, flag set", 202, false, {{13, 1}}, 199, {{6, 0}}},
        {"202 OFF, driving on", 202, false, {{5, 2}}, 199, {{6, 0}, {14, 50}, {15, 50}, {16, 0}}},
        {"202 Impact Sensing, driving on", 202, false, {{5, 2}}, 200, {{6, 1}, {14, 40}, {15, 30}, {16, 30}}},
        {"202 Impact Sensing, driving off", 202, false, {}, 200, {{6, 1}}},
        {"301 Impact&Motion, flag set", 301, false, {{5, 1}, {13, 1}}, 201, {{6, 2}}},
        {"304 ACC Mode, driving on", 304, false, {{5, 3}}, 202, {{6, 3}, {14, 40}, {15, 30}, {16, 30}}},
        {"205 OFF, driving off", 205, false, {}, 199, {{6, 0}, {12, 1}, {13, 40}, {14, 30}, {15, 30}}},
        {"205 OFF, driving on", 205, false, {{5, 2}}, 199, {{6, 0}, {13, 50}, {14, 50}, {15, 0}}},
        {"205 Impact&Motion, driving on", 205, false, {{5, 1}}, 201, {{6, 2}, {13, 40}, {14, 30}, {15, 30}}},
        {"205 OFF, flag set", 205, false, {{12, 1}}, 199, {{6, 0}}},
        {"305 Impact -> OFF", 305, false, {{6, 1}}, 199, {{14, 50}, {15, 50}, {16, 0}, {6, 0}}},
        {"305 OFF -> Impact", 305, false, {{5, 2}}, 200, {{14, 40}, {15, 30}, {16, 30}, {6, 1}}},
        {"305 Impact -> Impact&Motion", 305, false, {{6, 1}}, 201, {{6, 2}}},
        {"305 OFF -> OFF", 305, false, {}, 199, {{6, 0}}},
        {"305 flag set", 305, false, {{6, 1}, {13, 1}}, 199, {{6, 0}}},
        {"306 OFF -> Time Lapse", 306, true, {}, 202, {{6, 3}}},
        {"306 Time Lapse -> OFF", 306, true, {{6, 3}}, 199, {{14, 50}, {15, 50}, {16, 0}, {6, 0}}},
        {"306 OFF -> Impact&Motion", 306, true, {}, 201, {{14, 40}, {15, 30}, {16, 30}, {6, 2}}},
        {"101 none", 101, false, {{5, 2}}, 200, {{42, 2}}},
        {"303 impact row is no parking mode", 303, false, {}, 199, {{8, 0}}},
        {"a radio the model does not show", 201, false, {}, 202, {}},
    };
    // 305 and 306 put the preset after the mode offset in the list, i.e. before writing 6. Impact
    // to OFF presets 50, 50, 0, and OFF to Impact or Impact&Motion presets 40, 30, 30. Impact to
    // Impact&Motion, OFF to OFF, OFF to 306's 202, and any click with 13 set write the mode alone.
    // 101 writes 42, 303's first row writes 8, and a radio the model lacks writes nothing.
    for (const Case& c : cases) {
        Record record = recordWith(c.stored);
        const Record before = record;
        const OptionEffects effects = ClickParkingRadio(c.code, c.qhd, record.data(), c.id);
        EXPECT_EQ(record, before) << c.name;  // the caller applies the writes
        EXPECT_EQ(effects.writes, c.writes) << c.name;
        // No case produces a message.
        EXPECT_TRUE(effects.messages.empty()) << c.name;
    }

    // A second click on OFF finds the flag set and writes the mode only.
    Record record{};
    // The first click's writes are applied to a blank 201 record the way the page's caller would
    // apply them, so the second click reads the record they leave.
    ApplyOptionWrites(record.data(), ClickParkingRadio(201, false, record.data(), 199).writes);
    EXPECT_EQ(ClickParkingRadio(201, false, record.data(), 199).writes, (std::vector<OptionWrite>{{6, 0}}));

    // The same record serves a 304 click, since only the row state is compared: 200 is reported
    // checked and the rest of its row, 199, 201 and 202, unchecked in ascending order.
    const OptionEffects row = ClickParkingRadio(304, false, record.data(), 200);
    EXPECT_EQ(row.checked, std::vector<UINT>{200});
    EXPECT_EQ(row.unchecked, (std::vector<UINT>{199, 201, 202}));
}

// Clicking the other battery's radio keeps the list index and moves the value into the other band;
// clicking the battery already shown resets to index 2. On 205, 12 V values are 0-7 and 24 V
// values are 8-15, so 12 with 219 gives 4 and 0 with 220 gives 8. By contrast, 3 with 219 gives 2
// and 12 with 220 gives 10.
TEST(ParkingPage, BatteryRadiosMoveTheCutLevel)
{
    // after is the cut view read back once the writes are applied: the list button (103 or 104)
    // and the index in that list come first.
    struct Case {
        int code;
        int stored;
        UINT id;
        int written;
        ParkingCutView after;
    } const cases[] = {
        {205, 12, 219, 4, {103, 4, -1}},   {205, 12, 220, 10, {104, 2, -1}},
        {205, 8, 219, 0, {103, 0, -1}},    {205, 15, 219, 7, {103, 7, -1}},
        {205, 3, 219, 2, {103, 2, -1}},    {205, 0, 220, 8, {104, 0, -1}},
        {205, 7, 220, 15, {104, 7, -1}},   {303, 230, 211, 110, {103, 0, 0}},
        {303, 236, 211, 118, {103, 1, 0}}, {303, 244, 211, 122, {103, 3, 0}},
        {303, 248, 211, 124, {103, 4, 0}}, {303, 255, 211, 130, {103, 7, 0}},
        {303, 240, 211, 120, {103, 2, 0}}, {303, 110, 211, 120, {103, 2, 0}},
        {303, 110, 212, 230, {104, 0, 0}}, {303, 118, 212, 236, {104, 1, 0}},
        {303, 122, 212, 244, {104, 3, 0}}, {303, 124, 212, 248, {104, 4, 0}},
        {303, 126, 212, 248, {104, 4, 0}}, {303, 128, 212, 248, {104, 4, 0}},
        {303, 130, 212, 255, {104, 5, 0}}, {303, 120, 212, 240, {104, 2, 0}},
        {303, 248, 212, 240, {104, 2, 0}},
    };
    // 303 stores the level value itself, eight values for 12 V and six for 24 V. Indexes map one
    // to one up to 4. 12 V indexes 5 and 6 (126, 128) fold to 248, and the last entries map to
    // each other (130 and 255). 110 with 211 and 248 with 212 are already in their band, so they
    // reset to index 2, giving 120 and 240.
    for (const Case& c : cases) {
        // 205 keeps its cut level at offset 16 and 303 at 29, the same offsets the list choices
        // write in the last test.
        const int offset = c.code == 205 ? 16 : 29;
        Record record = recordWith({{offset, c.stored}});
        const OptionEffects effects = ClickParkingRadio(c.code, false, record.data(), c.id);
        EXPECT_EQ(effects.writes, (std::vector<OptionWrite>{{offset, c.written}}))
            << c.code << " " << c.stored;
        ApplyOptionWrites(record.data(), effects.writes);
        // Reading the view back after the writes shows which list and index the page would
        // display.
        EXPECT_EQ(ParkingCutViewOf(c.code, record.data()), c.after) << c.code << " " << c.stored;
    }
    const Record any{};
    // 201 has no cut-off control, so the view of a blank record is empty.
    EXPECT_EQ(ParkingCutViewOf(201, any.data()), std::nullopt);
}

// 205 and 303 share the eight 12 V texts. 205's 24 V list has eight entries and 303's has six, one
// for each value 303 can store there. Only 303 has the time list under button 110.
TEST(ParkingPage, CutLevelAndTimeTexts)
{
    // Copies the const char* texts into strings so the vectors compare by content, not by pointer.
    const auto texts = [](int code, UINT button) {
        std::vector<std::string> out;
        for (const char* text : ParkingListTexts(code, button))
            out.push_back(text);
        return out;
    };
    const std::vector<std::string> levels12 = {
        "12 Volt Battery - Cut Level: 11.0V", "12 Volt Battery - Cut Level: 11.8V",
        "12 Volt Battery - Cut Level: 12.0V", "12 Volt Battery - Cut Level: 12.2V",
        "12 Volt Battery - Cut Level: 12.4V", "12 Volt Battery - Cut Level: 12.6V",
        "12 Volt Battery - Cut Level: 12.8V", "12 Volt Battery - Cut Level: 13.0V"};
    EXPECT_EQ(texts(205, 103), levels12);
    EXPECT_EQ(texts(303, 103), levels12);
    EXPECT_EQ(texts(205, 104),
              (std::vector<std::string>{
                  "24 Volt Battery - Cut Level: 22.0V", "24 Volt Battery - Cut Level: 23.6V",
                  "24 Volt Battery - Cut Level: 24.0V", "24 Volt Battery - Cut Level: 24.4V",
                  "24 Volt Battery - Cut Level: 24.8V", "24 Volt Battery - Cut Level: 25.2V",
                  "24 Volt Battery - Cut Level: 25.6V", "24 Volt Battery - Cut Level: 26.0V"}));
    EXPECT_EQ(texts(303, 104),
              (std::vector<std::string>{
                  "24 Volt Battery - Cut Level: 23.0V", "24 Volt Battery - Cut Level: 23.6V",
                  "24 Volt Battery - Cut Level: 24.0V", "24 Volt Battery - Cut Level: 24.4V",
                  "24 Volt Battery - Cut Level: 24.8V", "24 Volt Battery - Cut Level: 27.0V"}));
    EXPECT_EQ(texts(303, 110),
              (std::vector<std::string>{"Cut Time: Always", "Cut Time: 3 hours", "Cut Time: 6 hours",
                                        "Cut Time: 12 hours", "Cut Time: 24 hours", "Cut Time: 48 hours"}));
    // An empty list means the model has no such button.
    EXPECT_TRUE(texts(205, 110).empty());
    EXPECT_TRUE(texts(201, 103).empty());
    // Row 6 for 205, and rows 4 and 5 for 303, are rows those models have in their layout's lines.
    // 0 stands for a model without a time button.
    EXPECT_EQ(ParkingLevelButtonRow(205), 6);
    EXPECT_EQ(ParkingLevelButtonRow(303), 4);
    EXPECT_EQ(ParkingTimeButtonRow(303), 5);
    EXPECT_EQ(ParkingTimeButtonRow(205), 0);
}

// An item index becomes one write of that item's value at the model's offset. 205 splits 0-15
// across its two level lists, 303 writes level values at 29, and its time list writes hours-like
// steps at 30.
TEST(ParkingPage, ListChoicesWriteTheItemsValue)
{
    struct Case {
        int code;
        UINT button;
        std::vector<int> values;  // by item
        int offset;
    } const cases[] = {
        {205, 103, {0, 1, 2, 3, 4, 5, 6, 7}, 16},
        {205, 104, {8, 9, 10, 11, 12, 13, 14, 15}, 16},
        {303, 103, {110, 118, 120, 122, 124, 126, 128, 130}, 29},
        {303, 104, {230, 236, 240, 244, 248, 255}, 29},
        {303, 110, {0, 3, 6, 12, 24, 48}, 30},
    };
    for (const Case& c : cases) {
        // Each valid index writes its value and nothing else.
        for (std::size_t item = 0; item < c.values.size(); ++item) {
            EXPECT_EQ(ChooseParkingListItem(c.code, c.button, c.button, LPARAM(item)),
                      (std::vector<OptionWrite>{{c.offset, c.values[item]}}))
                << c.code << " " << c.button << " " << item;
        }
        // One past the last item gives no write.
        EXPECT_TRUE(ChooseParkingListItem(c.code, c.button, c.button, LPARAM(c.values.size())).empty());
        // A negative index gives no write.
        EXPECT_TRUE(ChooseParkingListItem(c.code, c.button, c.button, -1).empty());
        // Passing the other level button as the third argument gives no write, even for item 0.
        EXPECT_TRUE(ChooseParkingListItem(c.code, c.button, c.button == 103 ? 104 : 103, 0).empty());
    }
    // Buttons a model does not show give no write: 205 has no time list, 304 has no level list,
    // and 201 has no battery list.
    EXPECT_TRUE(ChooseParkingListItem(205, 110, 110, 0).empty());
    EXPECT_TRUE(ChooseParkingListItem(304, 103, 103, 0).empty());
    EXPECT_TRUE(ChooseParkingListItem(201, 104, 104, 1).empty());
}

}  // namespace
