/*
 * Changes the type byte of one primary entry in a disk's sector 0. It refuses any sector without
 * the 0x55 0xAA signature at bytes 510 and 511, and any table with a GPT protective entry. It then
 * changes the first entry whose start and length equal the volume's.
 */
#include "platform/PartitionTable.h"

#include <QtCore/QtEndian>

namespace {

// The table starts at byte 446 and holds four 16-byte entries: the type sits at +4, the first
// sector at +8 and the sector count at +12.
constexpr int kTableOffset = 446;
constexpr int kEntrySize = 16;
constexpr BYTE kGptProtective = 0xEE;

quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

bool isExtended(BYTE type)
{
    return type == 0x05 || type == 0x0F || type == 0x85;
}

}  // namespace

MbrTypeChange SetMbrPartitionType(QByteArray* sector, quint64 startSector, quint64 sectorCount, BYTE type)
{
    if (sector->size() < 512 || BYTE(sector->at(510)) != 0x55 || BYTE(sector->at(511)) != 0xAA)
        return MbrTypeChange::NotApplicable;
    for (int i = 0; i < 4; ++i) {
        if (BYTE(sector->at(kTableOffset + i * kEntrySize + 4)) == kGptProtective)
            return MbrTypeChange::NotApplicable;
    }
    for (int i = 0; i < 4; ++i) {
        const int entry = kTableOffset + i * kEntrySize;
        const BYTE current = BYTE(sector->at(entry + 4));
        // Skipping empty slots and extended containers means only a primary entry is ever changed.
        if (current == 0 || isExtended(current))
            continue;
        // The 32-bit fields are widened for the comparison, so a volume starting or sized at 2^32
        // sectors or more never matches.
        if (le32(*sector, entry + 8) != startSector || le32(*sector, entry + 12) != sectorCount)
            continue;
        if (current == type)
            return MbrTypeChange::AlreadySet;
        (*sector)[entry + 4] = char(type);
        // Only the caller's buffer changes; nothing here writes to a disk.
        return MbrTypeChange::Changed;
    }
    return MbrTypeChange::NotApplicable;
}
