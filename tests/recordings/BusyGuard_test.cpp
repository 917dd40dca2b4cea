/*
 * Checks that nested BusyGuard scopes share one static depth, so the window stays busy until the
 * outermost guard is destroyed.
 */
#include "recordings/BusyGuard.h"

#include <gtest/gtest.h>

TEST(BusyGuard, NestedGuardsKeepTheWindowBusyUntilTheOutermostEnds)
{
    EXPECT_FALSE(BusyGuard::IsBusy());
    {
        const BusyGuard scan;
        EXPECT_TRUE(BusyGuard::IsBusy());
        {
            const BusyGuard repair;
            EXPECT_EQ(BusyGuard::Depth(), 2);
        }
        EXPECT_TRUE(BusyGuard::IsBusy());
    }
    EXPECT_FALSE(BusyGuard::IsBusy());
}
