#pragma once
// The SHA-1 of a file, as the version list writes it.

#include <QtCore/QString>

// Bytes read per step: the file is never held whole in memory.
inline constexpr qint64 kSha1ChunkBytes = 1 << 20;

// 40 upper-case hexadecimal digits; empty when the file cannot be opened or read.
QString Sha1OfFile(const QString& path);
