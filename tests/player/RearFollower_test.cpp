#include "player/engine/RearFollower.h"

#include <gtest/gtest.h>

namespace {

// Each case: the front and rear tell their times at wall moments, then the rear's rate is asked.
TEST(RearFollower, TheRearPlaysAlittleFasterOrSlowerWhileApartAndAtTheRateOnceInStep)
{
    const struct {
        const char* name;
        qint64 front, frontAt, rear, rearAt, askAt;
        double rate, expected;
    } cases[] = {
        {"in step", 5000, 1000, 5050, 1010, 1100, 1.0, 1.0},
        {"the rear 0.7 s ahead", 5000, 1000, 5700, 1000, 1100, 1.0, 0.9},
        {"the rear 0.5 s behind", 5000, 1000, 4500, 1000, 1100, 1.0, 1.1},
        {"told at other moments, in step", 5000, 1000, 5100, 1100, 1150, 1.0, 1.0},
        {"at 2x, 150 ms apart is in step", 5000, 1000, 5150, 1000, 1100, 2.0, 2.0},
        {"at 2x, 0.6 s behind", 5000, 1000, 4400, 1000, 1100, 2.0, 2.2},
        {"the rear told nothing of late", 5000, 1000, 4000, 500, 1100, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RearFollower follower;
        follower.told(RearFollower::kFront, c.front, c.frontAt);
        follower.told(RearFollower::kRear, c.rear, c.rearAt);
        EXPECT_DOUBLE_EQ(follower.rearRate(c.askAt, c.rate), c.expected);
    }
}

TEST(RearFollower, AMovedRearGoesOnUntilInStepAndAForgottenOneStandsAtTheRate)
{
    RearFollower follower;
    follower.told(RearFollower::kFront, 5000, 1000);
    follower.told(RearFollower::kRear, 5300, 1000);
    EXPECT_DOUBLE_EQ(follower.rearRate(1000, 1.0), 0.9);
    // 60 ms ahead: inside the distance that starts a move, not yet back in step.
    follower.told(RearFollower::kFront, 6000, 2000);
    follower.told(RearFollower::kRear, 6060, 2000);
    EXPECT_DOUBLE_EQ(follower.rearRate(2000, 1.0), 0.9);
    follower.told(RearFollower::kRear, 6020, 2000);
    EXPECT_DOUBLE_EQ(follower.rearRate(2000, 1.0), 1.0);
    // The same 60 ms do not start a move.
    follower.told(RearFollower::kRear, 6060, 2000);
    EXPECT_DOUBLE_EQ(follower.rearRate(2000, 1.0), 1.0);

    follower.told(RearFollower::kRear, 7000, 2000);
    follower.forget();
    EXPECT_DOUBLE_EQ(follower.rearRate(2000, 1.0), 1.0);
}

}  // namespace
