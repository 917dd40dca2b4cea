#include "recordings/MediaClock.h"

#include <algorithm>
#include <cmath>

void MediaClock::told(qint64 ms, qint64 nowMs)
{
    m_toldMs = ms;
    m_toldAtMs = nowMs;
}

void MediaClock::forget()
{
    m_toldMs = -1;
    m_givenMs = -1;
}

qint64 MediaClock::at(qint64 nowMs, double rate)
{
    if (m_toldMs < 0)
        return -1;
    const double speed = rate > 0 ? rate : 0;
    const qint64 since = std::clamp<qint64>(nowMs - m_toldAtMs, 0, kReachMs);
    qint64 ms = m_toldMs + qint64(std::llround(double(since) * speed));
    // A little behind what was given: the engine's clock and the wall clock parted by a few
    // milliseconds, not the moment moving back (a seek forgets first).
    if (ms < m_givenMs && m_givenMs - ms <= qint64(std::llround(double(kHoldMs) * std::max(speed, 1.0))))
        ms = m_givenMs;
    m_givenMs = ms;
    return ms;
}

bool MediaClock::silent(qint64 nowMs) const
{
    return m_toldMs < 0 || nowMs - m_toldAtMs > 4 * kReachMs;
}
