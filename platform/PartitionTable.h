#pragma once
// The partition type byte in a disk's master boot record, changed only where the table plainly
// describes the volume: a primary entry with the volume's start and length. GPT disks, logical
// partitions and sectors without a table are left as they are.

#include "platform/WinTypes.h"

#include <QtCore/QByteArray>

enum class MbrTypeChange { Changed, AlreadySet, NotApplicable };

// sector: the disk's sector 0 (at least 512 bytes); start and count in the disk's logical sectors.
MbrTypeChange SetMbrPartitionType(QByteArray* sector, quint64 startSector, quint64 sectorCount, BYTE type);
