/*
 * Tests the file helpers against small built files and faked system tables: path splitting,
 * byte-size text, text checks, header probes of recordings, case-blind existence, deletion and
 * copying, recursive listing, the performance warning, event pumping and removable-volume
 * discovery. Tests that touch the disk build their files in a fresh TempDir. The drive test
 * installs a FakeVolumes set before it calls any volume function, and the warning test sets the
 * global country and UI language before each call.
 */
#include "common/FileFunctions.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "support/FakeVolumes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

#include <climits>
#include <clocale>

using kcvtest::TempDir;

namespace {

// Returns a zero-filled buffer of size bytes with each part copied in at its offset, in order; for
// example bytesAt(70, {{64, "\x80\x02"}}) is all zero except bytes 64 and 65.
QByteArray bytesAt(int size, std::initializer_list<std::pair<int, QByteArray>> parts)
{
    QByteArray b(size, '\0');
    for (const auto& [at, bytes] : parts)
        b.replace(at, bytes.size(), bytes);
    return b;
}

}  // namespace

// Exactly one '/' must end a non-empty path, so repeated trailing slashes collapse to one and "E"
// gains one, while an empty string stays empty rather than becoming "/".
TEST(FileFunctions, AppendBackslash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/data/x", "/data/x/"},
        {"/data/x/", "/data/x/"},
        {"/data/x//", "/data/x/"},
        {"", ""},
        {"/", "/"},
        {"E", "E/"},
        {"rel/dir", "rel/dir/"},
    };
    for (const auto& [in, out] : cases) {
        QString path = QString::fromLatin1(in);
        AppendBackslash(path);
        EXPECT_EQ(path, QString::fromLatin1(out)) << in;
    }
}

// The last dot of the final component starts the extension, so "name.tar.gz" gives "name.tar" and
// ".gz", and a leading-dot name is all extension. A 255-character name still splits, but a
// 256-character name or a 255-character folder leaves every output empty.
TEST(FileFunctions, SplitPath)
{
    struct Case {
        QString path, dir, fname, ext;
    };
    const Case cases[] = {
        {"/media/card/VIDEO/REC_0001.AVI", "/media/card/VIDEO/", "REC_0001", ".AVI"},
        {"name.tar.gz", "", "name.tar", ".gz"},
        {"/dir.d/file", "/dir.d/", "file", ""},
        {"/dir/.hidden", "/dir/", "", ".hidden"},
        {"/dir/", "/dir/", "", ""},
        {"/" + QString(255, 'a') + ".avi", "/", QString(255, 'a'), ".avi"},
        {"/" + QString(256, 'a') + ".avi", "", "", ""},
        {"/" + QString(255, 'd') + "/x.avi", "", "", ""},
    };
    for (const Case& c : cases) {
        // Each output starts as "x", so the checks show that SplitPath writes all of them, and it
        // always clears drive.
        QString drive = "x", dir = "x", fname = "x", ext = "x";
        SplitPath(c.path, drive, dir, fname, ext);
        EXPECT_TRUE(drive.isEmpty());
        EXPECT_EQ(dir, c.dir) << c.path.toStdString();
        EXPECT_EQ(fname, c.fname) << c.path.toStdString();
        EXPECT_EQ(ext, c.ext) << c.path.toStdString();
    }
}

// Below 1024 the size is shown in bytes with commas. From 1024 it shows two decimals and moves up
// a unit only when the value reaches the next power of 1024, so 1048575 bytes (1023.999 KB) prints
// "1024.00KB". GB is the top unit, and negative sizes stay in bytes.
TEST(FileFunctions, Sizes)
{
    constexpr LONGLONG GiB = 1LL << 30;
    const std::pair<LONGLONG, const char*> cases[] = {
        {0, "0Byte"},
        {999, "999Byte"},
        {1023, "1,023Byte"},
        {1024, "1.00KB"},
        {1536, "1.50KB"},
        {1048575, "1024.00KB"},
        {1048576, "1.00MB"},
        {GiB - 1, "1024.00MB"},
        {5 * GiB, "5.00GB"},
        {1234 * GiB, "1234.00GB"},
        {-1, "-1Byte"},
        {-1234567, "-1,234,567Byte"},
        {LLONG_MIN, "-9,223,372,036,854,775,808Byte"},
    };
    for (const auto& [bytes, text] : cases) {
        QString out;
        FormatFileSize(bytes, out);
        EXPECT_EQ(out, QString::fromLatin1(text)) << bytes;
    }
    QString out;
    // The unsigned overload prints the full ULONGLONG range, and the second call shows that out is
    // replaced, not appended to.
    FormatBytesWithCommas(out, 18446744073709551615ULL);
    EXPECT_EQ(out, "18,446,744,073,709,551,615Byte");
    FormatBytesWithCommas(out, 100000);
    EXPECT_EQ(out, "100,000Byte");
}

TEST(FileFunctions, SizesIgnoreACommaLocale)
{
    // Under a locale whose decimal mark is a comma the text must still read "1.50KB". The test is
    // skipped when that locale is missing.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    QString out;
    FormatFileSize(1536, out);
    EXPECT_EQ(out, "1.50KB");
    FormatFileSize(5LL << 30, out);
    EXPECT_EQ(out, "5.00GB");
    // Restores the default locale with C number formatting, so tests that run later do not inherit
    // the German locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

TEST(FileFunctions, TextChecks)
{
    // Only ASCII letters and digits pass. An accented letter or full-width digits fail both
    // checks, and the empty string passes both.
    const std::tuple<QString, BOOL, BOOL> cases[] = {
        {"abc12", TRUE, FALSE},
        {"ABC", TRUE, FALSE},
        {"abc!", FALSE, FALSE},
        {"a b", FALSE, FALSE},
        {"0123456789", TRUE, TRUE},
        {"12a", TRUE, FALSE},
        {"", TRUE, TRUE},
        {QString::fromUtf8("é1"), FALSE, FALSE},
        {QString::fromUtf8("１２"), FALSE, FALSE},
    };
    for (const auto& [text, alnum, digits] : cases) {
        EXPECT_EQ(IsAlphaNumeric(text), alnum) << text.toStdString();
        EXPECT_EQ(IsDigitsOnly(text), digits) << text.toStdString();
    }
}

TEST(FileFunctions, Int32ToInt64SignExtends)
{
    // The four bytes are read little-endian as a signed 32-bit value and then widened, so FF FF FF
    // FF gives -1, not 4294967295.
    const std::pair<std::array<BYTE, 4>, LONGLONG> cases[] = {
        {{0x01, 0x02, 0x03, 0x04}, 0x04030201},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x00, 0x00, 0x00, 0x80}, -2147483648LL},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 2147483647LL},
    };
    for (const auto& [bytes, value] : cases)
        EXPECT_EQ(Int32ToInt64(bytes.data()), value);
}

TEST(FileFunctions, RecordingProbes)
{
    TempDir dir;
    int w = 7, h = 7;
    // The AVI probe reads the bytes at 64 and 68 little-endian (0x80 0x02 gives 640) and needs 70
    // bytes. A shorter or missing file sets both outputs to 0, which the reset to 7 makes visible.
    GetAviFrameSize(
        dir.write("a70", bytesAt(70, {{64, QByteArray("\x80\x02", 2)}, {68, QByteArray("\xE0\x01", 2)}})), w,
        h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(640, 480));
    w = h = 7;
    GetAviFrameSize(dir.write("a69", QByteArray(69, '\x01')), w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 0));
    w = h = 7;
    GetAviFrameSize(dir.file("missing"), w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 0));

    w = h = 7;
    // The MP4 probe reads offsets 232 and 236 big-endian (0x07 0x80 gives 1920) and needs 238
    // bytes. Unlike the AVI probe, a short or missing file leaves the outputs at 7.
    GetMp4FrameSize(
        dir.write("m238", bytesAt(238, {{232, QByteArray("\x07\x80", 2)}, {236, QByteArray("\x04\x38", 2)}})),
        w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1920, 1080));
    w = h = 7;
    GetMp4FrameSize(dir.write("m237", QByteArray(237, '\x01')), w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(7, 7));
    GetMp4FrameSize(dir.file("missing"), w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(7, 7));
}

// Each path component is matched without regard to case. FileExists also accepts folders,
// FolderExists ignores a trailing slash, and DeleteFileOf refuses a folder and returns false once
// the file is gone.
TEST(FileFunctions, ExistenceAndDeletionMatchNamesInAnyCase)
{
    TempDir dir;
    dir.write("SETUP/Setup.BIN", "x");
    const QString root = dir.path();
    EXPECT_TRUE(FileExists(root + "/SETUP/Setup.BIN"));
    EXPECT_TRUE(FileExists(root + "/setup/setup.bin"));
    EXPECT_TRUE(FileExists(root + "/setup"));
    EXPECT_FALSE(FileExists(root + "/setup/other.bin"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FolderExists(root + "/Setup"));
    EXPECT_TRUE(FolderExists(root + "/Setup/"));
    EXPECT_FALSE(FolderExists(root + "/setup/setup.bin"));
    EXPECT_FALSE(FolderExists(root + "/nothing"));

    EXPECT_FALSE(DeleteFileOf(root + "/setup"));
    EXPECT_TRUE(FolderExists(root + "/SETUP"));
    EXPECT_TRUE(DeleteFileOf(root + "/setup/SETUP.bin"));
    EXPECT_FALSE(QFileInfo::exists(root + "/SETUP/Setup.BIN"));
    EXPECT_FALSE(DeleteFileOf(root + "/setup/SETUP.bin"));
}

// The copy must create any missing folders, carry over the source's modification time, and fully
// replace a larger existing target (5 MiB becomes 3 bytes).
TEST(FileFunctions, CopyFileMakeFolder)
{
    TempDir dir;
    const QString source = dir.write("src/rec.avi", QByteArray(3 * 1024 * 1024 + 17, 'r'));
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1600000000);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    const QString nested = dir.file("a/b/c/rec.avi");
    ASSERT_TRUE(CopyFileMakeFolder(source, nested));
    EXPECT_EQ(kcvtest::readAll(nested), kcvtest::readAll(source));
    EXPECT_EQ(QFileInfo(nested).lastModified(), stamp);

    const QString existing = dir.write("out/old.bin", QByteArray(5 * 1024 * 1024, 'o'));
    ASSERT_TRUE(CopyFileMakeFolder(dir.write("src/small", "new"), existing));
    EXPECT_EQ(kcvtest::readAll(existing), "new");

    // A failed copy leaves the target as it was and nothing beside it.
    EXPECT_FALSE(CopyFileMakeFolder(dir.file("src/missing"), existing));
    EXPECT_FALSE(CopyFileMakeFolder(dir.file("src"), existing));
    EXPECT_EQ(kcvtest::readAll(existing), "new");
    // Hidden entries are listed as well, so a leftover temporary file beside the target would show
    // up here.
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"old.bin"}));

    EXPECT_FALSE(CopyFileMakeFolder("", existing));
    EXPECT_FALSE(CopyFileMakeFolder(source, ""));
    // A folder in the way of the target's folder.
    dir.write("blocked", "file");
    // "blocked" is a regular file, so no folder can be made under it and the copy returns false.
    EXPECT_FALSE(CopyFileMakeFolder(source, dir.file("blocked/x.avi")));
}

// Targets are matched to existing entries ignoring case. The copy overwrites "SETUP/SETUP.BIN", a
// new file goes into "SETUP", and "Sub" is made inside it, so "card" keeps a single entry.
TEST(FileFunctions, CopyAndFolderCreationUseNamesThatDifferInCase)
{
    TempDir dir;
    const QString old = dir.write("card/SETUP/SETUP.BIN", "old");
    const QString source = dir.write("src.bin", "new");
    ASSERT_TRUE(CopyFileMakeFolder(source, dir.file("card/Setup/setup.bin")));
    EXPECT_EQ(kcvtest::readAll(old), "new");
    ASSERT_TRUE(CopyFileMakeFolder(source, dir.file("card/setup/led.ksv")));
    EXPECT_TRUE(QFileInfo(dir.file("card/SETUP/led.ksv")).isFile());
    CreateFolderTree(dir.file("card/setup/Sub"));
    EXPECT_EQ(QDir(dir.file("card")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"SETUP"}));
    EXPECT_TRUE(QFileInfo(dir.file("card/SETUP/Sub")).isDir());
}

// A target with no folder part is copied into the current directory. The directory is restored
// before the checks, so later tests run where they started.
TEST(FileFunctions, CopyToABareNameMakesNoFolder)
{
    TempDir dir;
    const QString source = dir.write("src.bin", "data");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const BOOL copied = CopyFileMakeFolder(source, "copy.bin");
    QDir::setCurrent(before);
    EXPECT_TRUE(copied);
    EXPECT_TRUE(QFileInfo(dir.file("copy.bin")).isFile());
    EXPECT_EQ(kcvtest::readAll(dir.file("copy.bin")), "data");
}

// Repeating an existing tree or passing an empty path must not fail or crash.
TEST(FileFunctions, CreateFolderTree)
{
    TempDir dir;
    CreateFolderTree(dir.file("x/y/z"));
    EXPECT_TRUE(QFileInfo(dir.file("x/y/z")).isDir());
    CreateFolderTree(dir.file("x/y/z"));
    CreateFolderTree("");
}

// Files are appended after the list's existing entries and sorted ignoring case. Hidden files and
// links to files are included, a link to a folder (here one that loops back to the root) is
// neither listed nor entered, and a dangling link is left out.
TEST(FileFunctions, ListFilesRecursiveSortsAndSkipsLinkedFolders)
{
    TempDir dir;
    dir.write("b.avi", "");
    dir.write("A.avi", "");
    dir.write("c/z.dat", "");
    dir.write("c/d/e.avi", "");
    dir.write("C2.bin", "");
    dir.write(".hidden", "");
    ASSERT_TRUE(QFile::link(dir.path(), dir.file("c/loop")));
    ASSERT_TRUE(QFile::link(dir.file("b.avi"), dir.file("c/link.avi")));
    ASSERT_TRUE(QFile::link(dir.file("gone"), dir.file("dangling")));

    QStringList files = {"kept"};
    ListFilesRecursive(dir.path(), files);
    const QString r = dir.path();
    EXPECT_EQ(files, QStringList({"kept", r + "/.hidden", r + "/A.avi", r + "/b.avi", r + "/c/d/e.avi",
                                  r + "/c/link.avi", r + "/c/z.dat", r + "/C2.bin"}));
    QStringList none;
    ListFilesRecursive(dir.file("missing"), none);
    EXPECT_TRUE(none.isEmpty());
}

// The warning stays empty with at least 2 processors and at least 1.5 GiB of memory. Below either
// limit it appears in the UI language, and when there is no warning the passed string is left as
// it was.
TEST(FileFunctions, PerformanceWarning)
{
    struct Case {
        int processors;
        double memory;
        UiLanguage language;
        const char* expected;
    };
    const char* english = "Warning! Your Computer isn't good enough to play FULL-HD";
    const Case cases[] = {
        {2, 1.5, UiLanguage::English, ""},
        {8, 16.0, UiLanguage::Korean, ""},
        {1, 64.0, UiLanguage::English, english},
        {4, 1.49, UiLanguage::English, english},
        {1, 1.0, UiLanguage::Korean, "컴퓨터 성능이 Full HD영상을 돌리는데 문제가 있을수 있습니다"},
        {1, 1.0, UiLanguage::Japanese,
         "警告：このコンピューターではFull HD映像の再生に問題が生じることがあります"},
    };
    // The UI language chooses, whatever the country.
    g_CountryCode = 1;
    for (const Case& c : cases) {
        setUiLanguage(c.language);
        QString text;
        GetPerformanceWarning(text, MachineFacts{c.processors, c.memory});
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.processors << " " << c.memory;
    }
    QString kept = "as passed";
    GetPerformanceWarning(kept, MachineFacts{4, 8.0});
    EXPECT_EQ(kept, "as passed");
    const MachineFacts here = currentMachineFacts();
    EXPECT_GE(here.processors, 1);
    EXPECT_GT(here.memoryGiB, 0.0);
}

// The zero-delay timer is already due and is served. The 60-second timer never fires during the
// test.
TEST(FileFunctions, PumpMessagesServesWaitingEventsWithoutWaiting)
{
    int served = 0;
    QTimer::singleShot(0, [&] { ++served; });
    QTimer::singleShot(60000, [&] { served += 100; });
    PumpMessages();
    EXPECT_EQ(served, 1);
    // Nothing waiting: it returns without waiting for the later timer.
    PumpMessages();
    EXPECT_EQ(served, 1);
}

// Of three faked disks, only the USB and MMC ones count as removable. Their mount roots, each with
// a trailing slash, go ahead of the list's existing entries, and the count 2 bounds
// IsRemovableDrive.
TEST(FileFunctions, DrivesAreRemovableMountRoots)
{
    TempDir mounts;
    const QString card = mounts.file("card") + "/";
    const QString stick = mounts.file("my stick") + "/";
    QDir().mkpath(card);
    QDir().mkpath(stick);
    kcvtest::FakeVolumes fake;
    fake.addDisk("devices/pci0/usb1/1-1/block", "sdb", false, {"sdb1"});
    fake.addDisk("devices/platform/mmc0/block", "mmcblk0", false, {"mmcblk0p1"});
    fake.addDisk("devices/pci0/ata1/block", "sda", false, {"sda1"});
    // The label link escapes its space as \x20, which must come back as "CARD 1".
    fake.addLabel("CARD\\x201", "mmcblk0p1");
    QString escapedStick = stick;
    escapedStick.chop(1);
    // mountinfo writes a space in a mount point as \040, so the stick's path must be decoded to
    // match "my stick".
    escapedStick.replace(" ", "\\040");
    fake.setMountInfo(("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "2 1 179:1 / " +
                       card.chopped(1) +
                       " rw - vfat /dev/mmcblk0p1 rw\n"
                       "3 1 8:17 / " +
                       escapedStick + " rw - vfat /dev/sdb1 rw\n")
                          .toUtf8());
    fake.install();

    QStringList roots = {"existing"};
    EXPECT_EQ(GetRemovableDrives(roots), 2);
    EXPECT_EQ(roots, QStringList({card, stick, "existing"}));
    EXPECT_TRUE(IsRemovableDrive(0));
    EXPECT_TRUE(IsRemovableDrive(1));
    EXPECT_FALSE(IsRemovableDrive(2));
    EXPECT_FALSE(IsRemovableDrive(-1));

    EXPECT_EQ(GetDriveTypeOfPath(card), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveTypeOfPath(card.chopped(1)), DRIVE_REMOVABLE);
    EXPECT_EQ(GetDriveTypeOfPath(mounts.path()), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeOfPath(card + "missing/"), DRIVE_NO_ROOT_DIR);
    EXPECT_FALSE(DriveRootExists(card + "missing"));

    // The name is the label, or "Removable Disk" when there is none, followed by the path in
    // brackets. A missing path gives an empty name.
    QString name = "x";
    GetVolumeDisplayName(card, name);
    EXPECT_EQ(name, "CARD 1 (" + card + ")");
    GetVolumeDisplayName(stick, name);
    EXPECT_EQ(name, "Removable Disk (" + stick + ")");
    GetVolumeDisplayName(card + "missing", name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(GetVolumeLabel(card), "CARD 1");
    EXPECT_EQ(GetVolumeLabel(stick), "");

    // A missing path leaves the 1, 2, 3 sentinels as they were, and on a real mount used equals
    // total minus free.
    ULONGLONG total = 1, free = 2, used = 3;
    GetDiskSpace(card + "missing", total, free, used);
    EXPECT_EQ(std::make_tuple(total, free, used), std::make_tuple(1ULL, 2ULL, 3ULL));
    GetDiskSpace(card.chopped(1), total, free, used);
    EXPECT_GT(total, 0ULL);
    EXPECT_LE(free, total);
    EXPECT_EQ(used, total - free);
}

TEST(FileFunctions, DesktopFolderHasNoTrailingSlash)
{
    QString path;
    GetDesktopFolder(path);
    EXPECT_EQ(path, qEnvironmentVariable("HOME") + "/Desktop");
}
