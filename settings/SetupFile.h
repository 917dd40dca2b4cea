#pragma once
// The card's settings file: Setup/DVR_setup.bin for codes 101 and 102, Setup/setup.bin for every other
// code, holding the model's record from offset 0 and nothing else (code 304 in its 89-byte form).
// Reads open an existing file only. Writes replace the file through a temporary file in the same
// folder, so a failed write leaves the old file as it was; every failure comes back with its text.

#include "platform/WinTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class CStructSetup;

struct SetupFileResult {
    bool ok = false;
    int bytes = 0;      // bytes of the file form read or written
    QString path;       // the file as named on the card
    QString errorText;  // empty on success
};

// File size of a model code's settings (the model table's), 0 for an unknown code.
int SetupFileSize(int code);
// "DVR_setup.bin" for codes 101 and 102, else "setup.bin".
QString SetupFileName(int code);
// The open card's settings file of a code: g_DvrSetupPath or g_SetupPath.
QString SetupPathOf(int code);

// Bytes of the in-memory record of a model code (179 for 302 and 304), 0 for an unknown code.
int SetupRecordMemorySize(int code);
// The store's current record of a code: 102 by g_CountryCode, 304 shares m_Current302. Null when
// the code has none.
BYTE* CurrentRecordOf(CStructSetup& store, int code);
// The default that Init copies over the current record: 301 by byte 0 of its current record. Null
// for codes without Init (101, 102) and unknown codes.
const BYTE* InitDefaultOf(const CStructSetup& store, int code);

// Reads the file into record with one read of the file size (304 through SerializeRecord304 with
// template304). A short file fills only what it holds.
SetupFileResult ReadSetupFile(const QString& path, int code, BYTE* record, const BYTE* template304);
// Replaces the file by bytes through a temporary file beside it, renamed over the old one only once
// every byte is written.
SetupFileResult WriteSetupBytes(const QString& path, const QByteArray& bytes);
// Writes the record's file form. With inPlace the file must exist, and bytes beyond the record
// survive untouched: only the record's own bytes are read and written; without it the file is created
// or replaced by exactly the record. A link in the file's place is replaced, never written through. A
// 304 record is left in file form, as SerializeRecord304 leaves it.
SetupFileResult WriteSetupFile(const QString& path, int code, BYTE* record, bool inPlace);

// The settings dialog's read: the current record of the code, 304 with the template m_Default304.
SetupFileResult ReadSetupRecord(CStructSetup& store, int code, const QString& path);
// The settings dialog's save: stamps "Q7PC" on a 303 record, writes the current record and, for a
// 304 file while g_TimeLapseMode is 0, copies the written file to g_LocalSetupPath.
SetupFileResult SaveSetupRecord(CStructSetup& store, int code, const QString& path);
// Init: copies the code's default over its current record; 203 and 206 then mark both Wi-Fi groups
// changed, 306 on a QHD card takes model byte 81. FALSE for codes without Init.
BOOL ApplyInitDefaults(CStructSetup& store, int code);
