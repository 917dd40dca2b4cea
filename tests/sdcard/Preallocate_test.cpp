// Failure codes of the pre-allocation and the "Info" folder on a second run.

#include "sdcard/CardFormat.h"
#include "sdcard/Fat32Format.h"

#include "FatImage.h"
#include "FatReader.h"
#include "common/ProgramState.h"
#include "platform/RawVolume.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace fatimage;

namespace {
constexpr qint64 GiB = 1024LL * 1024 * 1024;
constexpr DWORD MiB = 1048576;
}  // namespace

TEST(Preallocate, FailuresLeaveTheirStep)
{
    const DWORD sizes[2] = {64 * MiB, 36 * MiB};
    CFat32Format format;

    RawVolume closed;
    g_Fat32Error = 0;
    EXPECT_FALSE(format.PreallocateVideoFiles(closed, &sizes[0], TRUE));
    EXPECT_EQ(g_Fat32Error, 1);

    // No file system: the boot sector and FAT cannot be taken.
    kcvtest::TempDir dir;
    const QString blank = makeSparse(dir, QStringLiteral("blank.img"), 3 * GiB);
    RawVolume volume;
    ASSERT_EQ(volume.open(VolumeRef::image(blank)), RawVolume::Opened);
    g_Fat32Error = 0;
    EXPECT_FALSE(format.PreallocateVideoFiles2Ch(sizes, volume));
    EXPECT_EQ(g_Fat32Error, 2);
    g_Fat32Error = 0;
    EXPECT_FALSE(format.PreallocateRootFiles(volume, &sizes[0]));
    EXPECT_EQ(g_Fat32Error, 0);
    EXPECT_FALSE(format.CreateInfoFolder(volume));

    // A volume that is not freshly formatted (files already there) is refused, not overwritten.
    int perCluster = 64;
    ASSERT_EQ(format.FormatVolume(volume, &perCluster, TRUE), 0);
    ASSERT_TRUE(format.PreallocateVideoFiles(volume, &sizes[0], TRUE));
    const QByteArray before = readAt(blank, 0, 8 * 1024 * 1024);
    g_Fat32Error = 0;
    EXPECT_FALSE(format.PreallocateVideoFiles(volume, &sizes[0], TRUE));
    EXPECT_EQ(g_Fat32Error, 2);
    EXPECT_TRUE(readAt(blank, 0, 8 * 1024 * 1024) == before);
    volume.close();

    ResetProgramState();
    g_ModelCode = 304;
    g_FirmwareNumber = 200;
    EXPECT_FALSE(FormatCardVolume(VolumeRef::image(dir.file(QStringLiteral("missing.img"))), sizes, 0));
    EXPECT_EQ(g_Fat32Error, -1);
}

TEST(Preallocate, ExistingInfoFolderIsKept)
{
    kcvtest::TempDir dir;
    const QString path = makeSparse(dir, QStringLiteral("card.img"), 3 * GiB);
    RawVolume volume;
    ASSERT_EQ(volume.open(VolumeRef::image(path)), RawVolume::Opened);
    CFat32Format format;
    int perCluster = 64;
    ASSERT_EQ(format.FormatVolume(volume, &perCluster, TRUE), 0);
    ASSERT_TRUE(format.CreateInfoFolder(volume));
    ASSERT_TRUE(format.CreateInfoFolder(volume));
    ASSERT_TRUE(volume.close());

    fatreader::Volume v;
    ASSERT_TRUE(fatreader::readVolume(path, &v));
    const auto root = fatreader::listDirectory(v, v.rootCluster);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].longName, QStringLiteral("Info"));
    EXPECT_EQ(v.freeClusters(), v.clusters - 5);
    EXPECT_EQ(v.fsInfoFree, v.freeClusters());
    EXPECT_TRUE(v.fatsEqual);
}

// The card format with pre-allocation writes each FAT sector once: about two FATs and the files'
// folder, where writing the FATs in the format and again in the pre-allocation doubled it.
TEST(Preallocate, CardFormatWritesEachFatOnce)
{
    struct Case {
        int model;
        DWORD sizes[2];
    };
    for (const Case& c :
         {Case{304, {64 * MiB, 0}}, Case{305, {64 * MiB, 36 * MiB}}, Case{302, {66 * MiB, 0}}}) {
        SCOPED_TRACE(c.model);
        ResetProgramState();
        g_ModelCode = c.model;
        g_FirmwareNumber = c.model == 302 ? 209 : 200;
        kcvtest::TempDir dir;
        const QString path = makeSparse(dir, QStringLiteral("card.img"), 16 * GiB);
        RawVolume volume;
        ASSERT_EQ(volume.open(VolumeRef::image(path)), RawVolume::Opened);
        ASSERT_TRUE(FormatCardVolume(volume, c.sizes, 16 * GiB)) << g_Fat32Error;
        const ULONGLONG written = volume.bytesWritten();
        ASSERT_TRUE(volume.close());

        fatreader::Volume v;
        ASSERT_TRUE(fatreader::readVolume(path, &v));
        const auto root = fatreader::listDirectory(v, v.rootCluster);
        std::uint64_t folder = v.rootCluster;
        for (const auto& e : root)
            if (e.shortName == QByteArray("VIDEO      "))
                folder = e.cluster;
        const std::uint64_t fats = v.fats * v.fatSectors * v.sectorBytes;
        const std::uint64_t needed = fats + v.chain(folder).size() * v.clusterBytes();
        EXPECT_GE(written, needed);
        // The reserved area and the root's cleared cluster come on top.
        EXPECT_LE(written, needed + v.reserved * v.sectorBytes + 2 * v.clusterBytes());
    }
}

// A pre-allocation that fails after making its chains in the FAT the format keeps in memory takes them
// out again (and gives the root files' clusters back to the root): the card gets the FATs of the format
// alone. The files' folder is the first write past the end the test allows.
TEST(Preallocate, FailureLeavesTheKeptFatAsFormatted)
{
    struct Case {
        const char* what;
        int perCluster;
        BOOL rootFourClusters;
        std::uint64_t firstClusterRefused;  // the folder's first cluster past the root's
        bool rootFiles;
    };
    const DWORD size = 64 * MiB;
    for (const Case& c :
         {Case{"files in VIDEO", 128, FALSE, 3, false}, Case{"root files", 8, TRUE, 6, true}}) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir dir;
        const auto formatKeepingFats = [&](const QString& name, RawVolume& volume, CFat32Format& format) {
            const QString path = makeSparse(dir, name, 16 * GiB);
            int perCluster = c.perCluster;
            return volume.open(VolumeRef::image(path)) == RawVolume::Opened &&
                           format.FormatVolumeKeepingFats(volume, &perCluster, c.rootFourClusters) == 0
                       ? path
                       : QString();
        };
        // The format alone, for its FATs and layout.
        QString formatted;
        {
            RawVolume volume;
            CFat32Format format;
            formatted = formatKeepingFats(QStringLiteral("formatted.img"), volume, format);
            ASSERT_FALSE(formatted.isEmpty());
            ASSERT_EQ(format.WriteKeptFats(volume), 0);
            ASSERT_TRUE(volume.close());
        }
        fatreader::Volume layout;
        ASSERT_TRUE(fatreader::readVolume(formatted, &layout));

        RawVolume volume;
        CFat32Format format;
        const QString failed = formatKeepingFats(QStringLiteral("failed.img"), volume, format);
        ASSERT_FALSE(failed.isEmpty());
        {
            const FileSizeLimit limit(layout.clusterOffset(c.firstClusterRefused));
            g_Fat32Error = 0;
            if (c.rootFiles) {
                EXPECT_FALSE(format.PreallocateRootFiles(volume, &size));
            } else {
                EXPECT_FALSE(format.PreallocateVideoFiles(volume, &size, TRUE));
                EXPECT_EQ(g_Fat32Error, 6);
            }
        }
        ASSERT_EQ(format.WriteKeptFats(volume), 0);
        ASSERT_TRUE(volume.close());

        fatreader::Volume v;
        ASSERT_TRUE(fatreader::readVolume(failed, &v));
        EXPECT_TRUE(v.fatsEqual);
        EXPECT_EQ(v.fsInfoFree, layout.fsInfoFree);
        const qint64 fatBytes = qint64(v.fats * v.fatSectors * v.sectorBytes);
        const qint64 fatStart = qint64(v.reserved * v.sectorBytes);
        EXPECT_TRUE(readAt(failed, fatStart, fatBytes) == readAt(formatted, fatStart, fatBytes));
    }
}
