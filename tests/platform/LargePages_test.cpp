#include "platform/LargePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kLargeInts = kLargePageBytes / sizeof(int);

bool allZero(const std::vector<std::uint32_t, LargeAllocator<std::uint32_t, true>>& table)
{
    return std::all_of(table.begin(), table.end(), [](std::uint32_t v) { return v == 0; });
}

}  // namespace

// A vector grown one element at a time past the size that is mapped on its own keeps every value, and
// its large buffer starts on a large page.
TEST(LargeAllocator, GrowthAcrossTheLargeSizeKeepsValues)
{
    std::vector<int, LargeAllocator<int>> values;
    const int count = int(3 * kLargeInts + 17);
    for (int i = 0; i < count; ++i)
        values.push_back(i * 7);
    ASSERT_EQ(values.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(values[std::size_t(i)], i * 7) << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % kLargePageBytes, 0u);

    std::vector<int, LargeAllocator<int>> copy = values;
    values.assign(values.size(), -1);
    EXPECT_EQ(copy[copy.size() - 1], (count - 1) * 7);
    copy.clear();
    copy.shrink_to_fit();
    EXPECT_TRUE(copy.empty());
}

// Tables of table start as zero bytes, small and large, also where the same memory held other values
// before; a copy holds the values written, not zeros.
TEST(LargeAllocator, ZeroedTablesStartZeroAndCopiesKeepValues)
{
    for (const std::size_t count : {std::size_t(16), std::size_t(4096), 2 * kLargeInts + 5}) {
        for (int round = 0; round < 2; ++round) {
            std::vector<std::uint32_t, LargeAllocator<std::uint32_t, true>> table(count);
            ASSERT_EQ(table.size(), count);
            EXPECT_TRUE(allZero(table)) << count << " round " << round;
            std::fill(table.begin(), table.end(), 0xFFFFFFFFu);
            table[count / 2] = 7;
            const std::vector<std::uint32_t, LargeAllocator<std::uint32_t, true>> copy = table;
            EXPECT_EQ(copy[0], 0xFFFFFFFFu);
            EXPECT_EQ(copy[count / 2], 7u);
        }
    }
}

// Middle-sized tables are pieces of a block the thread shares: tables made and dropped again and again
// leave no blocks behind but the one being cut from, and a block whose thread has ended is given back
// when its last table is, on another thread.
TEST(LargeAllocator, BlocksOfPiecesAreGivenBack)
{
    using Table = std::vector<std::uint32_t, LargeAllocator<std::uint32_t, true>>;
    const std::size_t before = largePageBlocks();
    for (int round = 0; round < 64; ++round) {
        Table table(kLargePageBytes / sizeof(std::uint32_t) / 4);
        ASSERT_TRUE(allZero(table)) << round;
        std::fill(table.begin(), table.end(), std::uint32_t(round));
    }
    EXPECT_LE(largePageBlocks(), before + 1);

    const std::size_t kept = largePageBlocks();
    std::vector<Table> made;
    std::thread maker([&made] {
        for (std::uint32_t i = 0; i < 3; ++i)
            made.emplace_back(std::size_t(1000), i);
    });
    maker.join();
    EXPECT_EQ(largePageBlocks(), kept + 1);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(made[i].back(), i);
    made.clear();
    EXPECT_EQ(largePageBlocks(), kept);
}

// Bringing in a buffer's pages changes none of its bytes, whether they were written before or not.
TEST(LargePages, PopulatingKeepsTheBytes)
{
    std::vector<std::uint32_t> values(kPopulateBytes, 0);
    for (std::size_t i = 0; i < values.size(); i += 1000)
        values[i] = std::uint32_t(i) | 1u;
    populatePages(values.data(), values.size() * sizeof(std::uint32_t));
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], i % 1000 == 0 ? (std::uint32_t(i) | 1u) : 0u) << i;
}
