// The read-ahead the scan's walks run on: every item read, prepared and handed on once, in order, its
// slot kept from its read to its hand-over, and the reads the given distance ahead of the other stages.

#include "recordings/ReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t kAhead = 8;

// Records each stage's items, and how many items had been read when an item was prepared or handed on.
struct Recorder {
    struct Slot {
        std::size_t item = 0;
        bool prepared = false;
    };

    void step() {}
    void read(std::size_t k, Slot& slot)
    {
        reads.push_back(k);
        slot.item = k;
        slot.prepared = false;
    }
    void prepare(Slot& slot)
    {
        prepared.push_back(slot.item);
        readAtPrepare.push_back(reads.size());
        slot.prepared = true;
    }
    void handOver(Slot& slot)
    {
        handed.push_back(slot.item);
        readAtHandOver.push_back(reads.size());
        preparedAtHandOver.push_back(slot.prepared);
    }

    std::vector<std::size_t> reads;
    std::vector<std::size_t> prepared;
    std::vector<std::size_t> handed;
    std::vector<std::size_t> readAtPrepare;
    std::vector<std::size_t> readAtHandOver;
    std::vector<bool> preparedAtHandOver;
};

TEST(ReadAhead, EachItemOnceInOrderThroughEveryStage)
{
    // None, fewer than the distance, about it, and many times it.
    const std::size_t counts[] = {0, 1, 3, 7, 8, 9, 1000};
    for (const std::size_t count : counts) {
        SCOPED_TRACE(count);
        Recorder stages;
        readAhead<kAhead>(count, stages);
        std::vector<std::size_t> items(count);
        for (std::size_t i = 0; i < count; ++i)
            items[i] = i;
        EXPECT_EQ(stages.reads, items);
        EXPECT_EQ(stages.prepared, items);
        EXPECT_EQ(stages.handed, items);
        EXPECT_EQ(stages.preparedAtHandOver, std::vector<bool>(count, true));
        // The stages trail the reads by their distance, as far as there are items to read.
        for (std::size_t i = 0; i < stages.readAtPrepare.size(); ++i)
            EXPECT_EQ(stages.readAtPrepare[i], std::min(count, i + kAhead / 2)) << "prepare of " << i;
        for (std::size_t i = 0; i < stages.readAtHandOver.size(); ++i)
            EXPECT_EQ(stages.readAtHandOver[i], std::min(count, i + kAhead)) << "hand-over of " << i;
    }
}

}  // namespace
