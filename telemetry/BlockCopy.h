#pragma once
// Copies a stretch of a recording into the repaired file through this process's memory, block by
// block, while the walk reads the chunk headers out of the same blocks: a run of intact chunks costs
// one read a block and a few writes, whatever file systems the source and the target lie on, and no
// call of the system per chunk header. The source is read front to back from the start given, so the
// system's read-ahead keeps the disk busy while a block is written.
// The walk keeps what it has checked (keep), and only kept bytes are written: source byte s goes to
// target byte s - shift. Bytes at or past the length read as zero and are not written; the target
// holds zeros there as a gap.

#include <cstdint>
#include <memory>

class RandomAccessFile;

class BlockCopy {
public:
    // Blocks of this size are read; they end on its multiples in the target.
    static constexpr std::int64_t kBlock = 256 << 10;
    // They are written in pieces of at most this size, which end on its multiples in the target. Larger
    // writes make the system's cache of the target take larger pages, which it was slower to make
    // where the pages are fresh: the same copy took half again as much processor time in writes of
    // 256 KiB, and as much in writes of 64 KiB as the system's own file-to-file copy.
    static constexpr std::int64_t kWritePiece = 128 << 10;

    // maxView: the largest view asked for.
    explicit BlockCopy(std::int64_t maxView);
    ~BlockCopy();
    BlockCopy(const BlockCopy&) = delete;
    BlockCopy& operator=(const BlockCopy&) = delete;

    // Starts a copy at the source's byte from, which goes to the target's byte from - shift; the
    // source is taken to end at length.
    void start(RandomAccessFile* source, RandomAccessFile* target, std::int64_t length, std::int64_t from,
               std::int64_t shift);

    // Bytes [pos, pos + size) of the source, pos not before what is kept; *available tells how many
    // of them lie before the length. The pointer stays valid until the next call. Null on a read or
    // write error, or a size above the largest view given at construction.
    const char* view(std::int64_t pos, std::int64_t size, std::int64_t* available = nullptr);
    // Keeps the source bytes from the end of what is kept up to end; false on a read or write error.
    bool keep(std::int64_t end);
    // Keeps the one byte at the end of what is kept as a zero, whatever the source holds there.
    bool keepZero();
    // Writes out what is kept and not yet written; false on a write error.
    bool flush();

    std::int64_t kept() const { return m_kept; }
    // Bytes [pos, pos + size) of the source where the buffer holds them already, else null; reads
    // nothing and moves nothing.
    const char* held(std::int64_t pos, std::int64_t size) const
    {
        return m_source && pos >= m_start && pos + size <= m_start + m_valid ? m_data.get() + (pos - m_start)
                                                                             : nullptr;
    }

private:
    // The buffer then holds the source from pos on, as far as the next block boundary; the bytes
    // held from pos on are kept in place of being read again.
    bool refill(std::int64_t pos);

    RandomAccessFile* m_source = nullptr;
    RandomAccessFile* m_target = nullptr;
    std::int64_t m_maxView;
    std::int64_t m_capacity;
    std::unique_ptr<char[]> m_data;
    std::int64_t m_length = 0;
    std::int64_t m_shift = 0;
    std::int64_t m_start = 0;  // source position of m_data[0]
    std::int64_t m_valid = 0;  // bytes of m_data read from the source
    std::int64_t m_written = 0;
    std::int64_t m_kept = 0;
    bool m_failed = false;
};
