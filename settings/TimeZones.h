#pragma once
// The device's time zone: the two lists the models choose from (texts shown as they stand, the same
// in every language) and how each model stores the chosen row in its record, with the row and value
// a model falls back to when its stored value is none of its rows.

#include "settings/OptionRowPage.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

inline constexpr int kGmtTimeZoneCount = 92;
inline constexpr int kHourTimeZoneCount = 25;
extern const char* const g_GmtTimeZones[kGmtTimeZoneCount];
extern const char* const g_HourTimeZones[kHourTimeZoneCount];

// Whether a model has a time-zone row (every model but 206 and unknown codes).
bool HasTimeZone(int code);
// The rows of a model's list in order; empty without a time-zone row.
QStringList TimeZoneRows(int code);

struct TimeZoneLoad {
    int row = -1;                      // the row shown
    std::vector<OptionWrite> repairs;  // already made in the record
};
// The row the record stands for; a value none of the rows stands for shows the fallback row and
// writes its value.
TimeZoneLoad LoadTimeZone(int code, BYTE* record);
// The write that stores a chosen row; none for a model without a time-zone row or a row outside
// its list.
std::optional<OptionWrite> TimeZoneWrite(int code, int row);
