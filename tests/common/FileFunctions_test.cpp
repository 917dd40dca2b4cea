#include "common/FileFunctions.h"

#include "common/ProgramState.h"
#include "platform/StringTable.h"
#include "support/AviBuilder.h"
#include "support/AviCheck.h"
#include "support/FakeVolumes.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

#include <climits>
#include <clocale>

#include <sys/resource.h>

using kcvtest::AviBuilder;
using kcvtest::TempDir;

namespace {

QByteArray bytesAt(int size, std::initializer_list<std::pair<int, QByteArray>> parts)
{
    QByteArray b(size, '\0');
    for (const auto& [at, bytes] : parts)
        b.replace(at, bytes.size(), bytes);
    return b;
}

const QByteArray kAviHead = QByteArray("RIFF\x10\0\0\0AVI LIST", 16);

}  // namespace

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
        QString drive = "x", dir = "x", fname = "x", ext = "x";
        SplitPath(c.path, drive, dir, fname, ext);
        EXPECT_TRUE(drive.isEmpty());
        EXPECT_EQ(dir, c.dir) << c.path.toStdString();
        EXPECT_EQ(fname, c.fname) << c.path.toStdString();
        EXPECT_EQ(ext, c.ext) << c.path.toStdString();
    }
}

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
    FormatBytesWithCommas(out, 18446744073709551615ULL);
    EXPECT_EQ(out, "18,446,744,073,709,551,615Byte");
    FormatBytesWithCommas(out, 100000);
    EXPECT_EQ(out, "100,000Byte");
}

TEST(FileFunctions, SizesIgnoreACommaLocale)
{
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    QString out;
    FormatFileSize(1536, out);
    EXPECT_EQ(out, "1.50KB");
    FormatFileSize(5LL << 30, out);
    EXPECT_EQ(out, "5.00GB");
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

TEST(FileFunctions, TextChecks)
{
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
    struct Case {
        const char* name;
        QByteArray bytes;
        BOOL avi;
    };
    const Case cases[] = {
        {"ok.avi", kAviHead + QByteArray(600, '\0'), TRUE},
        {"head-only.avi", kAviHead.left(12), TRUE},
        {"size0.avi", QByteArray("RIFF\0\0\0\0AVI ", 12), FALSE},
        {"short.avi", QByteArray("RIFF"), FALSE},
        {"wave.wav", QByteArray("RIFF\x10\0\0\0WAVE", 12), FALSE},
        {"clip.mp4",
         QByteArray("\0\0\0\x20"
                    "ftypisom",
                    12) +
             QByteArray(300, '\0'),
         FALSE},
        {"empty.avi", QByteArray(), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAviFile(dir.write(c.name, c.bytes)), c.avi) << c.name;
    EXPECT_FALSE(IsAviFile(dir.file("missing.avi")));

    // A header that is whole over an index that is not: offered for repair as well.
    AviBuilder builder;
    builder.video("MJPG").audio();
    for (int i = 0; i < 4; ++i)
        builder.chunk("00dc", QByteArray(30 + i, 'v')).chunk("01wb", QByteArray(16, 'a'));
    const QByteArray whole = builder.build();
    const qint64 idx1 = whole.lastIndexOf("idx1");
    const qint64 moviEnd = idx1;
    QByteArray zeroed = whole;
    zeroed.replace(idx1, 8, QByteArray(8, '\0'));
    QByteArray garbled = whole;
    garbled.replace(idx1, 4, "xdx1");
    QByteArray entriesZeroed = whole;
    entriesZeroed.replace(idx1 + 8, whole.size() - idx1 - 8, QByteArray(whole.size() - idx1 - 8, '\0'));
    QByteArray removed = whole.left(moviEnd);
    kcvtest::writeLe32(removed, 4, quint32(removed.size() - 8));
    QByteArray padded = whole + AviBuilder::chunkBytes("JUNK", QByteArray(100, '\0'));
    QByteArray junkBeforeIndex = whole;
    junkBeforeIndex.insert(idx1, AviBuilder::chunkBytes("JUNK", QByteArray(10, '\0')));
    kcvtest::writeLe32(junkBeforeIndex, 4, quint32(junkBeforeIndex.size() - 8));
    QByteArray riffShort = whole;
    kcvtest::writeLe32(riffShort, 4, quint32(whole.size() - 8 - 16));
    const Case indexCases[] = {
        {"whole", whole, TRUE},
        {"JUNK behind the RIFF chunk", padded, TRUE},
        {"JUNK between movi and idx1", junkBeforeIndex, TRUE},
        {"sensor trailer behind the RIFF chunk", whole + "SENS" + QByteArray(20, '\1'), TRUE},
        {"idx1 header zeroed", zeroed, FALSE},
        {"idx1 tag garbled", garbled, FALSE},
        {"idx1 entries zeroed", entriesZeroed, FALSE},
        {"idx1 removed", removed, FALSE},
        {"idx1 removed, trailer behind", removed + "SENS" + QByteArray(20, '\1'), FALSE},
        {"cut inside idx1", whole.left(whole.size() - 5), FALSE},
        {"cut inside movi", whole.left(idx1 - 20), FALSE},
        {"RIFF size ends inside idx1", riffShort, FALSE},
    };
    for (const Case& c : indexCases)
        EXPECT_EQ(IsAviFile(dir.write("index.avi", c.bytes)), c.avi) << c.name;

    int w = 7, h = 7;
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

// The repair is offered for every index that would mislead the player, judged from the headers and
// the index alone; a file as its writer made it is never offered (its original would be moved away).
TEST(FileFunctions, TheRepairIsOfferedForEveryDamagedIndex)
{
    TempDir dir;
    const QStringList input = {"-f",  "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2",
                               "-f",  "lavfi", "-i", "sine=sample_rate=8000:duration=2",
                               "-ac", "1"};
    const QString made =
        kcvtest::ffmpegFixture("offer.avi", input + QStringList{"-c:v", "mjpeg", "-c:a", "pcm_s16le"});
    const QString soundMade = kcvtest::ffmpegFixture(
        "offer-sound.avi",
        QStringList{"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=2", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(made.isEmpty());
    ASSERT_FALSE(soundMade.isEmpty());
    const QByteArray ffmpeg = kcvtest::readAll(made);
    const qint64 idx1 = ffmpeg.lastIndexOf("idx1");
    const qint64 entries = qint64(kcvtest::readLe32(ffmpeg, idx1 + 4)) / 16;
    ASSERT_GT(entries, 40);
    const auto damaged = [&](qint64 at, qint64 length, const QByteArray& with = {}) {
        QByteArray file = ffmpeg;
        file.replace(at, length, with.isNull() ? QByteArray(length, '\0') : with);
        return file;
    };
    const auto entry = [&](qint64 e) { return idx1 + 8 + 16 * e; };
    QByteArray outsideMovi = ffmpeg;
    kcvtest::writeLe32(outsideMovi, entry(entries / 2) + 8, quint32(idx1));

    // Sound without an index, as some writers leave it.
    AviBuilder sound;
    sound.audio().withIndex(false);
    for (int i = 0; i < 8; ++i)
        sound.chunk("00wb", QByteArray(64, char(i)));
    // Offsets counted from the start of the file, as some writers count them.
    AviBuilder counted;
    counted.video("MJPG").audio();
    for (int i = 0; i < 4; ++i)
        counted.chunk("00dc", QByteArray(30 + i, 'v')).chunk("01wb", QByteArray(16, 'a'));
    QByteArray fromFileStart = counted.build();
    const qint64 countedIndex = fromFileStart.lastIndexOf("idx1");
    for (qint64 e = 0; e < 8; ++e) {
        const qint64 field = countedIndex + 8 + 16 * e + 8;
        kcvtest::writeLe32(fromFileStart, field,
                           kcvtest::readLe32(fromFileStart, field) + quint32(counted.moviOffset()));
    }
    // An OpenDML file: a second RIFF part with a movi list of its own behind the first one's index.
    const QByteArray part =
        "AVIX" + AviBuilder::listBytes("movi", AviBuilder::chunkBytes("00dc", QByteArray(4000, 'v')) +
                                                   AviBuilder::chunkBytes("ix00", QByteArray(32, '\0')));
    const QByteArray openDml = ffmpeg + "RIFF" + AviBuilder::le32(quint32(part.size())) + part;

    struct Case {
        const char* name;
        QByteArray bytes;
        BOOL avi;  // FALSE: the repair is offered
    };
    const Case cases[] = {
        {"ffmpeg", ffmpeg, TRUE},
        {"ffmpeg, sound only", kcvtest::readAll(soundMade), TRUE},
        {"sound only without index", sound.build(), TRUE},
        {"offsets from the start of the file", fromFileStart, TRUE},
        {"OpenDML", openDml, TRUE},
        {"idx1 zeroed at its start", damaged(entry(0), 16), FALSE},
        {"idx1 zeroed in its middle", damaged(entry(1), 16 * (entries / 2)), FALSE},
        {"idx1 zeroed at its end", damaged(entry(entries - 3), 48), FALSE},
        {"an entry's id garbled", damaged(entry(entries / 3), 4, "0Xdc"), FALSE},
        {"an entry of a stream the file lacks", damaged(entry(entries / 3), 4, "07dc"), FALSE},
        {"an entry pointing outside movi", outsideMovi, FALSE},
        {"idx1 cut", ffmpeg.left(entry(entries / 2) + 5), FALSE},
        {"idx1 tag garbled", damaged(idx1, 4, "iDx1"), FALSE},
        {"second OpenDML part cut", openDml.left(openDml.size() - 100), FALSE},
        {"second OpenDML part's header cut", openDml.left(ffmpeg.size() + 14), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAviFile(dir.write("offer.avi", c.bytes)), c.avi) << c.name;
}

namespace {

struct ReadCost {
    qint64 bytes = 0;    // read by the process, as the kernel counts them
    qint64 reads = 0;    // read calls
    qint64 peakKiB = 0;  // the process's peak resident memory
};

ReadCost readCost()
{
    ReadCost cost;
    QFile io("/proc/self/io");
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar: "))
                cost.bytes = line.mid(7).toLongLong();
            else if (line.startsWith("syscr: "))
                cost.reads = line.mid(7).toLongLong();
        }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    cost.peakKiB = usage.ru_maxrss;
    return cost;
}

}  // namespace

// The check before a recording plays reads at most what the file holds, in bounded pieces, whatever
// its headers say: an index declared to take 4 GiB, a million OpenDML parts.
TEST(FileFunctions, TheCheckBeforePlayReadsBoundedPieces)
{
    const QString made = kcvtest::ffmpegFixture(
        "offer.avi", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                      "sine=sample_rate=8000:duration=2", "-ac", "1", "-c:v", "mjpeg", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(made.isEmpty());
    const QByteArray ffmpeg = kcvtest::readAll(made);
    const qint64 idx1 = ffmpeg.lastIndexOf("idx1");
    TempDir dir;

    // The index's first entries as written, then a hole up to 4 GiB: the first zero entry ends the check.
    QByteArray hugeIndex = ffmpeg.left(idx1 + 8 + 16 * 8);
    const quint32 declared = quint32(0xFFFFFFF0u - quint32(idx1)) & ~15u;
    kcvtest::writeLe32(hugeIndex, 4, 0xFFFFFFF0u);
    kcvtest::writeLe32(hugeIndex, idx1 + 4, declared);
    const QString huge = dir.write("huge-index.avi", hugeIndex);
    ASSERT_TRUE(QFile::resize(huge, idx1 + 8 + qint64(declared)));

    // A million parts of the smallest size, each whole.
    const QString parts = dir.file("million-parts.avi");
    {
        QFile file(parts);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ffmpeg);
        const QByteArray part =
            "RIFF" + AviBuilder::le32(16) + "AVIX" + "LIST" + AviBuilder::le32(4) + "movi";
        QByteArray block;
        for (int i = 0; i < 10000; ++i)
            block += part;
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const qint64 partsSize = QFileInfo(parts).size();

    const struct {
        const char* name;
        QString path;
        BOOL avi;
        qint64 maxBytes;  // what the check may read at most
    } cases[] = {
        {"an index declared 4 GiB", huge, FALSE, 2 << 20},
        {"a million OpenDML parts", parts, TRUE, partsSize + (2 << 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadCost before = readCost();
        EXPECT_EQ(IsAviFile(c.path), c.avi);
        const ReadCost after = readCost();
        EXPECT_LE(after.bytes - before.bytes, c.maxBytes);
        // Pieces of tens of KiB, not a read per part.
        EXPECT_LE(after.reads - before.reads, c.maxBytes / (16 << 10) + 64);
        EXPECT_LE(after.peakKiB - before.peakKiB, 64 << 10);
    }
}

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
    EXPECT_EQ(QDir(dir.file("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"old.bin"}));

    EXPECT_FALSE(CopyFileMakeFolder("", existing));
    EXPECT_FALSE(CopyFileMakeFolder(source, ""));
    // A folder in the way of the target's folder.
    dir.write("blocked", "file");
    EXPECT_FALSE(CopyFileMakeFolder(source, dir.file("blocked/x.avi")));
}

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

TEST(FileFunctions, CreateFolderTree)
{
    TempDir dir;
    CreateFolderTree(dir.file("x/y/z"));
    EXPECT_TRUE(QFileInfo(dir.file("x/y/z")).isDir());
    CreateFolderTree(dir.file("x/y/z"));
    CreateFolderTree("");
}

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
    fake.addLabel("CARD\\x201", "mmcblk0p1");
    QString escapedStick = stick;
    escapedStick.chop(1);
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

    QString name = "x";
    GetVolumeDisplayName(card, name);
    EXPECT_EQ(name, "CARD 1 (" + card + ")");
    GetVolumeDisplayName(stick, name);
    EXPECT_EQ(name, "Removable Disk (" + stick + ")");
    GetVolumeDisplayName(card + "missing", name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(GetVolumeLabel(card), "CARD 1");
    EXPECT_EQ(GetVolumeLabel(stick), "");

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
