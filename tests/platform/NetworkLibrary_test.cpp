#include "platform/NetworkLibrary.h"

#include <gtest/gtest.h>

// The programs' module is found by its name and loaded once; a file that is missing or is not the
// module leaves nothing loaded and says why, in the loader's words.
TEST(NetworkLibrary, LoadsTheModuleOnceOrSaysWhyNot)
{
    const NetworkLibrary& shared = NetworkLibrary::shared();
    ASSERT_TRUE(shared.isLoaded()) << shared.error().constData();
    EXPECT_NE(shared.module(), nullptr);
    EXPECT_EQ(&NetworkLibrary::shared(), &shared);
    EXPECT_TRUE(shared.error().isEmpty());

    const struct {
        const char* fileName;
        const char* entryName;
        const char* reason;
    } cases[] = {
        {"libkcv_network_absent.so", kNetworkModuleEntry,
         "libkcv_network_absent.so: cannot open shared object file"},
        {"libm.so.6", kNetworkModuleEntry, "undefined symbol: kcvNetworkModule"},
        {NetworkLibrary::kFileName, "kcvNetworkModuleOther", "undefined symbol: kcvNetworkModuleOther"},
    };
    for (const auto& c : cases) {
        const NetworkLibrary library(c.fileName, c.entryName);
        EXPECT_FALSE(library.isLoaded()) << c.fileName;
        EXPECT_EQ(library.module(), nullptr) << c.fileName;
        EXPECT_TRUE(library.error().contains(c.reason)) << c.fileName << ": " << library.error().constData();
    }
}
