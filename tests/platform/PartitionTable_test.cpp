/*
 * Checks SetMbrPartitionType, which changes the type byte of the primary MBR entry whose start and
 * sector count match and reports whether it changed it, found it already set, or did not apply.
 * mbr builds sectors with 16-byte entries from offset 446 and the 55 AA signature at 510.
 */
#include "platform/PartitionTable.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    BYTE type;
    quint32 start;
    quint32 count;
};

// Each entry keeps its type at byte 4 and its start and count as little-endian 32-bit values at
// bytes 8 and 12; for entry 1 that is 466, 470 and 474.
QByteArray mbr(std::initializer_list<Entry> entries, bool signature = true, int size = 512)
{
    QByteArray s(size, '\0');
    int i = 0;
    for (const Entry& e : entries) {
        const int at = 446 + 16 * i++;
        s[at + 4] = char(e.type);
        for (int b = 0; b < 4; ++b) {
            s[at + 8 + b] = char(e.start >> (8 * b));
            s[at + 12 + b] = char(e.count >> (8 * b));
        }
    }
    // With signature false, bytes 510 and 511 stay zero and the sector is not taken as a partition
    // table.
    if (signature) {
        s[510] = char(0x55);
        s[511] = char(0xAA);
    }
    return s;
}

}  // namespace

// An 0xEE entry refuses the whole table even when another entry matches, a matching entry of type
// 0x0F or 0x00 is left alone, and a 4096-byte sector is handled like a 512-byte one.
TEST(PartitionTable, SetsTheTypeOnlyOfTheMatchingPrimaryEntry)
{
    const struct {
        const char* what;
        QByteArray sector;
        MbrTypeChange result;
        int changedEntry;
    } cases[] = {
        {"match in entry 2", mbr({{0x83, 2048, 1000}, {0x0B, 8192, 62325760}}), MbrTypeChange::Changed, 1},
        {"already FAT32 LBA", mbr({{0x0C, 8192, 62325760}}), MbrTypeChange::AlreadySet, -1},
        {"start differs", mbr({{0x0B, 8193, 62325760}}), MbrTypeChange::NotApplicable, -1},
        {"size differs", mbr({{0x0B, 8192, 62325759}}), MbrTypeChange::NotApplicable, -1},
        {"no 55 AA", mbr({{0x0B, 8192, 62325760}}, false), MbrTypeChange::NotApplicable, -1},
        {"GPT protective", mbr({{0xEE, 1, 0xFFFFFFFF}, {0x0B, 8192, 62325760}}), MbrTypeChange::NotApplicable,
         -1},
        {"logical partition inside an extended one", mbr({{0x83, 2048, 4096}, {0x0F, 8192, 62325760}}),
         MbrTypeChange::NotApplicable, -1},
        {"empty entry with the same numbers", mbr({{0x00, 8192, 62325760}}), MbrTypeChange::NotApplicable,
         -1},
        {"short buffer", QByteArray(300, '\0'), MbrTypeChange::NotApplicable, -1},
        {"4 KiB sector", mbr({{0x0B, 8192, 62325760}}, true, 4096), MbrTypeChange::Changed, 0},
    };
    // The sector is also compared byte for byte: only the matched entry's type may change, and
    // every other case leaves it untouched.
    for (const auto& c : cases) {
        QByteArray sector = c.sector;
        EXPECT_EQ(SetMbrPartitionType(&sector, 8192, 62325760, 0x0C), c.result) << c.what;
        QByteArray expected = c.sector;
        if (c.changedEntry >= 0)
            expected[446 + 16 * c.changedEntry + 4] = char(0x0C);
        EXPECT_EQ(sector, expected) << c.what;
    }
}
