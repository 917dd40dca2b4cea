/*
 * Tests how a copy of recordings off a card is planned and done. copyFolders names the save and
 * desktop destinations from the command, model and start time in a CopyContext. settingsFileCopy
 * picks the card's settings file. recordingPaths and copyPairsOf turn one table row into front,
 * rear and companion source/target pairs. copyPairKeepingTarget copies one pair without
 * overwriting a different file, and links that leave the card give no pair.
 */
#include "recordings/RecordingCopyJobs.h"

#include "support/QStringPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using kcvtest::readAll;
using kcvtest::TempDir;

namespace {

// Folder names drop the start time's seconds (59), giving _1405. saveFolder ends in a slash and
// desktopFolder does not, yet both come out joined by one. sourceRoot is the card root plus
// source, VIDEO/ by default or the root itself for "".
CopyContext contextFor(CopyCommand command, int model, const TempDir& card, const QString& source = "VIDEO/")
{
    CopyContext c;
    c.command = command;
    c.modelCode = model;
    c.startTime = QDateTime(QDate(2024, 3, 2), QTime(14, 5, 59));
    c.saveFolder = "/save/";
    c.desktopFolder = "/desk";
    c.cardRoot = card.path() + "/";
    c.sourceRoot = card.path() + "/" + source;
    return c;
}

RecordingTable tableOf(const QList<RecordingRow>& rows)
{
    RecordingTable t;
    for (const RecordingRow& r : rows)
        t.appendRow(r);
    return t;
}

}  // namespace

TEST(RecordingCopyJobs, FoldersByCommandAndModel)
{
    TempDir card;
    struct Case {
        CopyCommand command;
        int model;
        QString destination;
    } cases[] = {
        {CopyCommand::Copy, 302, "/save/20240302_1405/"},
        {CopyCommand::Copy, 304, "/save/20240302_1405/VIDEO/"},
        {CopyCommand::Copy, 306, "/save/20240302_1405/VIDEO/"},
        {CopyCommand::SaveAllEventFiles, 305, "/save/Event 20240302_1405/"},
        {CopyCommand::SaveAllEventFiles, 201, "/save/Event 20240302_1405/"},
    };
    // Copy puts models 304 and 306 one level deeper, under VIDEO/, while the desktop folder
    // depends only on the command.
    for (const Case& c : cases) {
        const CopyFolders f = copyFolders(contextFor(c.command, c.model, card));
        EXPECT_EQ(f.destination, c.destination) << c.model;
        EXPECT_EQ(f.desktopDestination, c.command == CopyCommand::Copy
                                            ? "/desk/VU-VOVEREVO/20240302_1405/"
                                            : "/desk/VU-VOVEREVO/Event 20240302_1405/");
    }
}

TEST(RecordingCopyJobs, SettingsFileByModelAndCommand)
{
    TempDir card;
    card.write("Setup/setup.bin", "card root");
    card.write("VIDEO/Setup/setup.bin", "source");
    card.write("VIDEO/Setup/DVR_setup.bin", "vga");
    const QString root = card.path() + "/";
    struct Case {
        CopyCommand command;
        int model;
        QString source;  // below the card root; empty: none
        QString target;
    } cases[] = {
        {CopyCommand::Copy, 101, "VIDEO/Setup/DVR_setup.bin", "/save/20240302_1405/Setup/DVR_setup.bin"},
        {CopyCommand::SaveAllEventFiles, 102, "VIDEO/Setup/DVR_setup.bin",
         "/save/Event 20240302_1405/Setup/DVR_setup.bin"},
        {CopyCommand::Copy, 304, "Setup/setup.bin", "/save/20240302_1405/Setup/setup.bin"},
        // The recordings' "VIDEO" folder holds no settings file; the card root's is taken.
        {CopyCommand::SaveAllEventFiles, 306, "Setup/setup.bin", "/save/Event 20240302_1405/Setup/setup.bin"},
        {CopyCommand::Copy, 201, "VIDEO/Setup/setup.bin", "/save/20240302_1405/Setup/setup.bin"},
        {CopyCommand::SaveAllEventFiles, 302, "VIDEO/Setup/setup.bin",
         "/save/Event 20240302_1405/Setup/setup.bin"},
    };
    // The target sits in the stamp folder's Setup/, even for 304 whose recordings go under VIDEO/.
    // Models 101 and 102 take DVR_setup.bin, 304 and 306 the root's setup.bin, and 201 and 302 the
    // recordings folder's.
    for (const Case& c : cases) {
        const CopyContext context = contextFor(c.command, c.model, card);
        EXPECT_EQ(settingsFileCopy(context, copyFolders(context)), (CopyPair{root + c.source, c.target}))
            << c.model;
    }
    // A card with no settings file gives an empty pair.
    TempDir empty;
    const CopyContext none = contextFor(CopyCommand::Copy, 201, empty);
    EXPECT_TRUE(settingsFileCopy(none, copyFolders(none)).isEmpty());
}

TEST(RecordingCopyJobs, PairsOfFlatAndTypeFolderRows)
{
    TempDir card;
    const QString v = card.path() + "/VIDEO/";
    // The files named - and .dat are decoys that a row with a - front must not pair. Row 2's front
    // and row 4's rear are not on the card.
    for (const char* name :
         {"rec0_20240302_140500.avi", "rec1_20240302_140500.avi", "drf0_20240302_140600.avi",
          "drf0_20240302_140600.dat", "rec_20240302_140700.avi", "Event/evt_20240302_140700.txt",
          "Event/evt_20240302_140800.txt", "-", ".dat"})
        card.write(QString("VIDEO/") + name, name);
    const RecordingTable table = tableOf({
        {"3", "1", "0", "0", "20240302_140500", "rec0_20240302_140500.avi", "rec1_20240302_140500.avi", "0"},
        {"0", "15", "0", "0", "20240302_140600", "drf0_20240302_140600.avi", "-", "0"},
        // No ".dat": the event text of the same moment goes with it (when it is named "evt_").
        {"0", "15", "0", "0", "20240302_140800", "drf0_20240302_140800.avi", "-", "0"},
        {"0", "0", "0", "0", "20240302_140700", "rec_20240302_140700.avi", "-", "0"},
        // Rear only: no companion from a "-" front, and no file named "-".
        {"2", "2", "0", "0", "20240302_140900", "-", "rec1_20240302_140900.avi", "0"},
    });
    const CopyContext context = contextFor(CopyCommand::Copy, 201, card);
    const CopyFolders folders = copyFolders(context);
    const QString d = folders.destination;
    // Each row gives three pairs, front, rear and companion, with an empty pair for one that is
    // absent. The target keeps the path below the source root, so Event/ stays in it.
    const auto pairs = [&](int row) {
        const auto p = copyPairsOf(recordingPaths(table, row, v, CARD_LAYOUT_FLAT), context, folders);
        return QList<CopyPair>(p.begin(), p.end());
    };
    EXPECT_EQ(pairs(0), (QList<CopyPair>{{v + "rec0_20240302_140500.avi", d + "rec0_20240302_140500.avi"},
                                         {v + "rec1_20240302_140500.avi", d + "rec1_20240302_140500.avi"},
                                         {}}));
    // The companion of a .avi is the .dat of the same base name.
    EXPECT_EQ(pairs(1), (QList<CopyPair>{{v + "drf0_20240302_140600.avi", d + "drf0_20240302_140600.avi"},
                                         {},
                                         {v + "drf0_20240302_140600.dat", d + "drf0_20240302_140600.dat"}}));
    // The front is not on the card and gives no pair, but the evt_ text of the same moment in
    // Event/ is still paired.
    EXPECT_EQ(pairs(2),
              (QList<CopyPair>{
                  {}, {}, {v + "Event/evt_20240302_140800.txt", d + "Event/evt_20240302_140800.txt"}}));
    // Event/ holds an evt_ text of this row's moment too, yet no companion is paired, unlike row
    // 2.
    EXPECT_EQ(pairs(3),
              (QList<CopyPair>{{v + "rec_20240302_140700.avi", d + "rec_20240302_140700.avi"}, {}, {}}));
    EXPECT_EQ(pairs(4), (QList<CopyPair>{{}, {}, {}}));

    // An "I2" card: the type folders come along below the desktop's folder, whatever the save folder.
    TempDir i2;
    const QString r = i2.path() + "/";
    i2.write("DriveEvent/F/240302-140500.mp4", "f");
    i2.write("DriveEvent/R/240302-140500.mp4", "r");
    const RecordingTable typeRows =
        tableOf({{"3", "7", "0", "1", "20240302_140500", "240302-140500.mp4", "240302-140500.mp4", "1"},
                 {"3", "17", "0", "4", "20240302_140500", "240302-140500.mp4", "240302-140500.mp4", "1"}});
    // Model 0 and source "" read the rows from the card root. With volume name I2 the targets go
    // under the desktop's stamp folder, keeping DriveEvent/F or R.
    CopyContext typeContext = contextFor(CopyCommand::Copy, 0, i2, "");
    typeContext.volumeName = "I2";
    const CopyFolders typeFolders = copyFolders(typeContext);
    const auto typePairs =
        copyPairsOf(recordingPaths(typeRows, 0, r, CARD_LAYOUT_TYPE_FOLDERS), typeContext, typeFolders);
    EXPECT_EQ(typePairs[0], (CopyPair{r + "DriveEvent/F/240302-140500.mp4",
                                      "/desk/VU-VOVEREVO/20240302_1405/DriveEvent/F/240302-140500.mp4"}));
    EXPECT_EQ(typePairs[1], (CopyPair{r + "DriveEvent/R/240302-140500.mp4",
                                      "/desk/VU-VOVEREVO/20240302_1405/DriveEvent/R/240302-140500.mp4"}));
    EXPECT_TRUE(typePairs[2].isEmpty());
    // The second row differs only in its second and fourth columns, and none of its files is
    // found.
    for (const CopyPair& p :
         copyPairsOf(recordingPaths(typeRows, 1, r, CARD_LAYOUT_TYPE_FOLDERS), typeContext, typeFolders))
        EXPECT_TRUE(p.isEmpty());
}

TEST(RecordingCopyJobs, PairCopyNeverReplacesADifferentFile)
{
    TempDir dir;
    const QString source = dir.write("card/rec0_x.avi", "recording");
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    {
        // setFileTime needs an open file, and the block closes it before the copy.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QString target = dir.file("save/20240302_1405/rec0_x.avi");
    EXPECT_EQ(copyPairKeepingTarget({source, target}), PairCopyResult::Copied);
    EXPECT_EQ(readAll(target), "recording");
    // The copy carries the source's modification time over to the target.
    EXPECT_EQ(QFileInfo(target).lastModified().toUTC(), old);
    EXPECT_EQ(copyPairKeepingTarget({source, target}), PairCopyResult::AlreadyThere);

    dir.write("card/rec0_x.avi", "changed since");
    // The source now differs, and the target already there is left as it was.
    EXPECT_EQ(copyPairKeepingTarget({source, target}), PairCopyResult::KeptExisting);
    EXPECT_EQ(readAll(target), "recording");

    EXPECT_EQ(copyPairKeepingTarget({dir.file("card/gone.avi"), dir.file("save/gone.avi")}),
              PairCopyResult::Failed);
    // A file where the target's folder should be.
    dir.write("blocked", "");
    EXPECT_EQ(copyPairKeepingTarget({source, dir.file("blocked/rec0_x.avi")}), PairCopyResult::Failed);
    // An empty pair, as copyPairsOf gives for an absent file, is skipped rather than failed.
    EXPECT_EQ(copyPairKeepingTarget({}), PairCopyResult::Skipped);
}

// A file of the card that is a link leaving the card is no file of the card: what it names (anything of
// the computer's) is not copied. A link to another file of the card is copied as that file.
TEST(RecordingCopyJobs, ALinkLeavingTheCardIsNotCopied)
{
    TempDir card, outside;
    const QString v = card.path() + "/";
    const QString secret = outside.write("key", "the user's key");
    card.write("kept/rec0_20240302_140500.avi", "front");
    // A link to another file inside the card is copied, with the link's path as source.
    ASSERT_TRUE(QFile::link(v + "kept/rec0_20240302_140500.avi", v + "rec0_20240302_140500.avi"));
    // Links leaving the card, for the rear, a companion .dat and the settings file, must give
    // empty pairs.
    ASSERT_TRUE(QFile::link(secret, v + "rec1_20240302_140500.avi"));
    ASSERT_TRUE(QFile::link(secret, v + "drf0_20240302_140600.dat"));
    card.write("drf0_20240302_140600.avi", "one camera");
    QDir().mkpath(v + "Setup");
    ASSERT_TRUE(QFile::link(secret, v + "Setup/setup.bin"));
    const RecordingTable table = tableOf({
        {"3", "1", "0", "0", "20240302_140500", "rec0_20240302_140500.avi", "rec1_20240302_140500.avi", "0"},
        {"0", "15", "0", "0", "20240302_140600", "drf0_20240302_140600.avi", "-", "0"},
    });
    const CopyContext context = contextFor(CopyCommand::Copy, 201, card, "");
    const CopyFolders folders = copyFolders(context);
    const auto pairs = [&](int row) {
        const auto p = copyPairsOf(recordingPaths(table, row, v, CARD_LAYOUT_FLAT), context, folders);
        return QList<CopyPair>(p.begin(), p.end());
    };
    const QString d = folders.destination;
    // Row 0 keeps only its front; row 1 keeps its real front but loses its companion.
    EXPECT_EQ(pairs(0),
              (QList<CopyPair>{{v + "rec0_20240302_140500.avi", d + "rec0_20240302_140500.avi"}, {}, {}}));
    EXPECT_EQ(pairs(1),
              (QList<CopyPair>{{v + "drf0_20240302_140600.avi", d + "drf0_20240302_140600.avi"}, {}, {}}));
    EXPECT_TRUE(settingsFileCopy(context, folders).isEmpty());
}
