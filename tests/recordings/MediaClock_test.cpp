/*
 * Tests MediaClock, which turns the last position the engine told, and the wall moment of that
 * telling, into a current position. The position moves on at the play rate, stops kReachMs past
 * the telling and keeps a moment already given when a new telling is only a little behind it. It
 * reports silence once nothing has been told for a while.
 */
#include "recordings/MediaClock.h"

#include <gtest/gtest.h>

namespace {

// Each step: the engine tells a time (told >= 0) at a wall moment, or the clock forgets, then the
// moment is asked at a wall moment and rate.
struct Step {
    const char* what;
    // -1 means nothing is told in this step, and toldAt is then unused; an expected -1 means no
    // moment is known.
    qint64 told;
    qint64 toldAt;
    bool forget;
    qint64 askAt;
    double rate;
    qint64 expected;
};

TEST(MediaClock, MovesOnBetweenTellingsAtThePlayRateAndNoFurtherThanTheEngineTellsAgain)
{
    // At twice the speed, 200 wall ms move 400 ms, 4000 to 4400. A little behind: at 1260 the
    // clock would say 4260, the telling says 4220, and it answers the 4250 already given. It then
    // runs on from 4220, giving 4260 at 1300. At 1900 the normal case stands at 4000 plus
    // kReachMs, not 4900.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"nothing told", {{"ask", -1, 0, false, 100, 1.0, -1}}},
        {"normal rate",
         {{"told", 4000, 1000, false, 1000, 1.0, 4000},
          {"100 ms on", -1, 0, false, 1100, 1.0, 4100},
          {"past the reach it stands", -1, 0, false, 1900, 1.0, 4000 + MediaClock::kReachMs}}},
        {"twice the speed",
         {{"told", 4000, 1000, false, 1000, 2.0, 4000},
          {"200 ms on", -1, 0, false, 1200, 2.0, 4400},
          {"told again, in step", 4500, 1250, false, 1250, 2.0, 4500},
          {"40 ms on", -1, 0, false, 1290, 2.0, 4580}}},
        {"a rate of 0 stands at what was told", {{"told", 4000, 1000, false, 1200, 0.0, 4000}}},
        {"a telling a little behind holds the moment given",
         {{"told", 4000, 1000, false, 1250, 1.0, 4250},
          {"told 30 ms behind", 4220, 1260, false, 1260, 1.0, 4250},
          {"passed again", -1, 0, false, 1300, 1.0, 4260}}},
        {"a telling far behind is taken",
         {{"told", 4000, 1000, false, 1250, 1.0, 4250},
          {"told a second back", 3250, 1260, false, 1260, 1.0, 3250}}},
        {"forgotten after a seek",
         {{"told", 4000, 1000, false, 1100, 1.0, 4100},
          {"forget", -1, 0, true, 1150, 1.0, -1},
          {"told behind, taken", 1000, 1200, false, 1200, 1.0, 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaClock clock;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.what);
            if (s.forget)
                clock.forget();
            if (s.told >= 0)
                clock.told(s.told, s.toldAt);
            EXPECT_EQ(clock.at(s.askAt, s.rate), s.expected);
        }
    }
}

TEST(MediaClock, SilentWhenNothingWasToldForAWhile)
{
    MediaClock clock;
    EXPECT_TRUE(clock.silent(0));
    clock.told(4000, 1000);
    // Silent only once more than four reaches have passed since the last telling; at exactly 4 *
    // kReachMs it is not yet.
    EXPECT_FALSE(clock.silent(1000 + 4 * MediaClock::kReachMs));
    EXPECT_TRUE(clock.silent(1001 + 4 * MediaClock::kReachMs));
    clock.forget();
    EXPECT_TRUE(clock.silent(1000));
}

}  // namespace
