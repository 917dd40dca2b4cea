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
    const std::int64_t rest = ((pos - m_shift) % kAlign + kAlign) % kAlign;
    const std::int64_t up = rest == 0 ? pos : pos + kAlign - rest;
    return std::max(pos, std::min(up, std::max(m_limit, asked)));
}

CopyAhead::~CopyAhead()
{
    stop();
}

CopyAhead::State CopyAhead::request(std::int64_t pos, std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable()) {
        // On the caller's thread: what is asked for, and at least the next piece up to the limit.
        while (!m_failed && m_copied < pos) {
            const std::int64_t n =
                aligned(std::max(pos, m_copied + std::min(m_piece, m_limit - m_copied)), pos) - m_copied;
            if (!m_copy(m_copied, n)) {
                m_failed = true;
                break;
            }
            m_copied += n;
            m_piece = std::min(m_piece * 2, kLastPiece);
        }
        if (m_failed)
            return State::Failed;
        if (m_threaded && !m_stop && m_copied - m_from >= kThreadAfter && m_copied < m_limit)
            m_thread = std::thread([this] { run(); });
        return State::Copied;
    }
    if (pos > m_wanted) {
        m_wanted = pos;
        m_changed.notify_all();
    }
    m_changed.wait_for(lock, wait, [&] { return m_failed || m_copied >= pos; });
    if (m_copied >= pos)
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
    return m_failed ? -1 : m_copied;
}

void CopyAhead::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        const std::int64_t goal = std::max(m_limit, m_wanted);
        if (m_copied >= goal) {
            m_changed.wait(lock);
            continue;
        }
        const std::int64_t from = m_copied;
        const std::int64_t n = aligned(std::min(from + m_piece, goal), goal) - from;
        lock.unlock();
        const bool ok = m_copy(from, n);
        lock.lock();
        if (!ok) {
            m_failed = true;
            m_changed.notify_all();
            return;
        }
        m_copied = from + n;
        m_piece = std::min(m_piece * 2, kLastPiece);
        m_changed.notify_all();
    }
}
