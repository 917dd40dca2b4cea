/*
 * Tests the FAT32 formatter by reading back raw bytes from sparse image files. It covers the
 * volume serial made from a clock, the cluster-size rule, every structure a format writes,
 * refusals that must leave the image unchanged, FAT growth where the estimate runs short, 4 KiB
 * sectors, locking, which volume references may be opened, 64-bit sector positions and volume
 * labels. Most tests make an image with makeSparse and format it through the format helper. That
 * helper's formatter reads a fixed clock, so the serial is known in advance. The tests then read
 * fields at fixed offsets with readAt, le16 and le32. Error codes come from the global
 * g_Fat32Error, so several tests reset it before a call whose code they check.
 */
#include "sdcard/Fat32Format.h"

#include "FatImage.h"
#include "common/ProgramState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace fatimage;

namespace {

constexpr qint64 GiB = 1024LL * 1024 * 1024;

const QDateTime kFixedTime(QDate(2024, 3, 15), QTime(13, 45, 30, 120));

// Gives the formatter kFixedTime as its clock, so the serial in the boot sector is the fixed value
// the tests below expect rather than one taken from the current time.
CFat32Format fixedClockFormatter()
{
    return CFat32Format([] { return kFixedTime; });
}

// Takes perCluster by value and passes its address on, so the caller never sees what the formatter
// stores through the pointer.
int format(const QString& path, int perCluster, BOOL fourClusters, DWORD sectorSize = 512)
{
    return fixedClockFormatter().FormatVolume(VolumeRef::image(path, sectorSize), &perCluster, fourClusters);
}

}  // namespace

TEST(Fat32Format, SerialComesFromTheLocalTime)
{
    // low: 15 + 3*256 + 120/10 + 30*256; high: 45 + 13*256 + 2024
    EXPECT_EQ(CFat32Format::VolumeSerial(kFixedTime), (5397u << 16) | 8475u);
    // Trace: the high half is 59 + 23*256 + 2099 = 8046 and the low half is 31 + 12*256 + 99 +
    // 59*256 = 18306, where 99 is 999 ms divided by 10; in both cases the year is added whole.
    EXPECT_EQ(CFat32Format::VolumeSerial(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999))),
              ((59u + 23 * 256 + 2099) << 16) | (31u + 12 * 256 + 99 + 59 * 256));
}

TEST(Fat32Format, ClusterSizeRule)
{
    constexpr LONGLONG MiB = 1048576;
    // The cases sit on either side of each step: 513 MiB minus one byte still gives 1 sector per
    // cluster and 513 MiB gives 8; then 8193 MiB gives 16, 16385 MiB gives 32 and 32769 MiB gives
    // 64, which still holds at 64 GiB; with 4096-byte sectors, 600 MiB gives 1 and 40000 MiB gives
    // 8.
    const struct {
        DWORD sector;
        LONGLONG bytes;
        BYTE expected;
    } cases[] = {
        {512, 512 * MiB, 1},   {512, 513 * MiB - 1, 1}, {512, 513 * MiB, 8},    {512, 8192 * MiB, 8},
        {512, 8193 * MiB, 16}, {512, 16385 * MiB, 32},  {512, 32769 * MiB, 64}, {512, 64 * 1024 * MiB, 64},
        {4096, 600 * MiB, 1},  {4096, 40000 * MiB, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFat32Format::GetSectorsPerCluster(c.sector, c.bytes), c.expected) << c.bytes;
}

// Reads back every structure the format writes, from raw bytes, for both root layouts and both
// cluster sizes the card format uses; stale bytes are planted first to show what gets cleared.
TEST(Fat32Format, WritesTheLayoutByteForByte)
{
    const struct {
        qint64 bytes;
        int perCluster;
        BOOL four;
    } cases[] = {{3 * GiB, 64, FALSE}, {3 * GiB, 64, TRUE}, {5 * GiB, 128, FALSE}, {5 * GiB, 128, TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bytes << " bytes, " << c.perCluster << " per cluster, four " << c.four);
        kcvtest::TempDir dir;
        const QString path = makeSparse(dir, "card.img", c.bytes);
        const std::uint64_t total = std::uint64_t(c.bytes) / 512;
        // estimate from FatImage.h predicts the FAT length in sectors and the cluster count for
        // this size; the boot sector and FSInfo fields are compared against it.
        const Estimate e = estimate(total, std::uint64_t(c.perCluster), 512);
        const std::uint64_t rootClusters = c.four ? 4 : 1;
        const std::uint64_t dataStart = 32 + 2 * e.fatSectors;
        // touched counts the sectors from 0 to the end of the root directory: 32 reserved sectors,
        // two FATs, then one or four clusters.
        const std::uint64_t touched = dataStart + rootClusters * std::uint64_t(c.perCluster);
        // Plants 0xA5 over the touched sectors plus eight more, so every sector the format clears
        // reads as zero and the eight beyond keep 0xA5.
        ASSERT_TRUE(writeAt(path, 0, QByteArray(qsizetype((touched + 8) * 512), char(0xA5))));

        RawVolume volume;
        ASSERT_EQ(volume.open(VolumeRef::image(path)), RawVolume::Opened);
        int perCluster = c.perCluster;
        // Formats an already open RawVolume instead of a VolumeRef, so bytesWritten can be read
        // from the same object afterwards.
        ASSERT_EQ(fixedClockFormatter().FormatVolume(volume, &perCluster, c.four), 0) << g_Fat32Error;
        // Zeroing, two boot sectors, two FSInfo sectors, two first FAT sectors: nothing else.
        EXPECT_EQ(volume.bytesWritten(), (touched + 6) * 512);
        ASSERT_TRUE(volume.close());

        // Sector 0 and its backup at sector 6 must match field for field; the serial at offset 67
        // is the kFixedTime value, and the label field holds the padded default name.
        for (const int at : {0, 6}) {
            const QByteArray b = readAt(path, at * 512, 512);
            EXPECT_EQ(b.left(11), QByteArray("\xEB\x5A\x90MSWIN4.1"));
            EXPECT_EQ(le16(b, 11), 512u);
            EXPECT_EQ(std::uint8_t(b[13]), c.perCluster);
            EXPECT_EQ(le16(b, 14), 32u);
            EXPECT_EQ(std::uint8_t(b[16]), 2);
            EXPECT_EQ(le32(b, 17), 0u);
            EXPECT_EQ(std::uint8_t(b[21]), 0xF8);
            EXPECT_EQ(le16(b, 22), 0u);
            EXPECT_EQ(le16(b, 24), 63u);
            EXPECT_EQ(le16(b, 26), 255u);
            EXPECT_EQ(le32(b, 28), 0u);
            EXPECT_EQ(le32(b, 32), total);
            EXPECT_EQ(le32(b, 36), e.fatSectors);
            EXPECT_EQ(le32(b, 40), 0u);
            EXPECT_EQ(le32(b, 44), 2u);
            EXPECT_EQ(le16(b, 48), 1u);
            EXPECT_EQ(le16(b, 50), 6u);
            EXPECT_EQ(b.mid(52, 12), QByteArray(12, '\0'));
            EXPECT_EQ(std::uint8_t(b[64]), 0x80);
            EXPECT_EQ(std::uint8_t(b[65]), 0);
            EXPECT_EQ(std::uint8_t(b[66]), 0x29);
            EXPECT_EQ(le32(b, 67), (5397u << 16) | 8475u);
            EXPECT_EQ(b.mid(71, 19), QByteArray("NO NAME    FAT32   "));
            EXPECT_EQ(b.mid(90, 420), QByteArray(420, '\0'));
            EXPECT_EQ(b.mid(510, 2), QByteArray("\x55\xAA"));
        }
        // FSInfo at sectors 1 and 7: the free count at offset 488 is the cluster count minus the
        // root clusters, and offset 492 holds 3 for both root layouts.
        for (const int at : {1, 7}) {
            const QByteArray s = readAt(path, at * 512, 512);
            EXPECT_EQ(le32(s, 0), 0x41615252u);
            EXPECT_EQ(s.mid(4, 480), QByteArray(480, '\0'));
            EXPECT_EQ(le32(s, 484), 0x61417272u);
            EXPECT_EQ(le32(s, 488), e.clusters - rootClusters);
            EXPECT_EQ(le32(s, 492), 3u);
            EXPECT_EQ(le32(s, 508), 0xAA550000u);
        }
        // The two FAT copies start at sector 32 and at 32 + fatSectors. Entries 0 and 1 are the
        // reserved pair. With four root clusters the chain runs 2 → 3 → 4 → 5 → end; with one
        // cluster, entry 2 is the end marker. Every byte after these entries, through the rest of
        // each FAT, must be zero.
        for (const std::uint64_t fat : {std::uint64_t(32), 32 + e.fatSectors}) {
            const QByteArray f = readAt(path, qint64(fat * 512), 512);
            const std::uint32_t chain[] = {0x0FFFFFF8,      0x0FFFFFFF,      c.four ? 3u : 0x0FFFFFFFu,
                                           c.four ? 4u : 0, c.four ? 5u : 0, c.four ? 0x0FFFFFFFu : 0};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(le32(f, i * 4), chain[i]) << "FAT at " << fat << " entry " << i;
            EXPECT_EQ(f.mid(24), QByteArray(512 - 24, '\0'));
            EXPECT_EQ(readAt(path, qint64(fat + 1) * 512, qint64(e.fatSectors - 1) * 512),
                      QByteArray(qsizetype((e.fatSectors - 1) * 512), '\0'));
        }
        // These reserved sectors fall inside the zeroing pass, so none of the 0xA5 fill may remain
        // in them.
        for (const int at : {2, 3, 4, 5, 8, 31})
            EXPECT_EQ(readAt(path, at * 512, 512), QByteArray(512, '\0')) << "reserved sector " << at;
        const qint64 rootBytes = qint64(rootClusters) * c.perCluster * 512;
        EXPECT_EQ(readAt(path, qint64(dataStart) * 512, rootBytes), QByteArray(rootBytes, '\0'));
        // The eight sectors after the root clusters keep their fill, which shows the zeroing stops
        // at touched; the unchanged file size shows nothing was appended.
        EXPECT_EQ(readAt(path, qint64(touched) * 512, 8 * 512), QByteArray(8 * 512, char(0xA5)));
        EXPECT_EQ(QFileInfo(path).size(), c.bytes);
    }
}

TEST(Fat32Format, RefusesVolumesOutsideTheLimitsWithoutWriting)
{
    // Each size must fail with -1 and leave its code in g_Fat32Error. 65535 sectors fails the size
    // check (-5), while 65536 passes it. 2000000000 bytes is 3906250 sectors and 4000000000 bytes
    // is 7812500; at 64 and 128 sectors per cluster both come to about 61035 clusters before the
    // FATs are taken out, too few (-9). 0xFFFFFFFF sectors gives -6.
    const struct {
        qint64 bytes;
        int perCluster;
        int code;
    } cases[] = {
        {65535LL * 512, 0, -5},
        {65536LL * 512, 0, -9},   // passes the size check, too few clusters for FAT32
        {2000000000LL, 64, -9},   // a 2 GB card with 32 KiB clusters
        {4000000000LL, 128, -9},  // about 4 GB with 64 KiB clusters
        {0xFFFFFFFFLL * 512, 64, -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        kcvtest::TempDir dir;
        const QString path = makeSparse(dir, "card.img", c.bytes);
        // An empty path means makeSparse could not make the file; the case is reported and the
        // remaining cases still run.
        if (path.isEmpty()) {
            ADD_FAILURE() << "cannot make a sparse image of " << c.bytes << " bytes";
            continue;
        }
        // The 4096-byte 'x' pattern is compared afterwards to show that a refused format wrote
        // nothing.
        ASSERT_TRUE(writeAt(path, 0, QByteArray(4096, 'x')));
        g_Fat32Error = 0;
        EXPECT_EQ(format(path, c.perCluster, FALSE), -1);
        EXPECT_EQ(g_Fat32Error, c.code);
        EXPECT_EQ(readAt(path, 0, 4096), QByteArray(4096, 'x'));
        EXPECT_EQ(QFileInfo(path).size(), c.bytes);
    }
}

// Sizes where the estimate gives a FAT that holds the clusters but not the two reserved entries
// in front of them, found by scanning with the estimate itself.
TEST(Fat32Format, GrowsAFatThatWouldLeaveTheLastClustersWithoutAnEntry)
{
    for (const int perCluster : {64, 128}) {
        // firstShortFatSize scans sizes from 65536 clusters' worth up to 40000000 sectors for the
        // first size where the estimate comes up short; 0 means it found none.
        const std::uint64_t total =
            firstShortFatSize(std::uint64_t(perCluster), 65536ull * std::uint64_t(perCluster), 40000000);
        const Estimate e = estimate(total, std::uint64_t(perCluster), 512);
        ASSERT_NE(total, 0u) << perCluster;
        kcvtest::TempDir dir;
        const QString path = makeSparse(dir, "card.img", qint64(total) * 512);
        ASSERT_EQ(format(path, perCluster, TRUE), 0) << g_Fat32Error;
        const QByteArray boot = readAt(path, 0, 512);
        const std::uint64_t fat = le32(boot, 36);
        const std::uint64_t clusters = (total - 32 - 2 * fat) / std::uint64_t(perCluster);
        // The formatter must add exactly one sector to the estimate. With 512-byte sectors each
        // FAT sector holds 128 four-byte entries, which must cover every cluster plus the two
        // reserved entries.
        EXPECT_EQ(fat, e.fatSectors + 1);
        EXPECT_GE(fat * 128, clusters + 2);
        // FSInfo's free count must use the cluster count of the grown layout, minus the four root
        // clusters.
        EXPECT_EQ(le32(readAt(path, 512, 512), 488), clusters - 4);
        // The second FAT starts where the grown length puts it, and its first entries must match
        // the first FAT's.
        EXPECT_EQ(readAt(path, qint64(32 + fat) * 512, 24), readAt(path, 32 * 512, 24));
    }
}

TEST(Fat32Format, FourKibibyteSectorsCarryTheSignatureAtBothEnds)
{
    kcvtest::TempDir dir;
    const QString path = makeSparse(dir, "card.img", 2 * GiB);
    ASSERT_EQ(format(path, 0, FALSE, 4096), 0) << g_Fat32Error;
    // With 4096-byte sectors the boot sector carries 0x55 0xAA at offset 510 and again in its last
    // two bytes. The backup at sector 6 is an exact copy. The FSInfo fields stay in the first 512
    // bytes with zeros after them, and the FAT begins at sector 32, counted in 4096-byte units.
    const QByteArray boot = readAt(path, 0, 4096);
    EXPECT_EQ(le16(boot, 11), 4096u);
    // 2 GiB / 4096 = 524288 sectors.
    EXPECT_EQ(le32(boot, 32), std::uint32_t(2 * GiB / 4096));
    EXPECT_EQ(boot.mid(510, 2), QByteArray("\x55\xAA"));
    EXPECT_EQ(boot.mid(4094, 2), QByteArray("\x55\xAA"));
    EXPECT_EQ(readAt(path, 6 * 4096, 4096), boot);
    const QByteArray info = readAt(path, 4096, 4096);
    EXPECT_EQ(le32(info, 484), 0x61417272u);
    EXPECT_EQ(le32(info, 492), 3u);
    EXPECT_EQ(le32(info, 508), 0xAA550000u);
    EXPECT_EQ(info.mid(512), QByteArray(4096 - 512, '\0'));
    EXPECT_EQ(le32(readAt(path, 32 * 4096, 4096), 0), 0x0FFFFFF8u);
}

TEST(Fat32Format, AVolumeInUseIsRefusedAndLeftUntouched)
{
    kcvtest::TempDir dir;
    const QString path = makeSparse(dir, "card.img", 3 * GiB);
    ASSERT_TRUE(writeAt(path, 0, QByteArray(1 << 20, 'k')));
    // A separate descriptor takes an exclusive, non-blocking flock on the image. While it is held,
    // the format must report -2 and leave the 1 MiB of 'k' bytes in place. Once the holder is
    // closed, the same call succeeds.
    const int holder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(format(path, 64, FALSE), -1);
    EXPECT_EQ(g_Fat32Error, -2);
    ::close(holder);
    EXPECT_EQ(readAt(path, 0, 1 << 20), QByteArray(1 << 20, 'k'));

    EXPECT_EQ(format(path, 64, FALSE), 0) << "the lock is released with its holder";
}

TEST(Fat32Format, OnlyImageFilesAndPinnedDevicesAreOpened)
{
    kcvtest::TempDir dir;
    const QString image = makeSparse(dir, "card.img", 3 * GiB);
    VolumeRef unpinned;
    unpinned.kind = VolumeRef::Kind::Device;
    unpinned.path = QStringLiteral("/dev/null");
    // Each case must fail with code -1. The real image appears only with a 1000-byte sector size,
    // and its first 4096 bytes must still be zero afterwards.
    const struct {
        VolumeRef ref;
        const char* what;
    } cases[] = {
        {VolumeRef::image(image, 1000), "odd sector size"},
        {unpinned, "device that was never pinned"},
        {VolumeRef::image(dir.file("missing.img")), "missing image"},
        {VolumeRef::image(QStringLiteral("/dev/null")), "device node passed as an image"},
        {VolumeRef::image(dir.path()), "folder"},
        {VolumeRef(), "nothing chosen"},
    };
    for (const auto& c : cases) {
        g_Fat32Error = 0;
        EXPECT_EQ(CFat32Format().FormatVolume(c.ref, nullptr, FALSE), -1) << c.what;
        EXPECT_EQ(g_Fat32Error, -1) << c.what;
    }
    EXPECT_EQ(readAt(image, 0, 4096), QByteArray(4096, '\0'));
}

TEST(Fat32Format, SectorRoutinesUse64BitPositionsAndStayInsideTheVolume)
{
    kcvtest::TempDir dir;
    const QString path = makeSparse(dir, "card.img", 5 * GiB);
    RawVolume volume;
    CFat32Format fat;
    QByteArray buffer(1024, 'q');
    QByteArray back(1024, '\0');
    // The sector routines return -1 on a volume that has not been opened.
    EXPECT_EQ(fat.ReadSectors(volume, 0, 1, back.data()), -1) << "volume not open";
    ASSERT_EQ(volume.open(VolumeRef::image(path)), RawVolume::Opened);

    // high is 8388608 + 77 = 8388685; times 512 that is 4294967296 + 39424 bytes, beyond what 32
    // bits hold.
    const int high = int(4 * GiB / 512) + 77;  // above the 32-bit byte range
    ASSERT_EQ(fat.WriteSectors(volume, high, 2, buffer.constData()), 0);
    EXPECT_EQ(readAt(path, qint64(high) * 512, 1024), buffer);
    // A position cut to 32 bits would land at sector high % 2^23 = 77, because 2^23 sectors of 512
    // bytes is exactly 2^32 bytes; that sector must stay zero.
    EXPECT_EQ(readAt(path, qint64(high % (1 << 23)) * 512, 1024), QByteArray(1024, '\0'));
    ASSERT_EQ(fat.ReadSectors(volume, high, 2, back.data()), 0);
    EXPECT_EQ(back, buffer);
    ASSERT_EQ(fat.WriteSector(volume, DWORD(high + 10), 512, buffer.constData()), 0);
    EXPECT_EQ(readAt(path, qint64(high + 10) * 512, 512), buffer.left(512));

    // Null buffers, a negative sector and runs past the end are refused. last is 10485759, the
    // final sector of 5 GiB, so two sectors from there overrun by one.
    EXPECT_EQ(fat.ReadSectors(volume, 0, 1, nullptr), -1);
    EXPECT_EQ(fat.WriteSectors(volume, 0, 1, nullptr), -1);
    EXPECT_EQ(fat.WriteSectors(volume, -1, 1, buffer.constData()), -1);
    const int last = int(5 * GiB / 512) - 1;
    EXPECT_EQ(fat.WriteSectors(volume, last, 2, buffer.constData()), -1);
    EXPECT_EQ(fat.ReadSectors(volume, last, 2, back.data()), -1);
    ASSERT_TRUE(volume.close());
    // The file keeps its 5 GiB size, so no write extended it.
    EXPECT_EQ(QFileInfo(path).size(), 5 * GiB);
}

TEST(Fat32Format, LabelRoundTrip)
{
    kcvtest::TempDir dir;
    const QString path = makeSparse(dir, "card.img", 3 * GiB);
    ASSERT_EQ(format(path, 64, TRUE), 0);
    RawVolume volume;
    ASSERT_EQ(volume.open(VolumeRef::image(path)), RawVolume::Opened);
    CFat32Format fat;
    // label starts as non-empty text, so an empty result shows ReadVolumeLabel clears its output
    // when a freshly formatted volume has no label.
    QByteArray label = "stale";
    ASSERT_EQ(fat.ReadVolumeLabel(volume, &label), 0);
    EXPECT_EQ(label, QByteArray());

    // Each name, up to the full 11 bytes, must read back unchanged and appear space-padded at
    // offset 71 in both the boot sector and its backup at sector 6.
    for (const QByteArray& name : {QByteArray("DASHCAM"), QByteArray("CARD 2"), QByteArray("ABCDEFGHIJK")}) {
        ASSERT_EQ(fat.WriteVolumeLabel(volume, name), 0) << name.constData();
        ASSERT_EQ(fat.ReadVolumeLabel(volume, &label), 0);
        EXPECT_EQ(label, name);
        EXPECT_EQ(readAt(path, 71, 11), name.leftJustified(11, ' '));
        EXPECT_EQ(readAt(path, 6 * 512 + 71, 11), name.leftJustified(11, ' '));
    }
    // One label entry, replaced in place.
    const QByteArray root = readAt(path, qint64(32 + 2 * le32(readAt(path, 0, 512), 36)) * 512, 64);
    EXPECT_EQ(root.left(12), QByteArray("ABCDEFGHIJK\x08"));
    EXPECT_EQ(root.mid(32), QByteArray(32, '\0'));

    // Twelve bytes overflow the 11-byte field and are refused. An empty label is accepted, reads
    // back empty and puts the default name back in the boot sector.
    EXPECT_EQ(fat.WriteVolumeLabel(volume, "TWELVE BYTES"), -1);
    ASSERT_EQ(fat.WriteVolumeLabel(volume, QByteArray()), 0);
    ASSERT_EQ(fat.ReadVolumeLabel(volume, &label), 0);
    EXPECT_EQ(label, QByteArray());
    EXPECT_EQ(readAt(path, 71, 11), QByteArray("NO NAME    "));
    volume.close();

    // On an unformatted, all-zero image both label calls must fail, and the image must stay zero.
    const QString blank = makeSparse(dir, "blank.img", 64 * 1024 * 1024);
    ASSERT_EQ(volume.open(VolumeRef::image(blank)), RawVolume::Opened);
    EXPECT_EQ(fat.ReadVolumeLabel(volume, &label), -1);
    EXPECT_EQ(fat.WriteVolumeLabel(volume, "X"), -1);
    volume.close();
    EXPECT_EQ(readAt(blank, 0, 4096), QByteArray(4096, '\0'));
}
