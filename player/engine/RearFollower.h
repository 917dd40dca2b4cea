#pragma once
// Keeps the rear player on the front player's moment. The two players run on clocks of their own from
// the moment each started: one that started later on a busy machine (its first picture decoded
// slower) plays the whole recording that much apart from the other, and the rear pane shows another
// moment than the front, the label and the graph. Each player tells its time every 250 ms of the wall
// clock; between tellings each moment moves on at the play rate. Where the rear stands more than a
// little apart, it plays a tenth faster or slower until it is back within a few milliseconds, which
// no one sees, where a seek would show a jump and, in long groups of pictures, take longer than the
// gap it closes. The tellings may come on the engine's threads; the steps are asked on one thread.

#include <QtCore/QtGlobal>

#include <atomic>

class RearFollower {
public:
    static constexpr int kFront = 0;
    static constexpr int kRear = 1;
    // A telling older than this (wall milliseconds) says nothing of where a player stands now.
    static constexpr qint64 kFreshMs = 400;
    // Apart by more than this (at the normal rate; in proportion at a faster one) the rear is moved,
    // until it stands within kInStepMs.
    static constexpr qint64 kApartMs = 100;
    static constexpr qint64 kInStepMs = 30;
    // How much faster or slower the rear plays while it is moved.
    static constexpr double kNudge = 0.1;

    // A player's time ms told at the wall clock's nowMs.
    void told(int channel, qint64 ms, qint64 nowMs);
    // The players were sent elsewhere (a seek, another recording, a stop): nothing told before counts.
    void forget();
    // The rate the rear is to play at now for players playing at rate: rate itself once it plays in
    // step, and while either has not told its time of late.
    double rearRate(qint64 nowMs, double rate);

private:
    // Rear minus front at nowMs (positive: the rear is ahead); false while either has not told its time
    // of late.
    bool apart(qint64 nowMs, double rate, qint64& ms) const;

    std::atomic<qint64> m_toldMs[2] = {-1, -1};
    std::atomic<qint64> m_toldAtMs[2] = {0, 0};
    bool m_moving = false;
};
