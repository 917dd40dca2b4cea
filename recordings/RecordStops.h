#pragma once
// The intervals in which the device stopped recording, from its "record_stop.info": a start and an end
// stamp per line.

#include <QtCore/QStringList>

struct RecordStops {
    QStringList starts;
    QStringList ends;  // same length as starts

    bool operator==(const RecordStops&) const = default;
};

// Lines of at least 31 characters give their first 15 characters as a start and their last 15 as an
// end, taken as they stand; shorter lines are ignored. A line ends at '\n', and a '\r' before it is not
// part of it. The text is read in the device's code page (countryCode). Nothing when the file cannot
// be opened.
RecordStops readRecordStops(const QString& path, int countryCode);
