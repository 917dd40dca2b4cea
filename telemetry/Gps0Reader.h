#pragma once
// The "gps0" block that some devices write into the recording: the first "gps0" tag in the file, then
// scrambled data in which each record of 311 bytes begins 2 bytes before an "XKZD" tag.
//
// The file is searched in large blocks and only the fields of each record are kept, so a recording of
// any length costs one pass; the result stays cached until the path, size or modification time changes.

#include "telemetry/GpsFix.h"

#include <QtCore/QString>

#include <cstdint>
#include <vector>

inline constexpr int kGps0RecordBytes = 311;
inline constexpr int kGps0KeySearchBytes = 4096;

class Gps0Reader {
public:
    // One record's answer: its position and speed, valid when its status is 3. usable is false when
    // a field is not a finite number in range; such a record answers the invalid fix.
    struct Record {
        GpsFix fix;
        bool usable = false;
    };

    // The records of path in file order; empty when the file cannot be read or holds none.
    const std::vector<Record>& records(const QString& path);

    // Decodes one unscrambled record.
    static Record decodeRecord(const char* record);
    // The byte the data after a "gps0" tag is scrambled with, read from the data itself: the one that
    // turns the first scrambled record tag into "XKZD". data starts right after the tag; its first
    // two bytes are not scrambled. kGps0XorKey when no tag is found in the first kGps0KeySearchBytes.
    static std::uint8_t scrambleKey(const char* data, std::int64_t size);

private:
    QString m_path;
    std::int64_t m_size = -1;
    std::int64_t m_mtimeNs = -1;
    bool m_cached = false;
    std::vector<Record> m_records;
};
