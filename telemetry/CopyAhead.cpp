/*
 * Runs a caller-supplied copy over a source range in pieces that double from kFirstPiece up to
 * kLastPiece and end on kAlign boundaries of the target. request() copies inline until
 * kThreadAfter bytes are done, then hands the rest to a worker thread. m_copied is the shared
 * frontier, stored with release order, so request() can answer without the mutex once it is far
 * enough. m_wanted lets the walk push the worker past m_limit.
 */
#include "telemetry/CopyAhead.h"

#include <algorithm>
#include <utility>

CopyAhead::CopyAhead(CopyFunction copy, std::int64_t from, std::int64_t limit, std::int64_t shift,
                     bool threaded)
    : m_copy(std::move(copy)),
      m_limit(limit),
      m_shift(shift),
      m_threaded(threaded),
      m_from(from),
      m_copied(from),
      m_wanted(from)
{
}

std::int64_t CopyAhead::aligned(std::int64_t pos, std::int64_t asked) const
{
    // The second modulo keeps rest in [0, kAlign) when pos - shift is negative: pos 100 with shift
    // 200 gives -100 % 65536 = -100, then 65436, so up = 200, which is target byte 0.
    const std::int64_t rest = ((pos - m_shift) % kAlign + kAlign) % kAlign;
    const std::int64_t up = rest == 0 ? pos : pos + kAlign - rest;
    // The boundary is capped at the larger of the limit and the request, but the result never
    // falls below pos.
    return std::max(pos, std::min(up, std::max(m_limit, asked)));
}

CopyAhead::~CopyAhead()
{
    stop();
}

CopyAhead::State CopyAhead::request(std::int64_t pos, std::chrono::milliseconds wait)
{
    if (m_copied.load(std::memory_order_acquire) >= pos)
        return State::Copied;
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable()) {
        // On the caller's thread: what is asked for, and at least the next piece up to the limit.
        std::int64_t copied = m_copied.load(std::memory_order_relaxed);
        while (!m_failed && copied < pos) {
            // Each piece covers at least up to pos, otherwise the next piece size up to the limit,
            // then is stretched to a target boundary.
            const std::int64_t n =
                aligned(std::max(pos, copied + std::min(m_piece, m_limit - copied)), pos) - copied;
            if (!m_copy(copied, n)) {
                m_failed = true;
                break;
            }
            copied += n;
            m_copied.store(copied, std::memory_order_release);
            m_piece = std::min(m_piece * 2, kLastPiece);
        }
        if (m_failed)
            return State::Failed;
        // The worker starts only after the inline copy has gone kThreadAfter past the start, and
        // only while the limit is still ahead.
        if (m_threaded && !m_stop && copied - m_from >= kThreadAfter && copied < m_limit)
            m_thread = std::thread([this] { run(); });
        return State::Copied;
    }
    if (pos > m_wanted) {
        m_wanted = pos;
        // Only a thread that has run out of work needs waking; one still copying sees the new goal
        // after its piece.
        if (m_idle)
            m_changed.notify_all();
    }
    m_changed.wait_for(lock, wait,
                       [&] { return m_failed || m_copied.load(std::memory_order_relaxed) >= pos; });
    if (m_copied.load(std::memory_order_relaxed) >= pos)
        return State::Copied;
    return m_failed ? State::Failed : State::Pending;
}

std::int64_t CopyAhead::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return m_failed ? -1 : m_copied.load();
}

void CopyAhead::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        const std::int64_t goal = std::max(m_limit, m_wanted);
        const std::int64_t from = m_copied.load(std::memory_order_relaxed);
        if (from >= goal) {
            m_idle = true;
            m_changed.wait(lock);
            m_idle = false;
            continue;
        }
        const std::int64_t n = aligned(std::min(from + m_piece, goal), goal) - from;
        // The copy runs unlocked so request() can record a new goal and wait in the meantime.
        lock.unlock();
        const bool ok = m_copy(from, n);
        lock.lock();
        if (!ok) {
            m_failed = true;
            m_changed.notify_all();
            return;
        }
        m_copied.store(from + n, std::memory_order_release);
        m_piece = std::min(m_piece * 2, kLastPiece);
        m_changed.notify_all();
    }
}
