#pragma once
// The per-user key store of both programs: one INI file in the user's config folder
// (XDG_CONFIG_HOME honoured). Sub-keys keep their "Software\..." form; strings and DWORDs are stored
// with their type and never read as each other. Each write opens, does its one operation and flushes;
// reads share one parse of the file while it stays the same on disk (its size, times and inode).

#include "platform/WinTypes.h"

#include <QtCore/QString>

// The INI file both programs use.
QString registryIniPath();

// The player's own sub-key.
inline constexpr const char* kPlayerRegistryKey = "Software\\Kestrova Carvault PC Player";

BOOL RegSetString(const QString& subKey, const QString& valueName, const QString& text);
// Fails for a missing value, a value of another type or a text of 260 characters or more; text is
// then left as the caller had it.
BOOL RegGetString(const QString& subKey, const QString& valueName, QString& text);
BOOL RegSetDword(const QString& subKey, const QString& valueName, DWORD value);
// On failure *value keeps what the caller put there.
BOOL RegGetDword(const QString& subKey, const QString& valueName, DWORD* value);
