/*
 * Checks how a card's display name is made: cutDisplayName trims a volume description at its first
 * parenthesis, and cardDisplayName, given a path, names a mount root after its volume label or a
 * generic name and any other folder after itself, with mounts, disks and labels staged by
 * FakeVolumes.
 */
#include "recordings/CardDisplayName.h"

#include "support/FakeVolumes.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(CardDisplayName, CutsBeforeTheBlankInFrontOfTheFirstParenthesis)
{
    // The rows expect an empty text when the first parenthesis opens the text or follows a
    // non-blank, as in "A(b) (c)"; text without a parenthesis stays whole.
    const struct {
        QString in, out;
    } cases[] = {
        {"I2 (/media/me/I2/)", "I2"},
        {"Removable Disk (/media/x/)", "Removable Disk"},
        {"NO PARENS", "NO PARENS"},
        {"(x)", ""},
        {"A(b) (c)", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutDisplayName(c.in), c.out) << c.in.toStdString();
}

TEST(CardDisplayName, MountRootGivesTheLabelAndAFolderItsName)
{
    kcvtest::TempDir mounts;
    const QString card = mounts.file("card") + "/";
    const QString bare = mounts.file("bare") + "/";
    mounts.write("card/VIDEO/x.avi", "");
    mounts.write("copy of I2/Drive/F/x.mp4", "");
    mounts.write("bare/x", "");

    kcvtest::FakeVolumes fake;
    // Disk sdb has partitions sdb1 and sdb2, and only sdb1 gets a label.
    fake.addDisk("devices/pci0/usb1/1-1/block", "sdb", true, {"sdb1", "sdb2"});
    fake.addLabel("I2", "sdb1");
    // In each mount line, 8:17 and 8:18 are sdb1 and sdb2, and the fifth field is the mount point,
    // written without the trailing slash the test paths carry.
    fake.setMountInfo(("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "2 1 8:17 / " +
                       card.chopped(1) +
                       " rw - vfat /dev/sdb1 rw\n"
                       "3 1 8:18 / " +
                       bare.chopped(1) + " rw - vfat /dev/sdb2 rw\n")
                          .toUtf8());
    fake.install();

    EXPECT_EQ(cardDisplayName(card), "I2");
    // A mount root is recognised with or without its trailing slash.
    EXPECT_EQ(cardDisplayName(card.chopped(1)), "I2");
    EXPECT_EQ(cardDisplayName(bare), "Removable Disk");
    // A folder on the card is named after itself, not after the card.
    EXPECT_EQ(cardDisplayName(card + "VIDEO/"), "VIDEO");
    // A folder whose name contains the label is still no mount root, so it keeps its own name.
    EXPECT_EQ(cardDisplayName(mounts.file("copy of I2") + "/"), "copy of I2");
    // A path that does not exist, and an empty path, give an empty name.
    EXPECT_EQ(cardDisplayName(card + "missing/"), "");
    EXPECT_EQ(cardDisplayName(""), "");
}

}  // namespace
