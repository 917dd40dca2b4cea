#include "telemetry/CopyAhead.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// Records the pieces copied; fails the piece that reaches failAt.
struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;
    std::int64_t failAt = -1;

    CopyAhead::CopyFunction function()
    {
        return [this](std::int64_t from, std::int64_t size) {
            std::lock_guard lock(mutex);
            if (failAt >= from && failAt < from + size)
                return false;
            pieces.emplace_back(from, size);
            return true;
        };
    }
    // The end of the pieces when they follow one another without gap or overlap from start, else -1.
    std::int64_t contiguousEnd(std::int64_t start)
    {
        std::lock_guard lock(mutex);
        for (const auto& [from, size] : pieces) {
            if (from != start)
                return -1;
            start += size;
        }
        return start;
    }
};

CopyAhead::State requestWaiting(CopyAhead& ahead, std::int64_t pos)
{
    CopyAhead::State state;
    while ((state = ahead.request(pos, std::chrono::milliseconds(10))) == CopyAhead::State::Pending) {
    }
    return state;
}

}  // namespace

TEST(CopyAhead, CopiesInOrderOnTheCallersThreadOrItsOwn)
{
    // Source bytes from 1000 on go to the target from 300 on.
    constexpr std::int64_t start = 1000, shift = 700, limit = start + (40 << 20) + 5;
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        Recorder recorder;
        CopyAhead ahead(recorder.function(), start, limit, shift, threaded);
        // A walk asking for its chunks one by one, then for bytes past the limit.
        for (std::int64_t pos = start + 100; pos < limit; pos += 150001) {
            ASSERT_EQ(requestWaiting(ahead, pos), CopyAhead::State::Copied);
            const std::int64_t end = recorder.contiguousEnd(start);
            ASSERT_GE(end, pos);
        }
        EXPECT_EQ(requestWaiting(ahead, limit + 77), CopyAhead::State::Copied);
        const std::int64_t end = ahead.stop();
        EXPECT_GE(end, limit + 77);
        EXPECT_EQ(recorder.contiguousEnd(start), end);
        // Every piece ends on a boundary of the target but at the limit and past it.
        for (const auto& [from, size] : recorder.pieces) {
            if (from + size < limit) {
                EXPECT_EQ((from + size - shift) % CopyAhead::kAlign, 0) << from << " " << size;
            }
        }
    }
}

TEST(CopyAhead, FirstPieceIsSmallAndStopEndsTheCopy)
{
    Recorder recorder;
    CopyAhead ahead(recorder.function(), 0, std::int64_t(1) << 40, 0, true);
    ASSERT_EQ(requestWaiting(ahead, 10), CopyAhead::State::Copied);
    EXPECT_EQ(recorder.contiguousEnd(0), CopyAhead::kFirstPiece);
    ASSERT_EQ(requestWaiting(ahead, 3 << 20), CopyAhead::State::Copied);
    const std::int64_t end = ahead.stop();
    EXPECT_EQ(recorder.contiguousEnd(0), end);
    // Stopped long before the limit, and nothing is copied after stop.
    EXPECT_LT(end, std::int64_t(1) << 32);
    EXPECT_EQ(ahead.stop(), end);
    EXPECT_EQ(recorder.contiguousEnd(0), end);
}

TEST(CopyAhead, FailureIsReported)
{
    for (const std::int64_t failAt : {std::int64_t(5), std::int64_t(30) << 20}) {
        SCOPED_TRACE(failAt);
        Recorder recorder;
        recorder.failAt = failAt;
        CopyAhead ahead(recorder.function(), 0, 64 << 20, 0, true);
        CopyAhead::State state = CopyAhead::State::Copied;
        for (std::int64_t pos = 100; pos < (64 << 20) && state == CopyAhead::State::Copied; pos += 100000)
            state = requestWaiting(ahead, pos);
        EXPECT_EQ(state, CopyAhead::State::Failed);
        EXPECT_EQ(ahead.stop(), -1);
        EXPECT_LE(recorder.contiguousEnd(0), failAt);
    }
}
