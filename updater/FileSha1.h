#pragma once
// The SHA-1 of a file, as the version list writes it.

#include <QtCore/QString>

#include <functional>

// Bytes read per step: the file is never held whole in memory, and a cancel is seen after each step.
inline constexpr qint64 kSha1ChunkBytes = 1 << 20;

// Told after each step the bytes done and the file's size; false stops the reading.
using FileStepCallback = std::function<bool(qint64 done, qint64 total)>;

// 40 upper-case hexadecimal digits; empty when the file cannot be opened or read, or step stopped it.
QString Sha1OfFile(const QString& path, const FileStepCallback& step = {});

// Whether the file's SHA-1 is the listed one to the letter, which both the updater and the player's
// update check demand before a download may replace anything. A file that cannot be read (or whose
// reading step stopped) never matches, not even an empty listed value; the digest found (empty then)
// goes to *digest when given.
bool FileMatchesSha1(const QString& path, const QString& listed, QString* digest = nullptr,
                     const FileStepCallback& step = {});
