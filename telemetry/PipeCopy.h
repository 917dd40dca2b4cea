#pragma once
// Copies stretches of a recording into the repaired file at another place within the page than they
// hold in the source (a damaged stretch left out before them). The kernel's file-to-file copy
// writes such a stretch in pieces that miss the target's large boundaries, and a copy through this
// process's memory moves every byte twice; through a pipe of its own the source's pages are handed
// over without a copy and written into the target once, in pieces of the pipe's size that end on
// the target's boundaries of that size.

#include <cstdint>

class RandomAccessFile;

class PipeCopy {
public:
    enum class Result { Copied, Failed, Unsupported };

    PipeCopy() = default;
    ~PipeCopy();
    PipeCopy(const PipeCopy&) = delete;
    PipeCopy& operator=(const PipeCopy&) = delete;

    // Copies size bytes of source at from to target at to. Failed: the error is in
    // source.lastError(). Unsupported: nothing was copied, as the system cannot make the pipe or the
    // source's file system cannot hand its pages to one; the caller copies another way.
    Result copy(RandomAccessFile& source, RandomAccessFile& target, std::int64_t from, std::int64_t to,
                std::int64_t size);

private:
    bool open();
    void close();

    int m_read = -1;
    int m_write = -1;
    std::int64_t m_capacity = 0;
    bool m_unsupported = false;
};
