// The device time: fields per model, the question, and that a declined time is never written.

#include "settings/DeviceTime.h"

#include "common/ProgramState.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Record = std::array<BYTE, 179>;

const QDateTime kTime(QDate(2014, 3, 5), QTime(7, 8, 40));

TEST(DeviceTime, FieldsPerModel)
{
    struct Case {
        int code;
        std::vector<std::pair<int, BYTE>> bytes;
    } const cases[] = {
        {204, {{19, 1}, {20, 0xDE}, {21, 0x07}, {22, 3}, {23, 5}, {24, 7}, {25, 8}}},
        {206, {{19, 1}, {20, 0xDE}, {21, 0x07}, {22, 3}, {23, 5}, {24, 7}, {25, 8}}},
        {205, {{19, 1}, {20, 0xDE}, {21, 0x07}, {22, 0}, {23, 0}, {24, 3}, {25, 5}, {26, 7}, {27, 8}}},
        {207, {{21, 1}, {22, 0xDE}, {23, 0x07}, {24, 3}, {25, 5}, {26, 7}, {27, 8}}},
        {301, {{20, 1}, {21, 0xDE}, {22, 0x07}, {23, 3}, {24, 5}, {25, 7}, {26, 8}}},
    };
    for (const Case& c : cases) {
        Record record;
        record.fill(0xAA);
        Record expected = record;
        for (auto [offset, value] : c.bytes)
            expected[std::size_t(offset)] = value;
        ApplyOptionWrites(record.data(), DeviceTimeWrites(c.code, kTime));
        EXPECT_EQ(record, expected) << c.code;
    }
    for (int code : {101, 201, 203, 302, 306})
        EXPECT_TRUE(DeviceTimeWrites(code, kTime).empty()) << code;
    EXPECT_EQ(DeviceTimeQuestion(kTime),
              "Time setting will be changed to 2014 Y 3 M 5 D 7 hr 8 min. Are you sure to change?");
}

TEST(DeviceTime, OnlyConfirmedTimesAreWritten)
{
    const QDateTime created(QDate(2020, 1, 2), QTime(3, 4, 0));
    EXPECT_EQ(InitialDeviceTime(created), created);
    Record record{};
    // Declined: nothing written, and the picker goes back to the time it was created with.
    EXPECT_FALSE(AnswerDeviceTime(204, record.data(), kTime, IDNO));
    EXPECT_FALSE(AnswerDeviceTime(204, record.data(), kTime, IDCANCEL));
    EXPECT_EQ(record, Record{});
    EXPECT_FALSE(g_TimeChangeConfirmed);
    EXPECT_EQ(SettledDeviceTime(created), created);
    ApplyDeviceTime(204, record.data(), kTime);  // OK after no confirmation writes nothing
    EXPECT_EQ(record, Record{});

    EXPECT_TRUE(AnswerDeviceTime(204, record.data(), kTime, IDYES));
    EXPECT_TRUE(g_TimeChangeConfirmed);
    EXPECT_EQ(g_ConfirmedDeviceTime, kTime.toSecsSinceEpoch());
    EXPECT_EQ(record[19], 1);
    EXPECT_EQ(record[25], 8);
    // A later declined time: the picker goes back to the confirmed one.
    const QDateTime later = kTime.addDays(1);
    EXPECT_FALSE(AnswerDeviceTime(204, record.data(), later, IDNO));
    EXPECT_EQ(record[23], 5);
    EXPECT_EQ(SettledDeviceTime(created), kTime);

    // OK writes the picker's time again and remembers it.
    record = {};
    ApplyDeviceTime(204, record.data(), kTime.addSecs(3600));
    EXPECT_EQ(record[19], 1);
    EXPECT_EQ(record[24], 8);
    EXPECT_EQ(g_ConfirmedDeviceTime, kTime.addSecs(3600).toSecsSinceEpoch());
    // A new picker while a confirmation stands starts with the confirmed time.
    EXPECT_EQ(InitialDeviceTime(created), kTime.addSecs(3600));
}

}  // namespace
