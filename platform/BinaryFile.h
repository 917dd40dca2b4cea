#pragma once
// A card file opened for reading only, read at explicit 64-bit positions. The readers of recording
// formats take whole blocks with it; a read that reaches past the end reports how many bytes were
// really there and zero-fills the rest, so a caller never sees stale buffer contents.

#include "platform/RandomAccessFile.h"

#include <QtCore/QString>

#include <cstdint>

class BinaryFile {
public:
    BinaryFile() = default;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    // The length taken when the file was opened.
    std::int64_t size() const { return m_size; }

    // Reads size bytes at pos into data. Returns the bytes read (fewer at the end of the file, the
    // rest of data zeroed), or -1 for a negative position or size, or a read error (data zeroed).
    std::int64_t readAt(std::int64_t pos, void* data, std::int64_t size);

    // Bytes delivered by every BinaryFile of the process so far; the benchmark reads it.
    static std::int64_t totalBytesRead();

private:
    RandomAccessFile m_file;
    std::int64_t m_size = -1;
};
