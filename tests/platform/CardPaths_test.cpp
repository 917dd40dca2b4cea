/*
 * Checks the card path helpers: joinCardPath adds a separator only where the root lacks one, and
 * pathComponentsFromRoot splits a path into the root, without its trailing slash, followed by each
 * name below it. The split gives an empty list when the path is not strictly under the root,
 * including a sibling folder whose name merely starts with the root's. The last test lists files
 * on a card and on a copy of it and expects the same names after the root.
 */
#include "platform/CardPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>

namespace {

TEST(CardPaths, JoinInsertsOneSeparator)
{
    EXPECT_EQ(joinCardPath("/media/card", "Setup"), "/media/card/Setup");
    EXPECT_EQ(joinCardPath("/media/card/", "Setup"), "/media/card/Setup");
    EXPECT_EQ(joinCardPath("/", "VIDEO"), "/VIDEO");
}

TEST(CardPaths, ComponentsCountFromTheScannedRoot)
{
    const struct {
        const char* root;
        const char* path;
        QStringList components;
    } cases[] = {
        {"/media/card/",
         "/media/card/Drive/F/20150101-120000F.MP4",
         {"/media/card", "Drive", "F", "20150101-120000F.MP4"}},
        {"/media/card",
         "/media/card/Drive/20150101-120000.MP4",
         {"/media/card", "Drive", "20150101-120000.MP4"}},
        {"/home/me/copy/", "/home/me/copy/Parking/R/x.MP4", {"/home/me/copy", "Parking", "R", "x.MP4"}},
        {"/", "/Drive/F/x.MP4", {"", "Drive", "F", "x.MP4"}},
        {"/media/card/", "/media/card/a/b/c/d.MP4", {"/media/card", "a", "b", "c", "d.MP4"}},
        {"/media/card/", "/media/card2/Drive/F/x.MP4", {}},
        {"/media/card/", "/media/card/", {}},
        {"/media/card/", "/other/Drive/F/x.MP4", {}},
    };
    // For the root "/" the first component is empty, so joining with '/' still rebuilds the
    // leading slash.
    for (const auto& c : cases) {
        const QStringList components = pathComponentsFromRoot(c.root, c.path);
        EXPECT_EQ(components, c.components) << c.root << " " << c.path;
        // An empty list means no match, so only matches must join back to the exact path asked.
        if (!components.isEmpty()) {
            EXPECT_EQ(components.join('/'), c.path);
        }
    }
}

TEST(CardPaths, CardAndItsCopyGiveTheSameComponents)
{
    kcvtest::TempDir card;
    kcvtest::TempDir copy;
    for (const kcvtest::TempDir* dir : {&card, &copy}) {
        dir->write("Drive/F/20150101-120000F.MP4", "f");
        dir->write("Drive/R/20150101-120000R.MP4", "r");
    }
    const auto tails = [](const QString& root) {
        QStringList found;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // The root goes in with a trailing slash, and component 0 must come back as the root
            // without it.
            const QStringList components = pathComponentsFromRoot(root + "/", it.next());
            EXPECT_EQ(components.value(0), root);
            // Joining what follows the root with '|' lets trees under different roots be compared
            // directly.
            found << components.mid(1).join('|');
        }
        // QDirIterator gives no fixed order, so the names are sorted before comparing.
        found.sort();
        return found;
    };
    const QStringList expected{"Drive|F|20150101-120000F.MP4", "Drive|R|20150101-120000R.MP4"};
    EXPECT_EQ(tails(card.path()), expected);
    EXPECT_EQ(tails(copy.path()), expected);
}

}  // namespace
