#pragma once
// Copies a stretch of a recording into the repaired file ahead of the walk that checks its chunk
// headers. The walk asks for the bytes it is about to look at and goes on as soon as they are copied
// (and so in the page cache). A long stretch is copied on a thread of its own, so that the disk
// streams on while the walk reads headers, as a plain copy would; a short one is copied by the
// caller as it asks, which costs no thread. Pieces grow from a small first one, so little is copied
// for nothing where the walk stops soon, and end on 64 KiB boundaries of the target: the kernel then
// fills the target's page cache in large pieces, as a copy of a whole file does (unaligned pieces cost
// a sixth more time in the kernel).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CopyAhead {
public:
    // Copies the source bytes [from, from + size) to their place in the target; false on failure.
    using CopyFunction = std::function<bool(std::int64_t from, std::int64_t size)>;
    enum class State { Copied, Pending, Failed };

    static constexpr std::int64_t kFirstPiece = 64 << 10;
    static constexpr std::int64_t kAlign = 64 << 10;
    static constexpr std::int64_t kLastPiece = 8 << 20;
    // A stretch copied this far by the caller goes on on a thread.
    static constexpr std::int64_t kThreadAfter = 2 << 20;

    // Copies from `from` towards limit, source byte s going to target byte s - shift; threaded false
    // keeps every copy on the caller's thread.
    CopyAhead(CopyFunction copy, std::int64_t from, std::int64_t limit, std::int64_t shift, bool threaded);
    ~CopyAhead();
    CopyAhead(const CopyAhead&) = delete;
    CopyAhead& operator=(const CopyAhead&) = delete;

    // Whether the source bytes before pos are copied, waiting at most `wait` for them on a thread.
    // Bytes past the limit are copied when asked for. Bytes already copied cost no lock and no wake-up
    // of the thread: the walk asks once per chunk.
    State request(std::int64_t pos, std::chrono::milliseconds wait);
    // Ends the copy once the piece in flight is done; returns the end of what was copied.
    std::int64_t stop();

private:
    void run();
    // pos moved up to the next boundary in the target, but not past the limit or what is asked for.
    std::int64_t aligned(std::int64_t pos, std::int64_t asked) const;

    CopyFunction m_copy;
    const std::int64_t m_limit;
    const std::int64_t m_shift;
    const bool m_threaded;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    std::int64_t m_from;
    // Written under the mutex, read without it where it is already far enough.
    std::atomic<std::int64_t> m_copied;
    std::int64_t m_wanted;
    // The thread waits for more to be asked for: it has copied up to the limit and what was asked.
    bool m_idle = false;
    std::int64_t m_piece = kFirstPiece;
    bool m_stop = false;
    bool m_failed = false;
};
