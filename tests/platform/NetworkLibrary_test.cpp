#include "platform/NetworkLibrary.h"

#include "platform/StandardFolders.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

// The programs' module is loaded once, by its full path in the running program's folder; a file that
// is missing, is not the module or serves another version of its interface leaves nothing loaded and
// says why, in the loader's words.
TEST(NetworkLibrary, LoadsTheModuleOnceOrSaysWhyNot)
{
    const NetworkLibrary& shared = NetworkLibrary::shared();
    ASSERT_TRUE(shared.isLoaded()) << shared.error().constData();
    EXPECT_EQ(shared.fileName(), QFile::encodeName(programFolder() + "/libkcv_network.so"));
    EXPECT_TRUE(QDir::isAbsolutePath(NetworkLibrary::sharedPath()));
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
        {"", "kcvNetworkModuleOther", "undefined symbol: kcvNetworkModuleOther"},
        {KCV_OTHER_NETWORK, kNetworkModuleEntry, "built for another interface than version 1"},
    };
    for (auto c : cases) {
        const QByteArray module = QFile::encodeName(NetworkLibrary::sharedPath());
        if (!*c.fileName)
            c.fileName = module.constData();
        const NetworkLibrary library(c.fileName, c.entryName);
        EXPECT_FALSE(library.isLoaded()) << c.fileName;
        EXPECT_EQ(library.module(), nullptr) << c.fileName;
        EXPECT_TRUE(library.error().contains(c.reason)) << c.fileName << ": " << library.error().constData();
    }
}
