#include "platform/PathResolver.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(PathResolver, MatchesNamesInAnyCase)
{
    kcvtest::TempDir dir;
    dir.write("SETUP/Setup.BIN", "x");
    dir.write("VIDEO/rec_0001.AVI", "x");
    dir.write("exact/a.txt", "lower");
    dir.write("exact/A.TXT", "upper");
    dir.write("twin/B.txt", "B");
    dir.write("twin/b.TXT", "b");
    const QString root = dir.path();

    struct Case {
        QString asked;
        QString existing;  // empty: none
        QString card;
    };
    const Case cases[] = {
        {"/setup/setup.bin", "/SETUP/Setup.BIN", "/SETUP/Setup.BIN"},
        {"/Setup/", "/SETUP/", "/SETUP/"},
        {"/video/REC_0001.avi", "/VIDEO/rec_0001.AVI", "/VIDEO/rec_0001.AVI"},
        {"/exact/A.TXT", "/exact/A.TXT", "/exact/A.TXT"},
        {"/exact/a.txt", "/exact/a.txt", "/exact/a.txt"},
        // No exact name: the first of the matches in sorted order.
        {"/twin/b.txt", "/twin/B.txt", "/twin/B.txt"},
        {"/setup/new.bin", "", "/SETUP/new.bin"},
        {"/setup/sub/deeper/", "", "/SETUP/sub/deeper/"},
        {"/nothing/here", "", "/nothing/here"},
    };
    for (const Case& c : cases) {
        const QString expected = c.existing.isEmpty() ? QString() : root + c.existing;
        EXPECT_EQ(resolveExistingPath(root + c.asked), expected) << c.asked.toStdString();
        EXPECT_EQ(resolveCardPath(root + c.asked), root + c.card) << c.asked.toStdString();
    }
    EXPECT_TRUE(resolveExistingPath("").isEmpty());
}
