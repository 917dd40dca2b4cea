/*
 * Tests CardBackup by building a card tree and a desktop tree in temporary folders, backing the
 * card up onto the desktop, restoring it to a fresh folder and putting its settings back. The test
 * then checks that the fresh folder matches the card less its video, and that the desktop matches
 * what it held before. The helpers turn a map of relative path to bytes into files and back, so
 * whole trees compare as one value. The second test covers a backup that cannot start and a copy
 * that cannot be restored.
 */
#include "sdcard/CardBackup.h"

#include "common/FileFunctions.h"
#include "support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using kcvtest::TempDir;
using Files = QMap<QString, QByteArray>;

namespace {

// Makes each key's parent folders first. A failed open stops only this helper, because a fatal
// gtest assertion returns from the function it is in.
void writeFiles(const QString& root, const Files& files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QDir().mkpath(QFileInfo(root + "/" + it.key()).path());
        QFile f(root + "/" + it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// Keys come out relative, as writeFiles takes them: root "/t/c" and path "/t/c/Setup/a.bin" give
// "Setup/a.bin". This holds only if each listed path begins with root and one separator.
Files readFiles(const QString& root)
{
    QStringList paths;
    ListFilesRecursive(root, paths);
    Files files;
    for (const QString& p : paths)
        files[p.mid(root.size() + 1)] = kcvtest::readAll(p);
    return files;
}

// Sorted so the check does not depend on the order in which the backup made its copies; each
// expected list is written in this sorted order.
QStringList relative(const QStringList& paths, const QString& root)
{
    QStringList out;
    for (const QString& p : paths)
        out << p.mid(root.size() + 1);
    out.sort();
    return out;
}

TEST(CardBackup, CopiesOutAndBackWithoutTouchingTheUsersFiles)
{
    struct Case {
        const char* what;
        Files card;
        Files desktopBefore;
        QStringList backups;  // desktop paths the backup made
    };
    // The video file is never in a backup list. Card names in any case map to fixed desktop names,
    // and IDB files keep their card subpath, so the two a.IDB files do not collide. A name the
    // desktop already holds, even in another case, gets " (2)".
    const Case cases[] = {
        {"HD card on a clean desktop",
         {{"Setup/setup.bin", "hd"},
          {"info.txt", "i"},
          {"bb.txt", "b"},
          {"Setup/picture.bmp", "p"},
          {"Setup/led.ksv", "l"},
          {"kcv_a.bin", "k"},
          {"Setup/x.idb", "x"},
          {"VIDEO/REC_1.avi", "v"}},
         {},
         {"VU-VOVEREVO/IDB/Setup/x.idb", "VU-VOVEREVO/IDB/kcv_a.bin", "VU-VOVEREVO/Setup/led.ksv",
          "VU-VOVEREVO/Setup/picture.bmp", "VU-VOVEREVO/Setup/setup.bin", "VU-VOVEREVO/bb.txt",
          "VU-VOVEREVO/info.txt"}},
        {"both settings files in any case; same-named IDB files; DU DOZ wins",
         {{"SETUP/DVR_SETUP.BIN", "vga"},
          {"SETUP/Setup.bin", "hd"},
          {"KCV1.BIN", "1"},
          {"SETUP/kcv2.Bin", "2"},
          {"a.IDB", "root idb"},
          {"SETUP/a.IDB", "setup idb"}},
         {},
         {"DU DOZ/IDB/KCV1.BIN", "DU DOZ/IDB/SETUP/a.IDB", "DU DOZ/IDB/SETUP/kcv2.Bin", "DU DOZ/IDB/a.IDB",
          "DU DOZ/Setup/DVR_setup.bin", "VU-VOVEREVO/Setup/setup.bin"}},
        {"a desktop already holding files of those names",
         {{"info.txt", "card info"}, {"kcvk.bin", "card kcv"}},
         {{"VU-VOVEREVO/INFO.TXT", "user's"}, {"DU DOZ/IDB/kcvk.bin", "user's too"}},
         {"DU DOZ/IDB/kcvk (2).bin", "VU-VOVEREVO/info (2).txt"}},
    };
    for (const Case& c : cases) {
        // New folders on each pass, so no case sees another case's files.
        TempDir card, desktop, fresh;
        writeFiles(card.path(), c.card);
        // Neither a folder nor a link is a card file.
        QDir().mkpath(card.file("kcv_dir.bin"));
        QFile::link(card.file("kcv1.bin"), card.file("kcv_link.bin"));
        writeFiles(desktop.path(), c.desktopBefore);

        CardBackup backup(desktop.path());
        ASSERT_TRUE(backup.BackupCardFiles(card.path() + "/"))
            << c.what << " " << backup.FailedFile().toStdString();
        EXPECT_EQ(relative(backup.BackupPaths(), desktop.path()), c.backups) << c.what;
        // The two global lists must pair one to one after a backup.
        EXPECT_EQ(g_IdbCardPaths.size(), g_IdbBackupPaths.size());

        // Restore comes before putting the settings back; both go into the empty folder, which
        // must then equal the card without VIDEO/REC_1.avi.
        backup.RestoreCardFiles(fresh.path() + "/");
        backup.PutBackSettings(fresh.path() + "/");
        Files expected = c.card;
        expected.remove("VIDEO/REC_1.avi");
        EXPECT_EQ(readFiles(fresh.path()), expected) << c.what;
        // The desktop must be exactly as before: every backup copy is gone and the user's
        // same-named files are untouched.
        EXPECT_EQ(readFiles(desktop.path()), c.desktopBefore) << c.what;
        EXPECT_TRUE(backup.KeptCopies().isEmpty()) << c.what;
        // After the round trip, nothing is kept and both globals are cleared.
        EXPECT_TRUE(g_IdbCardPaths.isEmpty() && g_IdbBackupPaths.isEmpty()) << c.what;
    }
}

TEST(CardBackup, AFailedCopyIsNamedAndACopyThatDidNotGoBackIsKept)
{
    // No backup: the desktop's "VU-VOVEREVO" is a file, so nothing can be copied under it.
    {
        TempDir card, desktop;
        writeFiles(card.path(), {{"Setup/setup.bin", "hd"}, {"info.txt", "i"}});
        // A plain file named VU-VOVEREVO blocks any folder of that name.
        writeFiles(desktop.path(), {{"VU-VOVEREVO", "user's file"}});
        CardBackup backup(desktop.path());
        EXPECT_FALSE(backup.BackupCardFiles(card.path() + "/"));
        // The settings file is the first copy that fails, and it is the one reported.
        EXPECT_EQ(backup.FailedFile(), card.file("Setup/setup.bin"));
        // The user's file is unchanged and no partial backup remains.
        EXPECT_EQ(readFiles(desktop.path()), Files({{"VU-VOVEREVO", "user's file"}}));
    }
    // No way back for setup.bin: "Setup" on the card is a file now.
    {
        TempDir card, desktop, fresh;
        writeFiles(card.path(), {{"Setup/setup.bin", "hd"}, {"info.txt", "i"}});
        // A plain file named Setup blocks the way back for Setup/setup.bin only.
        writeFiles(fresh.path(), {{"Setup", "in the way"}});
        CardBackup backup(desktop.path());
        ASSERT_TRUE(backup.BackupCardFiles(card.path() + "/"));
        // Restore still reports success: the blocked copy is kept rather than lost.
        EXPECT_TRUE(backup.RestoreCardFiles(fresh.path() + "/"));
        backup.PutBackSettings(fresh.path() + "/");
        const QString copy = desktop.file("VU-VOVEREVO/Setup/setup.bin");
        EXPECT_EQ(backup.KeptCopies(), QStringList({copy}));
        EXPECT_EQ(kcvtest::readAll(copy), "hd");
        EXPECT_EQ(kcvtest::readAll(fresh.file("info.txt")), "i");
        // info.txt went back, so its desktop copy is removed; only setup.bin's copy stays.
        EXPECT_FALSE(QFile::exists(desktop.file("VU-VOVEREVO/info.txt")));
    }
}

}  // namespace
