// The voltage page's model: loads with their repairs, battery switches, mode clicks and list
// choices of both families. Expectations are worked out by hand from the page's rules.

#include "settings/VoltagePage.h"
#include "settings/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

// A zeroed record of either family with the fields the page edits.
struct Record {
    // The record starts zeroed, so a field the setup leaves alone reads 0; the cases rely on this
    // for Off levels, mode 0 and type 0.
    std::array<BYTE, 179> bytes{};
    BYTE* data() { return bytes.data(); }

    // 302/304
    void volts(int m, float v) { setLe<float>(data() + 57 + 4 * m, v); }
    // The float families keep one little-endian float per month at 57 + 4m, so December sits at
    // bytes 101 to 104.
    float volts(int m) { return getLe<float>(data() + 57 + 4 * m); }
    void allVolts(float v)
    {
        for (int m = 0; m < 12; ++m)
            volts(m, v);
    }
    // The float families' mode is a 32-bit little-endian integer at 125; their battery type is
    // byte 35 and their cut-off time code is byte 34.
    void floatMode(int mode) { setLe<std::int32_t>(data() + 125, mode); }
    int floatMode() { return getLe<std::int32_t>(data() + 125); }
    // 305/306
    void code(int m, int c) { setLe<std::uint16_t>(data() + 44 + 2 * m, std::uint16_t(c)); }
    // The code families keep one 16-bit little-endian level code per month at 44 + 2m; their type
    // is byte 34, their mode is byte 42 and their cut-off time is byte 33.
    int code(int m) { return getLe<std::uint16_t>(data() + 44 + 2 * m); }
    void allCodes(int c)
    {
        for (int m = 0; m < 12; ++m)
            code(m, c);
    }
    // This is the change-all level shared by every month of the code families, 16 bits at offset
    // 22.
    void common(int c) { setLe<std::uint16_t>(data() + 22, std::uint16_t(c)); }
    int common() { return getLe<std::uint16_t>(data() + 22); }
};

std::vector<float> voltsOf(Record& r)
{
    std::vector<float> v;
    for (int m = 0; m < 12; ++m)
        v.push_back(r.volts(m));
    return v;
}

std::vector<int> codesOf(Record& r)
{
    std::vector<int> v;
    for (int m = 0; m < 12; ++m)
        v.push_back(r.code(m));
    return v;
}

// Reads the type and row the model shows for month m after its last load or click.
VoltMonthShown shownAt(const VoltagePageModel& model, int m)
{
    return model.Shown().months[std::size_t(m)];
}

// Battery radios of month m (January 199/200, February 207/208, ...).
UINT radio12V(int m)
{
    // Each later month's pair starts 4 ids after the previous one, and the 24 V radio is the 12 V
    // id plus 1, so December's pair is 247/248.
    return m == 0 ? 199 : UINT(207 + 4 * (m - 1));
}

// The level lists are drop 111 + 2m for 12 V and 112 + 2m for 24 V, so December's 24 V list is
// 134. Row counts differ by family and type: 9 and 7 for the float family, 8 and 6 for the code
// family.
TEST(VoltagePage, MonthRowsNameTheirControlsAndDefaults)
{
    const auto& rows = VoltMonthRows();
    EXPECT_EQ(rows[0].radio12V, 199u);
    EXPECT_EQ(rows[0].radio24V, 200u);
    EXPECT_EQ(rows[1].radio12V, 207u);
    EXPECT_EQ(rows[11].radio24V, 248u);
    EXPECT_EQ(rows[0].drop12V, 111u);
    EXPECT_EQ(rows[11].drop24V, 134u);
    EXPECT_EQ(rows[2].defaultRow, 3);
    EXPECT_EQ(rows[2].defaultCode12V, 122);
    EXPECT_EQ(rows[0].defaultCode24V, 248);
    EXPECT_EQ(VoltLevelRows(302, BT_12V), 9);
    EXPECT_EQ(VoltLevelRows(304, BT_24V), 7);
    EXPECT_EQ(VoltLevelRows(305, BT_12V), 8);
    EXPECT_EQ(VoltLevelRows(306, BT_24V), 6);
}

// Float levels map to rows by value. In these cases 12 V row 2 is 12.0, row 4 is 12.4 and row 8 is
// Off; 24 V row 3 is 24.4 and row 6 is Off.
TEST(VoltagePage, LoadOfFloatLevelsShowsAndRepairs)
{
    struct Case {
        const char* name;
        int code;
        std::function<void(Record&)> setup;
        std::function<void(Record&, const VoltagePageModel&)> check;
    } const cases[] = {
        {"a level that is no table value becomes 12.0 V under the 12 V type", 302,
         [](Record& r) {
             r.allVolts(24.4f);
             r.bytes[35] = 1;
             r.volts(2, 12.3f);
         },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(shownAt(m, 2), (VoltMonthShown{BT_12V, 2}));
             EXPECT_EQ(r.volts(2), 12.0f);
             EXPECT_EQ(r.bytes[35], 0);
             // Months before and after keep their 24 V levels.
             EXPECT_EQ(shownAt(m, 0), (VoltMonthShown{BT_24V, 3}));
             EXPECT_EQ(r.volts(11), 24.4f);
         }},
        {"0.0 under type 1 is 24 V Off", 304, [](Record& r) { r.bytes[35] = 1; },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(shownAt(m, 5), (VoltMonthShown{BT_24V, 6}));
             EXPECT_EQ(r.bytes[35], 1);
         }},
        {"0.0 under type 0 is 12 V Off", 302, [](Record&) {},
         [](Record&, const VoltagePageModel& m) {
             EXPECT_EQ(shownAt(m, 5), (VoltMonthShown{BT_12V, 8}));
         }},
        {"a type byte outside 0 and 1 stays and is not painted", 302,
         [](Record& r) {
             r.bytes[35] = 5;
             r.volts(0, 12.4f);
         },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(shownAt(m, 0), (VoltMonthShown{BT_12V, 4}));
             // Under this type byte, as under type 1, a zero level shows as 24 V Off, row 6.
             EXPECT_EQ(shownAt(m, 1), (VoltMonthShown{BT_24V, 6}));
             EXPECT_EQ(r.bytes[35], 5);
             // The recommended label stays unpainted here even though the mode field reads 0.
             EXPECT_FALSE(m.Recommended().painted);
         }},
        {"mode 5 is recommended, lists hidden, rewritten 0", 302, [](Record& r) { r.floatMode(5); },
         [](Record& r, const VoltagePageModel& m) {
             // 251 is the recommended mode radio; 252, 253 and 254 stand for modes 1, 2 and 3, as
             // the ModeClicks cases show.
             EXPECT_EQ(m.Shown().modeRadio, 251u);
             EXPECT_FALSE(m.Shown().monthLists);
             EXPECT_EQ(r.floatMode(), 0);
             EXPECT_TRUE(m.Recommended().painted);
             EXPECT_FALSE(m.Recommended().dim);
         }},
        {"mode 1 shows the lists", 304, [](Record& r) { r.floatMode(1); },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(m.Shown().modeRadio, 252u);
             EXPECT_TRUE(m.Shown().monthLists);
             EXPECT_EQ(r.floatMode(), 1);
             EXPECT_FALSE(m.Recommended().painted);
         }},
        {"304 cut time 9 is Always and stored 0", 304, [](Record& r) { r.bytes[34] = 9; },
         [](Record& r, const VoltagePageModel& m) {
             // For 304 the cut-off byte is the row itself; 9 lies past the list, so row 0 is both
             // shown and stored.
             EXPECT_EQ(m.Shown().cutTimeRow, 0);
             EXPECT_EQ(r.bytes[34], 0);
         }},
        {"302 cut time code 1 is 12 hours", 302, [](Record& r) { r.bytes[34] = 1; },
         [](Record& r, const VoltagePageModel& m) {
             // 302 stores a code per row rather than the row, so code 1 shows at row 3.
             EXPECT_EQ(m.Shown().cutTimeRow, 3);
             EXPECT_EQ(r.bytes[34], 1);
         }},
        {"302 cut time code 7 has no row and is stored 0", 302, [](Record& r) { r.bytes[34] = 7; },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(m.Shown().cutTimeRow, 0);
             EXPECT_EQ(r.bytes[34], 0);
         }},
    };
    // Each case gets a fresh record, and the model works on the record's own bytes, so the checks
    // read the repairs straight from r.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        c.setup(r);
        VoltagePageModel model(c.code, r.data());
        model.LoadFromSetup();
        c.check(r, model);
    }
}

// Code levels in these cases: 12 V rows 1 to 6 are 118, 120, 122, 124, 126 and 128; 24 V rows 3, 4
// and 5 are 244, 248 and 270.
TEST(VoltagePage, LoadOfCodesShowsAndRepairs)
{
    struct Case {
        const char* name;
        int code;
        std::function<void(Record&)> setup;
        std::function<void(Record&, const VoltagePageModel&)> check;
    } const cases[] = {
        {"type byte 7 reads as 12 V and is rewritten 0", 305,
         [](Record& r) {
             r.allCodes(126);
             r.bytes[34] = 7;
         },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(r.bytes[34], 0);
             EXPECT_EQ(shownAt(m, 7), (VoltMonthShown{BT_12V, 5}));
             EXPECT_EQ(codesOf(r), std::vector<int>(12, 126));
         }},
        {"a 12 V code under the 24 V type flips the year to 12 V, earlier months included", 305,
         [](Record& r) {
             r.bytes[34] = 1;
             for (int m = 0; m < 5; ++m)
                 r.code(m, 236);
             r.code(5, 120);
             for (int m = 6; m < 12; ++m)
                 r.code(m, 118);
         },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(r.bytes[34], 0);
             // June takes its 12 V default; later months are read as 12 V; the months before it
             // end as a second load leaves them: their 24 V codes are no 12 V level.
             EXPECT_EQ(codesOf(r),
                       (std::vector<int>{124, 124, 122, 120, 120, 120, 118, 118, 118, 118, 118, 118}));
             // January's 12 V default 124 is row 4, June's 120 is row 2 and July's 118 is row 1.
             EXPECT_EQ(shownAt(m, 0), (VoltMonthShown{BT_12V, 4}));
             EXPECT_EQ(shownAt(m, 5), (VoltMonthShown{BT_12V, 2}));
             EXPECT_EQ(shownAt(m, 6), (VoltMonthShown{BT_12V, 1}));
         }},
        {"change-all reads the common level for every month", 306,
         [](Record& r) {
             r.bytes[42] = 2;
             r.bytes[34] = 1;
             r.common(270);
             r.allCodes(999);
         },
         [](Record& r, const VoltagePageModel& m) {
             // Change-all reads only the common level, so the months' 999 codes are neither shown
             // nor repaired; 270 is 24 V row 5.
             EXPECT_EQ(shownAt(m, 11), (VoltMonthShown{BT_24V, 5}));
             EXPECT_EQ(m.Shown().modeRadio, 253u);
             EXPECT_TRUE(m.Shown().monthLists);
             EXPECT_EQ(codesOf(r), std::vector<int>(12, 999));
         }},
        {"a common level of no table becomes January's 12 V default", 305,
         [](Record& r) {
             r.bytes[42] = 2;
             r.bytes[34] = 1;
             r.common(250);
         },
         [](Record& r, const VoltagePageModel& m) {
             // 250 matches no code of either list, so the common field takes January's 12 V
             // default 124 and the type drops to 12 V.
             EXPECT_EQ(r.common(), 124);
             EXPECT_EQ(r.bytes[34], 0);
             EXPECT_EQ(shownAt(m, 6), (VoltMonthShown{BT_12V, 4}));
         }},
        {"mode 3 is off, dimmed; cut time 9 becomes 12 hours", 305,
         [](Record& r) {
             r.allCodes(120);
             r.bytes[42] = 3;
             r.bytes[33] = 9;
         },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(m.Shown().modeRadio, 254u);
             EXPECT_FALSE(m.Shown().monthLists);
             EXPECT_TRUE(m.Recommended().painted);
             EXPECT_TRUE(m.Recommended().dim);
             // The code family stores the cut-off row itself, so 12 hours is written as 3.
             EXPECT_EQ(r.bytes[33], 3);
             EXPECT_EQ(m.Shown().cutTimeRow, 3);
         }},
        {"mode 8 is recommended and rewritten 0", 306,
         [](Record& r) {
             r.allCodes(120);
             r.bytes[42] = 8;
         },
         [](Record& r, const VoltagePageModel& m) {
             EXPECT_EQ(m.Shown().modeRadio, 251u);
             // An unknown mode falls back to recommended, and the byte is rewritten so that a
             // reload sees 0.
             EXPECT_EQ(r.bytes[42], 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r;
        c.setup(r);
        VoltagePageModel model(c.code, r.data());
        model.LoadFromSetup();
        c.check(r, model);
        // One load leaves what a second one leaves.
        const auto once = r.bytes;
        model.LoadFromSetup();
        EXPECT_EQ(r.bytes, once);
    }
}

// Switching type converts every month in one pass, so 12.4 maps to 24.8, shown at 24 V row 4. Mode
// 0 is recommended, so the update shows the months but keeps the level lists hidden.
TEST(VoltagePage, FloatBatterySwitchConvertsEveryMonthOnce)
{
    Record r;
    r.allVolts(12.4f);
    VoltagePageModel model(302, r.data());
    model.LoadFromSetup();
    VoltPageUpdate update = model.OnRadioClick(radio12V(2) + 1);  // "24V Battery" in March
    EXPECT_EQ(voltsOf(r), std::vector<float>(12, 24.8f));
    EXPECT_EQ(r.bytes[35], 1);
    EXPECT_TRUE(update.showMonths);
    EXPECT_EQ(update.showMonthLists, false);
    EXPECT_EQ(shownAt(model, 7), (VoltMonthShown{BT_24V, 4}));
    // Clicking the type already in force reports no month refresh and changes no level.
    update = model.OnRadioClick(radio12V(5) + 1);
    EXPECT_FALSE(update.showMonths);
    EXPECT_EQ(voltsOf(r), std::vector<float>(12, 24.8f));
    model.OnRadioClick(radio12V(0));
    EXPECT_EQ(voltsOf(r), std::vector<float>(12, 12.4f));
    EXPECT_EQ(r.bytes[35], 0);

    // 12.6 V has no 24 V counterpart; Off stays Off and shows the new type's Off.
    r.volts(3, 12.6f);
    r.volts(4, 0.0f);
    r.floatMode(1);
    // The record was edited outside the model, so it is loaded again before the next switch.
    model.LoadFromSetup();
    update = model.OnRadioClick(radio12V(3) + 1);
    EXPECT_EQ(r.volts(3), 24.0f);
    EXPECT_EQ(r.volts(4), 0.0f);
    EXPECT_EQ(shownAt(model, 4), (VoltMonthShown{BT_24V, 6}));
    // The mode is now 1, so the update shows the lists.
    EXPECT_EQ(update.showMonthLists, true);
}

TEST(VoltagePage, MixedFloatRecordKeepsItsLevelsOnASwitch)
{
    // The load's own repair sets the type byte to 12 V for one bad month while the others hold 24 V
    // levels; switching to 24 V then keeps those levels instead of turning them into 24.0 V.
    Record r;
    r.bytes[35] = 1;
    r.allVolts(24.8f);
    r.volts(6, 12.3f);
    r.volts(7, 24.4f);
    r.volts(8, 27.0f);
    VoltagePageModel model(304, r.data());
    model.LoadFromSetup();
    // After the load repaired month 6 to 12.0, the type byte says 12 V, though most months still
    // hold 24 V levels.
    ASSERT_EQ(r.bytes[35], 0);
    model.OnRadioClick(radio12V(6) + 1);
    EXPECT_EQ(r.bytes[35], 1);
    EXPECT_EQ(voltsOf(r), (std::vector<float>{24.8f, 24.8f, 24.8f, 24.8f, 24.8f, 24.8f, 24.0f, 24.4f, 27.0f,
                                              24.8f, 24.8f, 24.8f}));
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(shownAt(model, m).type, BT_24V) << m;
    // Back to 12 V, each level takes its counterpart: 24.4 becomes 12.2 and 27.0 becomes 13.0.
    model.OnRadioClick(radio12V(0));
    EXPECT_EQ(voltsOf(r), (std::vector<float>{12.4f, 12.4f, 12.4f, 12.4f, 12.4f, 12.4f, 12.0f, 12.2f, 13.0f,
                                              12.4f, 12.4f, 12.4f}));
}

// The record starts as 24 V in user mode. January's 12 V radio converts each month by row, so 244
// (24 V row 3) becomes 124 (12 V row 4).
TEST(VoltagePage, CodeBatterySwitchScalesRows)
{
    Record r;
    r.bytes[34] = 1;
    r.bytes[42] = 1;
    r.allCodes(244);
    r.code(1, 270);
    VoltagePageModel model(305, r.data());
    model.LoadFromSetup();
    VoltPageUpdate update = model.OnRadioClick(199);
    std::vector<int> expected(12, 124);
    expected[1] = 128;  // 24 V row 5 is 12 V row 6
    EXPECT_EQ(codesOf(r), expected);
    EXPECT_EQ(r.bytes[34], 0);
    EXPECT_EQ(update.showMonthLists, true);
    model.OnRadioClick(200);
    expected.assign(12, 244);
    expected[1] = 248;  // 12 V row 6 is 24 V row 4
    EXPECT_EQ(codesOf(r), expected);

    // Change-all converts the common level once and leaves the months alone.
    Record c;
    c.bytes[34] = 1;
    c.bytes[42] = 2;
    c.common(240);
    c.allCodes(248);
    VoltagePageModel all(306, c.data());
    all.LoadFromSetup();
    // Any month's 12 V radio switches a change-all record; only the common 240 is converted, to
    // 120.
    all.OnRadioClick(radio12V(4));
    EXPECT_EQ(c.common(), 120);
    EXPECT_EQ(codesOf(c), std::vector<int>(12, 248));
    EXPECT_EQ(c.bytes[34], 0);
}

// Clicks need no load. Each case starts from mode 9 in both fields and checks the field the click
// writes: byte 42 for 305/306 and the 32-bit mode at 125 for the others.
TEST(VoltagePage, ModeClicks)
{
    struct Case {
        int code;
        UINT id;
        int mode;
        std::optional<bool> lists;
    } const cases[] = {
        {302, 251, 0, false}, {302, 252, 1, true},         {305, 253, 2, true},
        {306, 254, 3, false}, {302, 253, 9, std::nullopt},  // 302 has no change-all
    };
    for (const Case& c : cases) {
        Record r;
        r.allCodes(120);
        r.floatMode(9);
        r.bytes[42] = 9;
        VoltagePageModel model(c.code, r.data());
        const VoltPageUpdate update = model.OnRadioClick(c.id);
        EXPECT_EQ(c.code >= 305 ? r.bytes[42] : r.floatMode(), c.mode) << c.code << " " << c.id;
        // An empty expectation means the update carries no list visibility at all.
        EXPECT_EQ(update.showMonthLists, c.lists) << c.code << " " << c.id;
    }
}

TEST(VoltagePage, ListChoices)
{
    // Cut-off time: 302 stores its code, 304 the row, 305 and 306 the row in byte 33.
    struct TimeCase {
        int code;
        int row;
        int offset;
        int stored;
    } const times[] = {
        {302, 1, 34, 4}, {302, 3, 34, 1}, {302, 6, 34, 0xAA}, {304, 1, 34, 1}, {305, 4, 33, 4}};
    for (const TimeCase& t : times) {
        Record r;
        // 0xAA marks the byte as untouched, so 302's row 6, which has no code, is seen to write
        // nothing.
        r.bytes[std::size_t(t.offset)] = 0xAA;
        VoltagePageModel model(t.code, r.data());
        model.OnListChoice(kVoltCutTimeButton, t.row);
        EXPECT_EQ(r.bytes[std::size_t(t.offset)], t.stored) << t.code << " row " << t.row;
    }

    // 302/304 levels: "Off" rows store 0.0; the list's type becomes the battery type.
    Record f;
    f.allVolts(12.4f);
    VoltagePageModel floats(304, f.data());
    floats.LoadFromSetup();
    // Choosing from the 24 V list of a 12 V month flips the type byte to 24 V, and the Off row
    // stores 0.0.
    floats.OnListChoice(112 + 2 * 3, 6);  // April's 24 V list, "Off"
    EXPECT_EQ(f.volts(3), 0.0f);
    EXPECT_EQ(f.bytes[35], 1);
    EXPECT_EQ(shownAt(floats, 3), (VoltMonthShown{BT_24V, 6}));
    floats.OnListChoice(111 + 2 * 3, 7);
    EXPECT_EQ(f.volts(3), 13.0f);
    EXPECT_EQ(f.bytes[35], 0);
    // Row 9 is past the float 12 V list's 9 rows and -1 is before its start, so both calls leave
    // the record as it was.
    floats.OnListChoice(111 + 2 * 3, 9);  // beyond the list: nothing
    floats.OnListChoice(112, -1);
    EXPECT_EQ(f.volts(3), 13.0f);
    EXPECT_EQ(f.volts(0), 12.4f);
    EXPECT_EQ(f.bytes[35], 0);

    // 305 user mode: a row beyond the table takes the month's default row.
    Record u;
    u.bytes[42] = 1;
    u.allCodes(130);
    VoltagePageModel user(305, u.data());
    user.LoadFromSetup();
    // The 305 12 V list has 8 rows, so row 8 is out of range and March takes its default row 3,
    // code 122.
    user.OnListChoice(111 + 2 * 2, 8);
    EXPECT_EQ(u.code(2), 122);
    EXPECT_EQ(shownAt(user, 2), (VoltMonthShown{BT_12V, 3}));

    // 305 change-all: the common level and every month's caption; month levels stay.
    Record a;
    a.bytes[42] = 2;
    a.common(120);
    a.allCodes(110);
    VoltagePageModel all(305, a.data());
    all.LoadFromSetup();
    // May's 24 V list at row 3 sets the common level to 244 and the type to 24 V. Every month's
    // caption follows, while the months' own codes stay 110.
    const VoltPageUpdate update = all.OnListChoice(112 + 2 * 4, 3);
    EXPECT_EQ(a.common(), 244);
    EXPECT_EQ(a.bytes[34], 1);
    EXPECT_EQ(codesOf(a), std::vector<int>(12, 110));
    EXPECT_TRUE(update.showMonths);
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(shownAt(all, m), (VoltMonthShown{BT_24V, 3})) << m;
}

}  // namespace
