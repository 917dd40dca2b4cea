#pragma once
// INI files read and written by the classic profile-file rules, which the version list and
// "updater.ini" are made for:
// - section and key names match in any case (ASCII and beyond, as the system's case folding does);
// - names and values lose their surrounding blanks and tabs; one pair of matching quotes around a
//   value is removed; nothing else is interpreted: ',', ';', '\' and '%' are ordinary characters;
// - the first section of a name and the first key of a name in it count, later copies are ignored;
// - a value is cut to the caller's buffer size less one character;
// - a missing file, section or key gives the default, whose trailing blanks are dropped.
// The file's text is UTF-16 (either byte order) or UTF-8 when it starts with a byte-order mark,
// otherwise the ANSI code page of the given country code (platform/AnsiCodec.h).
// QSettings is no substitute: it splits values at commas and reads escapes.

#include "platform/WinTypes.h"

#include <QtCore/QString>

// Copies the value into value, cut to size - 1 characters, and returns its length. size 0 gives an
// empty value and 0.
DWORD GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                              QString& value, DWORD size, const QString& fileName, int countryCode);

// The value's leading integer (blanks, a sign, decimal or "0x" hexadecimal digits, up to the first
// other character); the default when the key is missing or empty, 0 when no digits lead the value.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue,
                         const QString& fileName, int countryCode);

// Sets key to value in section, adding the section at the end and the key at the section's end when
// missing. A null value (QString()) removes the key; a null key removes the whole section. The file
// keeps its encoding (a new file is written in the ANSI code page) and is replaced only once the new
// text is complete on disk. FALSE when the file cannot be read or written.
BOOL WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& fileName, int countryCode);
