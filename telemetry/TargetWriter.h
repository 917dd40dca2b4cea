#pragma once
// Collects writes that move forward through a file and hands them to the system in large blocks.
// A position past the end written so far leaves a gap that reads as zero.

#include <cstdint>
#include <memory>

class RandomAccessFile;

class TargetWriter {
public:
    explicit TargetWriter(std::int64_t blockSize = 512 << 10);
    ~TargetWriter();

    void attach(RandomAccessFile* file);
    // pos must not lie before end(); false once any write failed.
    bool write(std::int64_t pos, const void* data, std::int64_t size);
    bool flush();
    // Hands over what is held back and takes everything before pos as written by someone else,
    // so that no gap is filled over it.
    bool skipTo(std::int64_t pos);
    // The end of everything written so far, held back or not.
    std::int64_t end() const { return m_end; }
    bool failed() const { return m_failed; }

private:
    RandomAccessFile* m_file = nullptr;
    std::int64_t m_capacity;
    std::unique_ptr<char[]> m_data;
    std::int64_t m_start = 0;  // file position of m_data[0]
    std::int64_t m_used = 0;
    std::int64_t m_end = 0;
    bool m_failed = false;
};
