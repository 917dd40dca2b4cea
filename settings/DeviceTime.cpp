/*
 * Keeps the confirmed device time in two globals, which StateReset returns to zero and FALSE.
 * Turns a time into option writes at offsets that depend on the model. AnswerDeviceTime is the
 * only call that sets the confirmation. ApplyDeviceTime, InitialDeviceTime and SettledDeviceTime
 * only act on it or read it, so the question must be answered yes before OK or the picker can see
 * a change.
 */
#include "settings/DeviceTime.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "platform/StateReset.h"
#include "platform/StringTable.h"

#include <optional>

qint64 g_ConfirmedDeviceTime = 0;
BOOL g_TimeChangeConfirmed = FALSE;

namespace {

StateReset reset([] {
    g_ConfirmedDeviceTime = 0;
    g_TimeChangeConfirmed = FALSE;
});

constexpr UINT kQuestionId = 3440;

// Record offsets: the flag byte, the year and its width in bytes, then the month, with day, hour
// and minute in the three bytes after it. For 210HD that is flag 19, year 20-21, month 22, day 23,
// hour 24 and minute 25.
struct TimeFields {
    int flag;
    int year;
    int yearWidth;
    int month;  // day, hour and minute follow it
};

std::optional<TimeFields> fieldsOf(int code)
{
    switch (code) {
        case MODEL_210HD:
        case MODEL_260HD:
            return TimeFields{19, 20, 2, 22};
        case MODEL_210L:
            return TimeFields{19, 20, 4, 24};
        case MODEL_1300HD:
            return TimeFields{21, 22, 2, 24};
        case MODEL_510HD:
            return TimeFields{20, 21, 2, 23};
        default:
            return std::nullopt;
    }
}

}  // namespace

bool HasDeviceTime(int code)
{
    return fieldsOf(code).has_value();
}

std::vector<OptionWrite> DeviceTimeWrites(int code, const QDateTime& time)
{
    const std::optional<TimeFields> fields = fieldsOf(code);
    if (!fields)
        return {};
    // The fields are taken in local time, the same time the question shows.
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    std::vector<OptionWrite> writes = {{fields->flag, 1}};
    if (fields->yearWidth == 4) {
        writes.push_back({fields->year, date.year(), 4});
    } else {
        // A two-byte year is split low byte first: 2024 (0x07E8) writes 0xE8 at year and 0x07 at
        // year + 1.
        writes.push_back({fields->year, date.year() & 0xFF});
        writes.push_back({fields->year + 1, (date.year() >> 8) & 0xFF});
    }
    writes.push_back({fields->month, date.month()});
    writes.push_back({fields->month + 1, date.day()});
    writes.push_back({fields->month + 2, clock.hour()});
    writes.push_back({fields->month + 3, clock.minute()});
    return writes;
}

QString DeviceTimeQuestion(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    // The loaded string is the format, and it takes year, month, day, hour and minute as ints.
    return QString::asprintf(loadString(kQuestionId).toUtf8().constData(), local.date().year(),
                             local.date().month(), local.date().day(), local.time().hour(),
                             local.time().minute());
}

QDateTime InitialDeviceTime(const QDateTime& now)
{
    // The confirmed time comes back in whole seconds, so any milliseconds of the picked time are
    // gone.
    return g_TimeChangeConfirmed ? QDateTime::fromSecsSinceEpoch(g_ConfirmedDeviceTime) : now;
}

QDateTime SettledDeviceTime(const QDateTime& deviceTime)
{
    return g_TimeChangeConfirmed ? QDateTime::fromSecsSinceEpoch(g_ConfirmedDeviceTime) : deviceTime;
}

bool AnswerDeviceTime(int code, BYTE* record, const QDateTime& time, int answer)
{
    // A declined answer, or a model without time fields, leaves both the record and the
    // confirmation untouched.
    if (answer != IDYES || !HasDeviceTime(code))
        return false;
    ApplyOptionWrites(record, DeviceTimeWrites(code, time));
    g_ConfirmedDeviceTime = time.toSecsSinceEpoch();
    g_TimeChangeConfirmed = TRUE;
    return true;
}

void ApplyDeviceTime(int code, BYTE* record, const QDateTime& pickerTime)
{
    // Unless the question was answered yes since the last reset, OK leaves the record's time
    // fields as they are.
    if (!g_TimeChangeConfirmed || !HasDeviceTime(code))
        return;
    ApplyOptionWrites(record, DeviceTimeWrites(code, pickerTime));
    g_ConfirmedDeviceTime = pickerTime.toSecsSinceEpoch();
}
