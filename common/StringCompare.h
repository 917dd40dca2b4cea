#pragma once
// The case-insensitive ordering that the recording scan sorts stamps by and the LED editor sorts names by.

#include <QtCore/QString>

// <0, 0 or >0. Letters fold to lower case before comparing, so '_' (0x5F) sorts before every letter,
// as the device tools' own ordering has it; only A-Z fold, as in the C locale.
int CompareNoCase(const QString& a, const QString& b);
