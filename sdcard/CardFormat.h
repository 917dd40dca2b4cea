#pragma once
// The SD card dialog's format command without the dialog: formats the card by model and card size,
// then fills it with the model's recording files and, on time-lapse cards, creates "Info", all in one
// exclusive raw session on the unmounted volume.

#include "platform/RawVolume.h"
#include "platform/VolumeGuard.h"
#include "platform/VolumeRef.h"
#include "platform/WinTypes.h"

// recordFileSizes: what CFat32Format::GetRecordFileSizes gave while the card was still mounted.
// cardTotalBytes: the card's total size from its mounted file system, 0 when it had none readable.
// TRUE on success; FALSE with the failing step in g_Fat32Error (0 when "Info" could not be created).
BOOL FormatCardVolume(const VolumeRef& volume, const DWORD recordFileSizes[2], ULONGLONG cardTotalBytes,
                      const DeviceRoots& roots = DeviceRoots());
// The same on a volume the caller holds open (zero-fill, formats and label on one descriptor); it is
// flushed and left open.
BOOL FormatCardVolume(RawVolume& volume, const DWORD recordFileSizes[2], ULONGLONG cardTotalBytes);
