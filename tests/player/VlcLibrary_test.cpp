#include "player/engine/VlcLibrary.h"

#include <gtest/gtest.h>

// The program's library is loaded once and whole; one that is not is not used at all.
TEST(VlcLibrary, LoadsEveryFunctionOrNone)
{
    const VlcLibrary& shared = VlcLibrary::shared();
    ASSERT_TRUE(shared.isLoaded()) << shared.error().constData();
    EXPECT_EQ(&VlcLibrary::shared(), &shared);
    EXPECT_TRUE(shared.error().isEmpty());
    const VlcLibrary foreign("libm.so.6");
    EXPECT_FALSE(foreign.isLoaded());
#define KCV_EXPECT_RESOLVED(name)             \
    EXPECT_NE(shared.name, nullptr) << #name; \
    EXPECT_EQ(foreign.name, nullptr) << #name;
    KCV_VLC_FUNCTIONS(KCV_EXPECT_RESOLVED)
#undef KCV_EXPECT_RESOLVED
}
