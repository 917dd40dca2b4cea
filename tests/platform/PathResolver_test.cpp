#include "platform/PathResolver.h"

#include "platform/KeptFolderListings.h"
#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QHash>

#include <thread>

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

// A kept listing answers every look-up in its folder: each folder is read once until the keeper is
// cleared or ends; without a keeper every look-up reads the folder again, as before.
TEST(PathResolver, KeptListingsReadEachFolderOnce)
{
    kcvtest::TempDir dir;
    dir.write("Video/REC_0001.avi", "x");
    dir.write("Video/rec_0002.AVI", "x");
    QDir().mkpath(dir.file("Video/Event"));
    const QString root = dir.path();
    QHash<QString, int> reads;
    const FolderListing::ReadHook before =
        FolderListing::setReadHook([&](const QString& folder) { ++reads[folder]; });

    const QStringList asked = {"/VIDEO/rec_0001.avi", "/video/REC_0002.avi", "/VIDEO/event/",
                               "/video/missing"};
    const QStringList found = {"/Video/REC_0001.avi", "/Video/rec_0002.AVI", "/Video/Event/", ""};
    {
        KeptFolderListings keeper;
        for (int i = 0; i < asked.size(); ++i)
            EXPECT_EQ(resolveListedPath(root + asked[i]), found[i].isEmpty() ? QString() : root + found[i]);
        EXPECT_EQ(reads.value(root), 1);
        EXPECT_EQ(reads.value(root + "/Video"), 1);
        EXPECT_EQ(reads.size(), 2);
        reads.clear();
        for (const QString& path : asked)
            resolveListedPath(root + path);
        EXPECT_TRUE(reads.isEmpty());
        // resolveExistingPath reads afresh, with the same answers.
        for (const QString& path : asked)
            EXPECT_EQ(resolveExistingPath(root + path), resolveListedPath(root + path));
        EXPECT_EQ(reads.value(root), 4);
        reads.clear();

        // The listing knows its folders.
        const auto listing = KeptFolderListings::of(root + "/Video/");
        EXPECT_TRUE(reads.isEmpty());
        ASSERT_EQ(listing->entries().size(), 3u);
        EXPECT_TRUE(listing->find("EVENT")->folder);
        EXPECT_FALSE(listing->find("rec_0001.AVI")->folder);

        // Another thread never shares the kept listings: it reads afresh.
        std::thread([&] { EXPECT_FALSE(resolveListedPath(root + "/video/rec_0001.AVI").isEmpty()); }).join();
        EXPECT_EQ(reads.value(root), 1);
        reads.clear();

        // A name spelled as on disk is always looked up afresh; one in another case only in the
        // listing, until the keeper is cleared.
        dir.write("Video/rec_0003.avi", "x");
        EXPECT_EQ(resolveListedPath(root + "/video/rec_0003.avi"), root + "/Video/rec_0003.avi");
        EXPECT_TRUE(resolveListedPath(root + "/video/REC_0003.avi").isEmpty());
        keeper.clear();
        EXPECT_EQ(resolveListedPath(root + "/video/REC_0003.avi"), root + "/Video/rec_0003.avi");
    }
    reads.clear();
    resolveListedPath(root + "/video/x");
    resolveListedPath(root + "/video/x");
    EXPECT_EQ(reads.value(root), 2);
    FolderListing::setReadHook(before);
}
