#pragma once
// The moment a playing engine stands at between two of its tellings. The engine tells its time a few
// times a second of the wall clock (every 250 ms), whatever the rate: at twice the normal speed the
// moment it told is up to half a second old when the next telling comes, and a cursor, label and
// values set from the tellings alone stand behind the picture by half of that on average. Between
// tellings the moment moves on from the last one with the wall clock at the play rate, for no longer
// than the engine takes to tell again, so that an engine that stalls is not run ahead of.

#include <QtCore/QtGlobal>

class MediaClock {
public:
    // How long after a telling the moment still moves on without another (wall milliseconds).
    static constexpr qint64 kReachMs = 300;
    // A telling up to this far behind the moment last given (at the normal rate; more at a faster
    // one) leaves it standing until the clock passes it again: a label never steps back a second
    // for the jitter of two clocks.
    static constexpr qint64 kHoldMs = 150;

    // The engine told ms at the wall clock's nowMs.
    void told(qint64 ms, qint64 nowMs);
    // The moment was moved (a seek, a pause or play, a new recording or rate): nothing told before
    // stands for the moment now.
    void forget();
    // The moment at nowMs for an engine playing at rate (0 or less: it stands at what it told);
    // -1 when nothing was told since the last forget. Each call remembers what it gave.
    qint64 at(qint64 nowMs, double rate);
    // Whether the engine has told nothing for longer than it takes when it plays.
    bool silent(qint64 nowMs) const;

private:
    qint64 m_toldMs = -1;
    qint64 m_toldAtMs = 0;
    qint64 m_givenMs = -1;
};
