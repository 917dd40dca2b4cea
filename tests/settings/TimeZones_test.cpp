// The time-zone lists and how each model stores the chosen row, with its fallbacks.

#include "settings/TimeZones.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Record = std::array<BYTE, 179>;

// Two distinct lists are checked row by row. Code 201 gives 92 rows, and 305 gives 25 rows that
// run from offset -12 to +12, so row 12 is offset zero. Codes 101 and 302 must return lists equal
// to those, and 206 has no list at all.
TEST(TimeZones, TablesHoldTheirTextsAsTheyStand)
{
    const QStringList gmt = TimeZoneRows(201);
    ASSERT_EQ(gmt.size(), 92);
    EXPECT_EQ(gmt[0], "(GMT-12:00) International Date Line West");
    EXPECT_EQ(gmt[4], "(GMT-08:00) Pacific Time (US && Canada)");
    EXPECT_EQ(gmt[65], "(GMT+05:45) Kathmandu");
    EXPECT_EQ(gmt[76], "(GMT+09:00) Seoul");
    EXPECT_EQ(gmt[90], "(GMT+13:00) Nuku'alofa");
    EXPECT_EQ(gmt[91], "(GMT+14:00) Line Islands: Kiritibati");
    const QStringList hours = TimeZoneRows(305);
    ASSERT_EQ(hours.size(), 25);
    EXPECT_EQ(hours[1], "(-11) Midway Island,Samoa");
    EXPECT_EQ(hours[4], "(-08) San francisco,Seattle,Vancouver");
    EXPECT_EQ(hours[5], "(-07) Mountain Time(US&&Canada),Arizona,Denver");
    EXPECT_EQ(hours[7], "(-05) Bogota,Lima,Washington,Ottawa");
    EXPECT_EQ(hours[9], "(-03) Sao Paulo, Buenos Aires");
    EXPECT_EQ(hours[12], "(00) Coordinated Universal Time,London,Lisbon");
    EXPECT_EQ(hours[21], "(+09) Seoul,Osaka,Sapporo,Tokyo");
    EXPECT_EQ(TimeZoneRows(101), gmt);
    EXPECT_EQ(TimeZoneRows(302), hours);
    // An empty list and a false HasTimeZone go together for a model without time zones.
    EXPECT_TRUE(TimeZoneRows(206).isEmpty());
    EXPECT_FALSE(HasTimeZone(206));
}

// Each case writes stored into a zeroed record, loads it, and checks both the row shown and the
// value left behind. For 305, 0xFB is -5 as a signed byte, which gives row 12 - 5 = 7. A stored 13
// is out of range, so it is rewritten to 9 and shown at row 21. Codes 101 and 102 keep the row
// plus 3, so a stored 2 would be row -1; it falls back to row 76 and is rewritten as 79.
TEST(TimeZones, LoadShowsTheRowOrFallsBack)
{
    struct Case {
        const char* name;
        int code;
        int offset;
        int width;
        int stored;
        int row;
        int after;
    } const cases[] = {
        {"305 -5", 305, 3, 1, 0xFB, 7, 0xFB}, {"305 13", 305, 3, 1, 13, 21, 9},
        {"306 +12", 306, 3, 1, 12, 24, 12},   {"205 -12", 205, 3, 1, 0xF4, 0, 0xF4},
        {"205 12", 205, 3, 1, 12, 24, 12},    {"205 -13", 205, 3, 1, 0xF3, 21, 9},
        {"201 92", 201, 3, 1, 92, 76, 76},    {"207 91", 207, 3, 1, 91, 91, 91},
        {"101 2", 101, 12, 1, 2, 76, 79},     {"102 94", 102, 12, 1, 94, 91, 94},
        {"101 95", 101, 12, 1, 95, 76, 79},   {"303 25", 303, 3, 1, 25, 21, 21},
        {"303 0", 303, 3, 1, 0, 0, 0},        {"302 -12", 302, 41, 4, -12, 0, -12},
        {"304 -13", 304, 41, 4, -13, 21, 9},  {"304 256", 304, 41, 4, 256, 21, 9},
    };
    for (const Case& c : cases) {
        Record record{};
        WriteOptionValue(record.data(), {c.offset, c.stored, c.width});
        const TimeZoneLoad load = LoadTimeZone(c.code, record.data());
        EXPECT_EQ(load.row, c.row) << c.name;
        // A one-byte field reads back as 0 to 255, so the expectation is masked to that range;
        // four-byte fields compare as signed values, such as -12.
        EXPECT_EQ(ReadOptionValue(record.data(), c.offset, c.width), c.width == 1 ? c.after & 0xFF : c.after)
            << c.name;
        // A repair is reported exactly when the load changed the stored value.
        EXPECT_EQ(load.repairs.empty(), c.stored == c.after) << c.name;
    }
}

// This is the inverse of the load: each row maps to the offset and value written, so 205 row 0
// becomes -12 and 101 row 0 becomes 3.
TEST(TimeZones, ChosenRowIsStoredInTheModelsCoding)
{
    struct Case {
        int code;
        int row;
        OptionWrite write;
    } const cases[] = {
        {101, 0, {12, 3}},  {102, 91, {12, 94}},    {201, 76, {3, 76}},
        {301, 0, {3, 0}},   {303, 12, {3, 12}},     {205, 0, {3, -12}},
        {306, 24, {3, 12}}, {302, 0, {41, -12, 4}}, {304, 21, {41, 9, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeZoneWrite(c.code, c.row), c.write) << c.code << " row " << c.row;
    // No write is given for a model without a list, or for a row past the end (305 has rows 0 to
    // 24).
    EXPECT_FALSE(TimeZoneWrite(206, 3));
    EXPECT_FALSE(TimeZoneWrite(305, 25));
    Record record{};
    // The four-byte -12 lands little-endian in two's complement, as F4 followed by three FF bytes.
    WriteOptionValue(record.data(), *TimeZoneWrite(302, 0));
    EXPECT_EQ((std::array<BYTE, 4>{record[41], record[42], record[43], record[44]}),
              (std::array<BYTE, 4>{0xF4, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
