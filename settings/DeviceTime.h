#pragma once
// The device time that the general page sets from the PC (codes 204-207 and 301): the record's
// time-changed flag and time fields, the question asked before a change is taken, and the time the
// picker shows while no change is pending. A declined change is never written: the picker goes
// back to the last confirmed time, so OK only ever finds a time the user agreed to.

#include "settings/OptionRowPage.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

// The last confirmed or applied device time, in seconds since the epoch; kept across dialogs.
// Written by the general page (settings/); g_TimeChangeConfirmed says whether it was confirmed since
// the settings dialog opened.
extern qint64 g_ConfirmedDeviceTime;
extern BOOL g_TimeChangeConfirmed;

bool HasDeviceTime(int code);

// The writes that store a local time: the flag 1, the full year (32 bits for 205, else 16), month,
// day, hour and minute. None for a model without the time row.
std::vector<OptionWrite> DeviceTimeWrites(int code, const QDateTime& time);

// The question asked before a picked time is taken.
QString DeviceTimeQuestion(const QDateTime& time);

// The time a new picker starts with.
QDateTime InitialDeviceTime(const QDateTime& now);
// The time the picker shows while no change is pending: the last time confirmed since the dialog
// opened, else the time the picker was created with.
QDateTime SettledDeviceTime(const QDateTime& deviceTime);

// The answer to the question for a picked time. IDYES writes the time, remembers it and sets
// g_TimeChangeConfirmed; any other answer changes nothing. Returns whether the time was taken.
bool AnswerDeviceTime(int code, BYTE* record, const QDateTime& time, int answer);

// OK of the dialog: once a change was confirmed, the picker's time is written again and remembered;
// otherwise nothing happens.
void ApplyDeviceTime(int code, BYTE* record, const QDateTime& pickerTime);
