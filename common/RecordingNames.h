#pragma once
// The rules that read a recording's file name: its type prefix and camera, the kind of moment, the
// extension and the YYYYMMDD_HHMMSS stamp that keys one moment. Pure text rules; the few that depend on
// the device model read g_ModelCode.

#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVarLengthArray>

enum RecordingType : int {
    REC_TYPE_NONE = -1,
    REC_TYPE_DRIVE = 0,
    REC_TYPE_DRIVE_FRONT = 1,
    REC_TYPE_DRIVE_REAR = 2,
    REC_TYPE_PARKING = 3,
    REC_TYPE_PARKING_FRONT = 4,
    REC_TYPE_PARKING_REAR = 5,
    REC_TYPE_EVENT = 6,
    REC_TYPE_EVENT_FRONT = 7,
    REC_TYPE_EVENT_REAR = 8,
    REC_TYPE_MANUAL = 9,
    REC_TYPE_MANUAL_FRONT = 10,
    REC_TYPE_MANUAL_REAR = 11,
    REC_TYPE_PARKING_EVENT = 12,
    REC_TYPE_PARKING_EVENT_FRONT = 13,
    REC_TYPE_PARKING_EVENT_REAR = 14,
    REC_TYPE_DRF0 = 15,
    REC_TYPE_DRF1 = 16,
    REC_TYPE_TIMELAPSE_FRONT = 17,
    REC_TYPE_TIMELAPSE_REAR = 18,
};

enum RecordingCategory : int {
    REC_CAT_NONE = -1,
    REC_CAT_NORMAL = 0,
    REC_CAT_EVENT = 1,
    REC_CAT_PARKING = 2,
    REC_CAT_MANUAL = 3,
    REC_CAT_TIMELAPSE = 4,
};

enum RecordingExt : int {
    REC_EXT_NONE = -1,
    REC_EXT_AVI = 0,
    REC_EXT_MP4 = 1,
    REC_EXT_KSV = 2,
};

// Length of a name stamp, YYYYMMDD_HHMMSS.
inline constexpr int kStampLength = 15;

// The prefix of a type ("rec0_"), empty for REC_TYPE_NONE or an unknown value.
QString RecordingTypePrefix(RecordingType type);
// The category of a type, REC_CAT_NONE for an unknown value.
RecordingCategory RecordingTypeCategory(RecordingType type);

// Type from the file-name part of a path (no folder, no extension); prefix gets the text up to and
// including the first '_' (empty without one). Case-insensitive.
RecordingType GetRecordPrefixType(QString& prefix, const QString& path);

// Type of a file in the type-folder layout from its type folder and camera folder ("", "F" or "R").
// Exact names; any other pair gives an empty prefix and REC_TYPE_NONE.
RecordingType GetRecordPrefixFromFolder(QString& prefix, const QString& typeFolder, const QString& camera);

// Extension of the path's file name with its dot, as spelled; compared case-insensitively.
RecordingExt GetExtensionType(QString& ext, const QString& path);

// ext = text from the last '.' (the whole name without one); only all-lower or all-upper spellings count.
RecordingExt GetExtensionTypeOfName(const QString& name, QString& ext);

// Turns a flat-layout file name into its stamp; returns the category, or REC_CAT_NONE with the name
// unchanged for an unknown type or extension.
RecordingCategory StripRecordName(RecordingType type, QString& name, RecordingExt ext);

// Turns a type-folder-layout file name (YYMMDD-HHMMSS around its first '-') into its stamp.
RecordingCategory RecordNameToStamp(QString& name, RecordingType type, RecordingExt ext);

// A stamp made on the stack: a scan looks most stamps up and keeps only the first of each moment.
using StampText = QVarLengthArray<char16_t, 64>;
// The same two rules with the stamp written into stamp, the name left as it is; for REC_CAT_NONE the
// stamp is left untouched.
RecordingCategory StripRecordName(RecordingType type, QStringView name, RecordingExt ext, StampText& stamp);
RecordingCategory RecordNameToStamp(QStringView name, RecordingType type, RecordingExt ext, StampText& stamp);

// The list's date and time (YYYY-MM-DD HH:MM:SS) back into a stamp.
void NormalizeStampText(QString& text);
