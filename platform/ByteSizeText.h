#pragma once
// Byte counts as the shell's short size text writes them: "532 bytes", "1.30 KB", "22.9 KB",
// "2.28 MB": below 1024 the exact count, above it three significant digits in powers of 1024,
// cut (never rounded) toward zero, with a '.' as the decimal point.

#include <QtCore/QString>

QString StrFormatByteSize(quint64 bytes);
