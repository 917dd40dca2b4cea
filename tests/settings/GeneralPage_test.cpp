// The general page's rows: titles and widgets per model, the simple rows' repairs, the LCD locks
// and the firmware text. Expectations are written from the page's description.

#include "settings/GeneralPage.h"

#include "platform/StringTable.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using Record = std::array<BYTE, 179>;

// Linear search over the whole vector, so an empty list gives false and a repeated id still counts
// once.
bool contains(const std::vector<UINT>& ids, UINT id)
{
    return std::ranges::find(ids, id) != ids.end();
}

// Each case stores a value in a zeroed record, loads the model's page, and checks which radio
// comes up checked and what value the record holds after the load. Where the value is in range it
// stays: "302 standby 4 is Always" keeps 4 and checks 230. Where it is not, the load rewrites it:
// "201 alarm 5" comes back as 0 with radio 211, and "302 standby 9" comes back as 2 with radio
// 228.
TEST(GeneralPage, SimpleRowsCheckAndRepairTheStoredValue)
{
    struct Case {
        const char* name;
        int code;
        bool qhd;
        int offset;
        int stored;
        UINT checked;  // 0: no radio of this field
        int after;
        // Bytes of the stored value; the protected-files rows hold theirs in 4 bytes, every other
        // case in 1.
        int width = 1;
    } const cases[] = {
        {"101 delete by date 7", 101, false, 46, 7, 200, 1},
        {"101 delete by date off", 101, false, 46, 0, 199, 0},
        {"201 alarm 5", 201, false, 12, 5, 211, 0},
        {"205 alarm at 11", 205, false, 11, 1, 212, 1},
        {"306 alarm 9", 306, false, 12, 9, 211, 0},
        {"302 standby 9", 302, false, 37, 9, 228, 2},
        {"302 standby 4 is Always", 302, false, 37, 4, 230, 4},
        {"304 standby 7", 304, false, 37, 7, 228, 1},
        {"305 standby at 35", 305, false, 35, 0, 227, 0},
        {"303 standby 25 s", 303, false, 28, 25, 228, 10},
        {"303 standby 0 is Always", 303, false, 28, 0, 227, 0},
        {"302 saver 3 is Type C", 302, false, 39, 3, 234, 3},
        {"304 saver 3", 304, false, 39, 3, 231, 0},
        {"306 saver at 37", 306, false, 37, 3, 231, 0},
        {"303 saver at 33", 303, false, 33, 2, 233, 2},
        {"302 brightness 9", 302, false, 38, 9, 236, 1},
        {"305 brightness 9", 305, false, 36, 9, 238, 3},
        {"303 brightness 0", 303, false, 32, 0, 236, 2},
        {"303 brightness 3 is High", 303, false, 32, 3, 237, 3},
        {"302 protected 15", 302, false, 49, 15, 240, 10, 4},
        {"304 protected 30", 304, false, 49, 30, 242, 30, 4},
        {"305 row 10 9", 305, false, 38, 9, 242, 3},
        {"306 row 10 5", 306, false, 38, 5, 244, 5},
        {"306 QHD row 10 5", 306, true, 38, 5, 239, 0},
        {"306 QHD row 10 3", 306, true, 38, 3, 242, 3},
    };
    for (const Case& c : cases) {
        // A fresh zeroed record per case, so a value written or repaired by one case cannot reach
        // the next.
        Record record{};
        WriteOptionValue(record.data(), {c.offset, c.stored, c.width});
        // The load may write into the record, which is why the stored value is read back after it
        // rather than taken from the case.
        const OptionLoad load = LoadOptionPage(GeneralPageRowsOf(c.code, c.qhd).model, record.data());
        EXPECT_TRUE(contains(load.checked, c.checked)) << c.name;
        EXPECT_EQ(ReadOptionValue(record.data(), c.offset, c.width), c.after) << c.name;
    }
}

// Checks, per model, each row's title by row number, the alternating highlight, the rows given to
// the time zone, date, path and firmware widgets, the lines list and the one plain row.
TEST(GeneralPage, RowsAndWidgetsPerModel)
{
    struct Case {
        int code;
        bool qhd;
        QStringList titles;          // rows 1 to 11, "" where none
        std::array<int, 4> widgets;  // time zone, date, path, firmware
        // Compared as a whole with rows.lines, so order and count both matter.
        std::vector<int> lines;
    };
    // Titles shared by several models, named once so that each case lists only its own rows.
    const QString del = "File Deletion Method", alarm = "Impact Sensing Alarm", tz = "Time Zone",
                  time = "Time setting", path = "File Saving Path", fw = "Firmware Version";
    const Case cases[] = {
        {101, false, {"Delete File By Date", tz, path, fw}, {2, 0, 3, 4}, {1, 2, 3, 4}},
        {203, false, {del, "", alarm, tz, path, fw}, {4, 0, 5, 6}, {2, 3, 4, 5}},
        {205, false, {del, "", alarm, tz, time, path, fw}, {4, 5, 6, 7}, {2, 3, 4, 5, 6}},
        {206, false, {del, "", alarm, time, path, fw}, {0, 4, 5, 6}, {2, 3, 4, 5}},
        {303,
         false,
         {del, "", alarm, tz, path, fw, "LCD Standby Time", "LCD Screen Saver", "LCD Brightness"},
         {4, 0, 5, 6},
         {2, 3, 4, 5, 6, 7, 8}},
        {306,
         true,
         {del, "", alarm, tz, path, fw, "LCD Standby Time", "LCD Screen Saver", "LCD Brightness",
          "Protected files"},
         {4, 0, 5, 6},
         {2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        const GeneralPageRows rows = GeneralPageRowsOf(c.code, c.qhd);
        QStringList titles;
        std::vector<bool> highlights;
        for (const OptionRow& row : rows.model.rows) {
            // Row numbers start at 1 and can skip; each gap is filled with "", so titles[i] always
            // belongs to row i + 1. For 203, row 3 comes after row 1, so one "" is added before
            // "Impact Sensing Alarm".
            while (titles.size() < row.number - 1)
                titles << "";
            titles << loadString(row.titleId);
            // Highlights are kept in model order, not row order, so the check below is about the
            // rows as listed.
            highlights.push_back(row.highlight);
        }
        EXPECT_EQ(titles, c.titles) << c.code;
        for (std::size_t i = 0; i < highlights.size(); ++i)
            EXPECT_EQ(highlights[i], i % 2 == 1) << c.code << " title " << i;
        // A 0 in the expected array means the model has no such widget row: 101 has no date row
        // and 206 no time zone row.
        EXPECT_EQ((std::array<int, 4>{rows.timeZoneRow, rows.dateRow, rows.pathRow, rows.firmwareRow}),
                  c.widgets)
            << c.code;
        EXPECT_EQ(rows.lines, c.lines) << c.code;
        // Only the 6100FHD's page leaves a banded radio row (its last, 11) plain.
        EXPECT_EQ(rows.plainRow, c.code == 306 ? 11 : 0) << c.code;
    }
}

TEST(GeneralPage, RadiosAndCaptionsOfTheLcdRows)
{
    // Gathers the radios with ids from 227 up, which in these cases are the LCD and
    // protected-files rows, as ids and captions in layout order.
    const auto radios = [](int code, bool qhd) {
        std::vector<UINT> ids;
        QStringList captions;
        for (const OptionRadioView& r : LayoutOptionPage(GeneralPageRowsOf(code, qhd).model).radios) {
            if (r.id >= 227) {
                ids.push_back(r.id);
                captions << loadString(r.captionId);
            }
        }
        return std::pair{ids, captions};
    };
    const auto [ids302, captions302] = radios(302, false);
    // 302's sixteen captions run through standby, saver, brightness and protected files in that
    // order, so a reordered row or caption shows here.
    EXPECT_EQ(captions302,
              (QStringList{"10 sec", "30 sec", "60 sec", "Always", "OFF", "Type A", "Type B", "Type C", "Low",
                           "Mid", "High", "Auto", "OFF", "Ten", "Twenty", "Thirty"}));
    const auto [ids304, captions304] = radios(304, false);
    // 304 has no radio 234, the id that holds "Type C" on 302's page in the first test.
    EXPECT_FALSE(contains(ids304, 234));
    const auto [ids303, captions303] = radios(303, false);
    // 303's standby row starts with "Always", unlike 302's, which ends with it.
    EXPECT_EQ(captions303, (QStringList{"Always", "10 sec", "30 sec", "60 sec", "OFF", "Type A", "Type B",
                                        "Low", "Mid", "High"}));
    const auto [ids306, captions306] = radios(306, false);
    // mid(11) skips the first eleven captions, leaving the tail of 306's rows; the QHD page below
    // keeps "Type C", "Type D", "Type E" and "OFF" but drops "Type A" and "Type B".
    EXPECT_EQ(captions306.mid(11), (QStringList{"Type C", "Type D", "Type E", "Type A", "Type B", "OFF"}));
    EXPECT_EQ(ids306.back(), 244u);
    const auto [idsQhd, captionsQhd] = radios(306, true);
    EXPECT_EQ(captionsQhd.mid(11), (QStringList{"Type C", "Type D", "Type E", "OFF"}));
    // Rows 10 and 11 of 306 are one group: a click in row 11 unchecks row 10.
    const OptionEffects click = ClickGeneralRadio(306, false, Record{}.data(), 243);
    // A click on 243 writes 4 at offset 38, the same byte that row 10's radios read in the first
    // test ("306 row 10 5" checks 244), which is why the two rows act as one group.
    EXPECT_EQ(click.writes, (std::vector<OptionWrite>{{38, 4}}));
    EXPECT_TRUE(contains(click.unchecked, 239));
    // The alarm and the 302 protected-files row.
    EXPECT_EQ(ClickGeneralRadio(205, false, Record{}.data(), 212).writes,
              (std::vector<OptionWrite>{{11, 1}}));
    // A click writes the radio's value with the row's width: 241 puts 20 into the 4 bytes at
    // offset 49.
    EXPECT_EQ(ClickGeneralRadio(302, false, Record{}.data(), 241).writes,
              (std::vector<OptionWrite>{{49, 20, 4}}));
    // The byte codes behind the four standby radios in order; 302 stores Always as 4 and 305
    // stores its first choice as 0, matching the first test's cases.
    EXPECT_EQ(LcdStandbyCodes(302), (std::array<BYTE, 4>{1, 2, 3, 4}));
    EXPECT_EQ(LcdStandbyCodes(305), (std::array<BYTE, 4>{0, 1, 2, 3}));
}

// Each case sets the standby and saver bytes, then clicks one radio. Accepted, the click makes
// exactly one write and checks the clicked radio. Refused, it adds one message and no write,
// unchecks the clicked radio and re-checks the radio of the stored value. For example, "302 Always
// while Type A" has saver 1 at 39 and standby 2 at 37, so Always (230) is refused and 228 comes
// back. 303 and 304's OFF show that some pairs have no lock.
TEST(GeneralPage, StandbyAndScreenSaverLockEachOther)
{
    struct Case {
        const char* name;
        int code;
        std::vector<std::pair<int, BYTE>> bytes;
        UINT click;
        UINT message;  // 0: accepted
        UINT checked;  // after a refusal: the radio of the stored value
    } const cases[] = {
        {"302 Always while Type A", 302, {{39, 1}, {37, 2}}, 230, kStayWhileSaverMessageId, 228},
        {"304 Always while Type B", 304, {{39, 2}, {37, 0}}, 230, kStayWhileSaverMessageId, 227},
        {"305 Always while Type A", 305, {{37, 1}, {35, 1}}, 230, kStayWhileSaverMessageId, 228},
        {"302 Always with saver off", 302, {{39, 0}, {37, 2}}, 230, 0, 0},
        {"303 Always while Type A", 303, {{33, 1}, {28, 10}}, 227, 0, 0},
        {"302 Type C while Always", 302, {{37, 4}, {39, 0}}, 234, kSaverWhileStayMessageId, 231},
        {"306 Type A while Always", 306, {{35, 3}, {37, 0}}, 232, kSaverWhileStayMessageId, 231},
        {"304 Type A with 30 sec", 304, {{37, 1}}, 232, 0, 0},
        {"304 OFF while Always", 304, {{37, 3}, {39, 2}}, 231, 0, 0},
    };
    for (const Case& c : cases) {
        Record record{};
        // Only the listed bytes are set; every other byte of the record stays zero.
        for (auto [offset, value] : c.bytes)
            record[std::size_t(offset)] = value;
        const OptionEffects effects = ClickGeneralRadio(c.code, false, record.data(), c.click);
        // Message id 0 marks an accepted click.
        if (c.message == 0) {
            EXPECT_TRUE(effects.messages.empty()) << c.name;
            EXPECT_EQ(effects.writes.size(), 1u) << c.name;
            EXPECT_EQ(effects.checked, std::vector<UINT>{c.click}) << c.name;
            continue;
        }
        EXPECT_EQ(effects.messages, std::vector<UINT>{c.message}) << c.name;
        EXPECT_TRUE(effects.writes.empty()) << c.name;
        EXPECT_EQ(effects.checked, std::vector<UINT>{c.checked}) << c.name;
        EXPECT_TRUE(contains(effects.unchecked, c.click)) << c.name;
    }
    // The message texts are compared character for character, quote marks included, so any change
    // to the string table must be made here too.
    EXPECT_EQ(loadString(kStayWhileSaverMessageId),
              QString::fromUtf8("Unable to select “STAY” of LCD Standby Time when LCD Screen Saver is set to "
                                "‘ON” "));
    EXPECT_EQ(loadString(kSaverWhileStayMessageId),
              QString::fromUtf8(
                  "Unable to select “ON” of LCD Screen Saver when LCD Standby Time is set to “STAY”."));
}

// The firmware text per model: 1xx models read offsets 10 and 11, the others offsets 0 and 1. Some
// 3xx models add a third number from offset 30, and 306 takes a different model name when qhd is
// set.
TEST(GeneralPage, FirmwareTextPerModel)
{
    struct Case {
        int code;
        bool qhd;
        std::vector<std::pair<int, BYTE>> bytes;
        QString text;
    } const cases[] = {
        {101, false, {{10, 12}, {11, 3}}, "FW Ver 2.3"},
        {102, false, {{10, 9}, {11, 1}}, "FW Ver 9.1"},
        {201, false, {{0, 1}, {1, 2}}, "KCV-110HD FW Ver 1.2"},
        {203, false, {{0, 1}, {1, 2}}, "KCV-110HD SPW FW Ver 1.2"},
        {205, false, {{0, 3}, {1, 4}}, "KCV-210L FW Ver 3.4"},
        {207, false, {{0, 3}, {1, 4}}, "KCV-1300HD FW Ver 3.4"},
        {301, false, {{0, 2}, {1, 0}}, "KCV-510HD FW Ver 2.0"},
        {303, false, {{0, 1}, {1, 2}, {30, 7}, {31, 3}}, "KCV-3300HD FW Ver 1.2.3"},
        {302, false, {{0, 2}, {1, 0}, {30, 9}}, "KCV-2300HD FW Ver 2.0.9"},
        {304, false, {{0, 2}, {1, 1}, {30, 0}}, "KCV-7100FHD FW Ver 2.1.0"},
        {305, false, {{0, 1}, {1, 0}, {30, 5}}, "KCV-5100FHD FW Ver 1.0.5"},
        {306, false, {{0, 1}, {1, 0}, {30, 5}}, "KCV-6100FHD(X1) FW Ver 1.0.5"},
        {306, true, {{0, 1}, {1, 0}, {30, 5}}, "KCV-8100QHD FW Ver 1.0.5"},
    };
    for (const Case& c : cases) {
        Record record{};
        // Bytes that are not listed stay zero, so each case sets only the version bytes its model
        // reads.
        for (auto [offset, value] : c.bytes)
            record[std::size_t(offset)] = value;
        EXPECT_EQ(GeneralFirmwareText(c.code, c.qhd, record.data()), c.text) << c.code;
    }
}

}  // namespace
