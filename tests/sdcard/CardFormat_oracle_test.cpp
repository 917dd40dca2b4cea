// The card format sequence on sparse images, checked by fsck.fat, mtools and an independent reader.

#include "sdcard/CardFormat.h"

#include "FatImage.h"
#include "FatReader.h"
#include "common/ProgramState.h"
#include "sdcard/Fat32Format.h"
#include "support/TempDir.h"

#include <QtCore/QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>

using namespace fatimage;

namespace {

// GiB is a qint64 for image lengths; MiB is a DWORD because the formatter takes file sizes as
// DWORDs.
constexpr qint64 GiB = 1024LL * 1024 * 1024;
constexpr DWORD MiB = 1048576;
const QString kFsck = QStringLiteral("/usr/sbin/fsck.fat");

// Device fields are copied into the program's globals by setDevice before each format.
struct Device {
    int model = 0;
    int firmware = 0;
    bool timeLapse = false;
    bool qhd = false;
};

// What one image must hold. None means a format with no files, Root puts the files in the root
// folder, Video puts them in VIDEO, and Pairs adds rear files beside the front ones in VIDEO.
struct Expect {
    enum Kind { None, Root, Video, Pairs } kind = None;
    QByteArray prefix = "tmp_";
    QByteArray ext;
    QByteArray rearExt;
    DWORD front = 0;
    DWORD rear = 0;
    bool info = false;
    std::uint64_t clusterBytes = 65536;
};

// State is reset first so no global from an earlier run leaks into this one.
void setDevice(const Device& d)
{
    ResetProgramState();
    g_ModelCode = d.model;
    g_FirmwareNumber = d.firmware;
    g_TimeLapseMode = d.timeLapse ? TRUE : FALSE;
    g_IsQhdModel = d.qhd ? TRUE : FALSE;
}

// Turns an 11-byte padded short name into the form mtools takes: "tmp_0000TMF" gives
// "tmp_0000.TMF", and "INFO       " gives "INFO".
QString mtoolsName(const QByteArray& shortName)
{
    QByteArray base = shortName.left(8).trimmed(), ext = shortName.mid(8).trimmed();
    return QString::fromLatin1(ext.isEmpty() ? base : base + '.' + ext);
}

// Everything the format and pre-allocation promise about one image.
void checkCard(const QString& path, const Expect& e, DWORD sectorBytes = 512)
{
    // The -n flag makes fsck only check, and exit code 0 means it found nothing wrong.
    const ToolResult fsck = runTool(kFsck, {QStringLiteral("-n"), path});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.output.toStdString();

    fatreader::Volume v;
    ASSERT_TRUE(fatreader::readVolume(path, &v));
    EXPECT_EQ(v.sectorBytes, sectorBytes);
    EXPECT_EQ(v.clusterBytes(), e.clusterBytes);
    EXPECT_TRUE(v.fatsEqual);
    EXPECT_EQ(v.fsInfoFree, v.freeClusters());
    EXPECT_EQ(v.fsInfoHint, 3u);
    const std::uint64_t cb = v.clusterBytes();
    // The root folder spans one cluster at 64 KiB clusters and four at any other size, so every
    // later cluster number is offset by this.
    const std::uint64_t formatRoot = cb == 65536 ? 1 : 4;

    const std::vector<fatreader::Entry> root = fatreader::listDirectory(v, v.rootCluster);
    auto findIn = [](const std::vector<fatreader::Entry>& dir, const QByteArray& name) {
        return std::find_if(dir.begin(), dir.end(), [&](const auto& x) { return x.shortName == name; });
    };

    // Short names are matched as the 11 raw bytes, with spaces as padding.
    const auto info = findIn(root, "INFO       ");
    EXPECT_EQ(info != root.end(), e.info);
    if (info != root.end()) {
        EXPECT_EQ(info->longName, QStringLiteral("Info"));
        EXPECT_EQ(info->attr, 0x10);
        bool ends = false;
        // Info takes exactly one cluster, and its chain ends there.
        EXPECT_EQ(v.chain(info->cluster, &ends).size(), 1u);
        EXPECT_TRUE(ends);
        const auto inside = fatreader::listDirectory(v, info->cluster);
        ASSERT_EQ(inside.size(), 2u);
        EXPECT_EQ(inside[0].shortName, QByteArray(".          "));
        EXPECT_EQ(inside[0].cluster, info->cluster);
        EXPECT_EQ(inside[1].shortName, QByteArray("..         "));
        // A ".." cluster of 0 points back at the root.
        EXPECT_EQ(inside[1].cluster, 0u);
        const ToolResult mdir =
            runTool(QStringLiteral("mdir"), {QStringLiteral("-i"), path, QStringLiteral("::")});
        EXPECT_TRUE(mdir.output.contains(QStringLiteral("Info"))) << mdir.output.toStdString();
    }

    const auto video = findIn(root, "VIDEO      ");
    const bool inVideo = e.kind == Expect::Video || e.kind == Expect::Pairs;
    EXPECT_EQ(video != root.end(), inVideo);
    // A format with no files uses only the root's clusters and Info's cluster, if Info is
    // expected.
    if (e.kind == Expect::None) {
        const std::uint64_t used = formatRoot + (e.info ? 1 : 0);
        EXPECT_EQ(v.freeClusters(), v.clusters - used);
        return;
    }

    std::uint64_t folder = v.rootCluster;
    std::vector<fatreader::Entry> entries = root;
    if (inVideo) {
        ASSERT_NE(video, root.end());
        EXPECT_EQ(video->attr, 0x10);
        folder = video->cluster;
        // Right after the root directory's own clusters, never inside them.
        EXPECT_EQ(folder, v.rootCluster + formatRoot);
        entries = fatreader::listDirectory(v, folder);
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[0].shortName, QByteArray(".          "));
        EXPECT_EQ(entries[0].cluster, folder);
        EXPECT_EQ(entries[1].shortName, QByteArray("..         "));
        EXPECT_EQ(entries[1].cluster, 0u);
    }
    bool folderEnds = false;
    const std::vector<std::uint64_t> folderChain = v.chain(folder, &folderEnds);
    EXPECT_TRUE(folderEnds);
    const std::uint64_t d = folderChain.size();
    // The folder's chain must be contiguous, because the file clusters are counted from its end.
    for (std::uint64_t i = 0; i < d; ++i)
        ASSERT_EQ(folderChain[i], folder + i) << "folder chain not contiguous";

    std::vector<fatreader::Entry> front, rear;
    // Files are split by the three extension bytes of their short name, matched exactly, including
    // case.
    for (const auto& x : entries) {
        if (x.shortName.mid(8) == e.ext)
            front.push_back(x);
        else if (!e.rearExt.isEmpty() && x.shortName.mid(8) == e.rearExt)
            rear.push_back(x);
    }
    const std::uint64_t n = front.size();
    // There is one rear file per front file when a rear size is given, and none otherwise.
    EXPECT_EQ(rear.size(), e.rear ? n : 0u);

    // The count the free space allows: what was free before the files, less the reserve, capped at
    // 10,000 names per kind.
    const std::uint64_t reserve = inVideo ? 200ull * MiB : 150ull * MiB;
    // Free space before the files: all clusters less the root and, for VIDEO, its first cluster.
    // For example, 8,000 MiB free, a 150 MiB reserve and 66 MiB files give (8000 - 150) / 66 = 118
    // files.
    const std::uint64_t freeBefore = (v.clusters - formatRoot - (inVideo ? 1 : 0)) * cb;
    const std::uint64_t perFile = std::uint64_t(e.front) + e.rear;
    const std::uint64_t expectedN =
        freeBefore > reserve ? std::min<std::uint64_t>((freeBefore - reserve) / perFile, 10000) : 0;
    EXPECT_EQ(n, expectedN);
    // The folder must give at least 120 bytes of entry space per front file.
    EXPECT_GE(d * cb, 120 * n);
    // After the files, free space plus the folder's clusters still covers the reserve, or all of
    // the earlier free space if that is smaller.
    EXPECT_GE(v.freeClusters() * cb + d * cb, std::min(reserve, freeBefore));

    // Clusters per file, rounded up: 66 MiB at 64 KiB clusters is 1,056 clusters, and a 7-byte
    // file still takes one.
    const std::uint64_t kf = (e.front + cb - 1) / cb, kr = (e.rear + cb - 1) / cb;
    // The files must be named prefix, four-digit index and extension ("tmp_0007TMP" for i = 7),
    // and marked hidden (0x02). They lie back to back from first, each on a contiguous chain of k
    // clusters.
    auto checkFiles = [&](const std::vector<fatreader::Entry>& files, const QByteArray& ext, DWORD size,
                          std::uint64_t first, std::uint64_t k) {
        for (std::uint64_t i = 0; i < files.size(); ++i) {
            const auto& f = files[i];
            const QByteArray name = e.prefix + QByteArray::number(qulonglong(i)).rightJustified(4, '0') + ext;
            ASSERT_EQ(f.shortName, name);
            ASSERT_EQ(f.attr, 0x02);
            ASSERT_EQ(f.size, size);
            ASSERT_EQ(f.cluster, first + i * k) << name.constData();
            bool ends = false;
            const auto chain = v.chain(f.cluster, &ends);
            ASSERT_TRUE(ends) << name.constData();
            ASSERT_EQ(chain.size(), k) << name.constData();
            ASSERT_EQ(chain.back(), f.cluster + k - 1) << name.constData();
        }
    };
    // Front files start right after the folder's chain, and rear files follow the last front file.
    checkFiles(front, e.ext, e.front, folder + d, kf);
    checkFiles(rear, e.rearExt, e.rear, folder + d + n * kf, kr);

    // mtools sees the first and last files with their sizes, hidden.
    const QString dirPath = inVideo ? QStringLiteral("::/VIDEO") : QStringLiteral("::");
    const ToolResult mdir =
        runTool(QStringLiteral("mdir"), {QStringLiteral("-a"), QStringLiteral("-i"), path, dirPath});
    ASSERT_EQ(mdir.exitCode, 0) << mdir.output.toStdString();
    // Only the first and last file of each kind are checked with mtools, which keeps the tool
    // calls few on cards with thousands of files.
    for (const auto* list : {&front, &rear}) {
        if (list->empty())
            continue;
        for (const auto& f : {list->front(), list->back()}) {
            // mdir shows a short name as eight characters, a space and the extension.
            const QString shown = QString::fromLatin1(f.shortName.left(8) + ' ' + f.shortName.mid(8));
            EXPECT_TRUE(mdir.output.contains(shown, Qt::CaseInsensitive)) << shown.toStdString();
            EXPECT_TRUE(mdir.output.contains(QString::number(f.size))) << f.size;
            const QString file = dirPath + '/' + mtoolsName(f.shortName);
            const ToolResult attr = runTool(QStringLiteral("mattrib"), {QStringLiteral("-i"), path, file});
            EXPECT_EQ(attr.exitCode, 0) << attr.output.toStdString();
            // mattrib prints the attribute letters before the "::" of the path.
            EXPECT_TRUE(attr.output.section(QStringLiteral("::"), 0, 0).contains('H'))
                << attr.output.toStdString();
        }
    }
}

// sizes holds the front and rear file sizes passed to the formatter.
struct CardRun {
    const char* what;
    qint64 bytes;
    Device device;
    DWORD sizes[2];
    Expect expect;
};

// The format is given the image length as the card size, and g_Fat32Error must stay 0 on success.
void runCase(const CardRun& r, DWORD sectorBytes = 512)
{
    SCOPED_TRACE(r.what);
    setDevice(r.device);
    kcvtest::TempDir dir;
    const QString path = makeSparse(dir, QStringLiteral("card.img"), r.bytes);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(FormatCardVolume(VolumeRef::image(path, sectorBytes), r.sizes, ULONGLONG(r.bytes)))
        << g_Fat32Error;
    EXPECT_EQ(g_Fat32Error, 0);
    checkCard(path, r.expect, sectorBytes);
}

Expect video(DWORD size, const QByteArray& prefix = "tmp_", bool info = false, std::uint64_t cb = 65536)
{
    Expect e;
    e.kind = Expect::Video;
    e.prefix = prefix;
    e.ext = "TMP";
    e.front = size;
    e.info = info;
    e.clusterBytes = cb;
    return e;
}

Expect pairs(DWORD front, DWORD rear)
{
    Expect e;
    e.kind = Expect::Pairs;
    e.ext = "TMF";
    e.rearExt = "TMR";
    e.front = front;
    e.rear = rear;
    return e;
}

// The lower-case "tmp" is compared byte for byte with the stored short-name extension.
Expect rootFiles(DWORD size, bool info = false, std::uint64_t cb = 65536)
{
    Expect e;
    e.kind = Expect::Root;
    e.ext = "tmp";
    e.front = size;
    e.info = info;
    e.clusterBytes = cb;
    return e;
}

Expect none(std::uint64_t cb)
{
    Expect e;
    e.clusterBytes = cb;
    return e;
}

}  // namespace

// In "306 not QHD" the rear size of 7 is passed, yet the expectation holds VIDEO files with no
// rear files.
TEST(CardFormatOracle, ModelsOnEightAndThirtyTwoGiB)
{
    const CardRun runs[] = {
        {"302 at 209: root files", 8 * GiB, {302, 209}, {66 * MiB, 0}, rootFiles(66 * MiB)},
        {"304: VIDEO files", 32 * GiB, {304, 200}, {64 * MiB, 0}, video(64 * MiB)},
        {"time-lapse: tml_ files and Info",
         8 * GiB,
         {304, 200, true},
         {124 * MiB, 0},
         video(124 * MiB, "tml_", true)},
        {"305 with rear files", 32 * GiB, {305, 0}, {64 * MiB, 36 * MiB}, pairs(64 * MiB, 36 * MiB)},
        {"305 without rear files", 8 * GiB, {305, 0}, {32 * MiB, 0}, pairs(32 * MiB, 0)},
        {"306 QHD", 32 * GiB, {306, 0, false, true}, {180 * MiB, 115 * MiB}, pairs(180 * MiB, 115 * MiB)},
        {"306 not QHD", 8 * GiB, {306, 0}, {75 * MiB, 7}, video(75 * MiB)},
    };
    for (const CardRun& r : runs)
        runCase(r);
}

// The expected cluster size depends on the model as well as the size: model 101 at 8 GiB expects
// 32 KiB clusters, while no device at 8 GiB expects 64 KiB.
TEST(CardFormatOracle, SmallCardsWithTheFourClusterRoot)
{
    const CardRun runs[] = {
        {"VIDEO after the four-cluster root",
         4 * GiB,
         {304, 200},
         {64 * MiB, 0},
         video(64 * MiB, "tmp_", false, 32768)},
        {"root files and Info replace the four-cluster root",
         4 * GiB,
         {302, 209, true},
         {38 * MiB, 0},
         rootFiles(38 * MiB, true, 32768)},
        {"101: format only", 8 * GiB, {101, 0, true}, {50 * MiB, 0}, none(32768)},
        {"102: format only", 3 * GiB, {102, 0}, {50 * MiB, 0}, none(32768)},
        {"no device: format by size only", 8 * GiB, {0, 0}, {50 * MiB, 0}, none(65536)},
        {"no device, small card", 4 * GiB, {0, 0}, {50 * MiB, 0}, none(32768)},
        {"302 before 209: format only", 8 * GiB, {302, 208}, {50 * MiB, 0}, none(65536)},
    };
    for (const CardRun& r : runs)
        runCase(r);
}

// Cards big enough for more than 5,200 directory entries and for the 10,000-name limit.
TEST(CardFormatOracle, LargeCardsPassTheOldDirectoryAndNameLimits)
{
    // At 200 GiB the free space allows more than 10,000 files of 17 MiB, so the count stops at the
    // cap and the last name is tml_9999.
    const CardRun runs[] = {
        {"17 MiB time-lapse files stop at tml_9999",
         200 * GiB,
         {304, 200, true},
         {17 * MiB, 0},
         video(17 * MiB, "tml_", true)},
        {"32 + 18 MiB pairs beyond 5,200 entries",
         200 * GiB,
         {305, 0},
         {32 * MiB, 18 * MiB},
         pairs(32 * MiB, 18 * MiB)},
    };
    for (const CardRun& r : runs)
        runCase(r);
}

TEST(CardFormatOracle, FourKiBSectorsKeepTheClusterSize)
{
    // At 4,096-byte sectors the cluster size matches that of 512-byte sectors: 64 KiB on 8 GiB and
    // 32 KiB on the 4 GiB card.
    runCase({"304 on 4,096-byte sectors", 8 * GiB, {304, 200}, {64 * MiB, 0}, video(64 * MiB)}, 4096);
    runCase({"305 on 4,096-byte sectors, small card",
             4 * GiB,
             {305, 0},
             {32 * MiB, 18 * MiB},
             [] {
                 Expect e = pairs(32 * MiB, 18 * MiB);
                 e.clusterBytes = 32768;
                 return e;
             }()},
            4096);
}

// A raw format zero-fills the card and formats it twice, each time with no size from a mounted
// file system: the first run sizes the card by its length, the second by the volume the first wrote.
TEST(CardFormatOracle, RawFormatDoubleRunWithoutCardSize)
{
    // The cluster size the test expects follows the length alone: 6 GiB is above 5,000,000,000
    // bytes and gets 64 KiB clusters, while 4 GiB gets 32 KiB.
    for (const qint64 bytes : {6 * GiB, 4 * GiB}) {
        SCOPED_TRACE(bytes);
        setDevice({304, 200});
        kcvtest::TempDir dir;
        const QString path = makeSparse(dir, QStringLiteral("card.img"), bytes);
        const DWORD sizes[2] = {64 * MiB, 0};
        const Expect e = video(64 * MiB, "tmp_", false, bytes > 5000000000 ? 65536 : 32768);
        ASSERT_TRUE(FormatCardVolume(VolumeRef::image(path), sizes, 0)) << g_Fat32Error;
        checkCard(path, e);
        // The second format runs over the first one's volume and must leave the same layout.
        ASSERT_TRUE(FormatCardVolume(VolumeRef::image(path), sizes, 0)) << g_Fat32Error;
        checkCard(path, e);
    }
}

// The bytes a format with pre-allocation leaves: reserved area (the serial, taken from the clock,
// blanked), both FATs, and the root and file folder clusters, hashed and held against the bytes the
// formatter has always written for these cards.
TEST(CardFormatOracle, PreallocatedBytesStayTheSame)
{
    struct Golden {
        const char* what;
        qint64 bytes;
        Device device;
        DWORD sizes[2];
        DWORD sectorBytes;
        const char* sha1;
    };
    const Golden runs[] = {
        {"302 at 209: root files",
         8 * GiB,
         {302, 209},
         {66 * MiB, 0},
         512,
         "25c3e3dbfe2d8831df4e1654ec09e7989cbd99da"},
        {"304, 32 GiB", 32 * GiB, {304, 200}, {64 * MiB, 0}, 512, "81e832366ad8d276fa2a7d75d7764a4a51e23ce8"},
        {"304, 64 GiB", 64 * GiB, {304, 200}, {64 * MiB, 0}, 512, "9e8817519ec225a62b43e1bae83c2b8f7106b564"},
        {"time-lapse and Info",
         8 * GiB,
         {304, 200, true},
         {124 * MiB, 0},
         512,
         "a0f672cfc00e799a0067ef10c1497b0db5d73aa3"},
        {"305 pairs, 64 GiB",
         64 * GiB,
         {305, 0},
         {64 * MiB, 36 * MiB},
         512,
         "e8a93fc76ffdbc8706778a50d94596551ce715ee"},
        {"305 without rear files",
         8 * GiB,
         {305, 0},
         {32 * MiB, 0},
         512,
         "51f9093f25ba66da19c6dd083b7cb3a266ab8bfb"},
        {"306 QHD",
         32 * GiB,
         {306, 0, false, true},
         {180 * MiB, 115 * MiB},
         512,
         "b42628b66605f3d3945701e13385174c9f448c9b"},
        {"304, four-cluster root",
         4 * GiB,
         {304, 200},
         {64 * MiB, 0},
         512,
         "29dcaaca857632a8efc2249863f4dadb3ba4a7d4"},
        {"302 root files and Info, four-cluster root",
         4 * GiB,
         {302, 209, true},
         {38 * MiB, 0},
         512,
         "8735e47493bb36b3e1bcb10102106ba487baf2c5"},
        {"305 on 4,096-byte sectors",
         4 * GiB,
         {305, 0},
         {32 * MiB, 18 * MiB},
         4096,
         "171a44f76d4b537de7343966251238f716f28257"},
        {"101: format only",
         8 * GiB,
         {101, 0},
         {50 * MiB, 0},
         512,
         "fa853d5ac1888271bf007c49a2e9f77247086b64"},
    };
    for (const Golden& r : runs) {
        SCOPED_TRACE(r.what);
        setDevice(r.device);
        kcvtest::TempDir dir;
        const QString path = makeSparse(dir, QStringLiteral("card.img"), r.bytes);
        ASSERT_TRUE(FormatCardVolume(VolumeRef::image(path, r.sectorBytes), r.sizes, ULONGLONG(r.bytes)))
            << g_Fat32Error;
        fatreader::Volume v;
        ASSERT_TRUE(fatreader::readVolume(path, &v));
        // Everything before cluster 2, which is the reserved area and both FATs.
        QByteArray head = readAt(path, 0, qint64(v.clusterOffset(2)));
        // Offset 67 in the boot sector and in its copy at sector 6 holds the serial, which is
        // zeroed so the hash does not change with the clock.
        for (const qint64 boot : {qint64(0), qint64(6 * r.sectorBytes)})
            head.replace(boot + 67, 4, QByteArray(4, '\0'));
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(head);
        // Every folder in the root with the root itself, cluster by cluster in chain order.
        std::vector<std::uint64_t> folders = {v.rootCluster};
        // Attribute bit 0x10 marks a folder.
        for (const auto& e : fatreader::listDirectory(v, v.rootCluster))
            if (e.attr & 0x10)
                folders.push_back(e.cluster);
        for (const std::uint64_t folder : folders)
            for (const std::uint64_t c : v.chain(folder))
                hash.addData(readAt(path, qint64(v.clusterOffset(c)), qint64(v.clusterBytes())));
        // The digest is compared as lowercase hex, so any change to layout, names or FAT contents
        // in these areas fails the case.
        EXPECT_EQ(hash.result().toHex().toStdString(), r.sha1);
    }
}
