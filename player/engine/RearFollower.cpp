/*
 * Tellings come from the engine's threads and are stored atomically per player. On one thread,
 * rearRate projects both tellings to now and picks the rear's rate. m_moving keeps it moving until
 * it passes the narrower stop threshold.
 */
#include "player/engine/RearFollower.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void RearFollower::told(int channel, qint64 ms, qint64 nowMs)
{
    if (channel != kFront && channel != kRear)
        return;
    m_toldAtMs[channel].store(nowMs);
    m_toldMs[channel].store(ms);
}

void RearFollower::forget()
{
    for (int channel : {kFront, kRear})
        m_toldMs[channel].store(-1);
    m_moving = false;
}

bool RearFollower::apart(qint64 nowMs, double rate, qint64& ms) const
{
    qint64 at[2] = {};
    for (int channel : {kFront, kRear}) {
        const qint64 told = m_toldMs[channel].load();
        const qint64 since = nowMs - m_toldAtMs[channel].load();
        if (told < 0 || since < 0 || since > kFreshMs)
            return false;
        // Told 10000 at wall 1000, asked at 1200 at rate 2: 10000 + 200 × 2 = 10400.
        at[channel] = told + qint64(std::llround(double(since) * rate));
    }
    ms = at[kRear] - at[kFront];
    return true;
}

double RearFollower::rearRate(qint64 nowMs, double rate)
{
    qint64 ms = 0;
    if (rate <= 0 || !apart(nowMs, rate, ms)) {
        m_moving = false;
        return rate;
    }
    const double scale = std::max(rate, 1.0);
    const qint64 distance = std::abs(ms);
    // At rate 1 the move starts past 100 ms and ends within 30; at rate 2 these are 200 and 60.
    if (m_moving ? distance <= qint64(kInStepMs * scale) : distance <= qint64(kApartMs * scale)) {
        m_moving = false;
        return rate;
    }
    m_moving = true;
    // A rear 150 ms ahead at rate 1 plays at 0.9; one behind plays at 1.1.
    return rate * (ms > 0 ? 1.0 - kNudge : 1.0 + kNudge);
}
