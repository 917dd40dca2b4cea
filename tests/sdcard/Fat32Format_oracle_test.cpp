// The formatted volumes as dosfstools and mtools see them.

#include "sdcard/Fat32Format.h"

#include "FatImage.h"
#include "common/ProgramState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

using namespace fatimage;

namespace {

constexpr qint64 GiB = 1024LL * 1024 * 1024;
const QString kFsck = QStringLiteral("/usr/sbin/fsck.fat");
const QString kFatLabel = QStringLiteral("/usr/sbin/fatlabel");
const QDateTime kFixedTime(QDate(2024, 3, 15), QTime(13, 45, 30, 120));

// Pulls one field out of minfo output. The line must start with the name, then = or :, an optional
// space and optional quotes; the captured value is trimmed. For example, "sector size: 512 bytes"
// gives "512 bytes". A field that is not found gives an empty string, which fails the comparison.
QString minfoField(const QString& output, const QString& name)
{
    const QRegularExpression re(
        QStringLiteral("^%1[=:] ?\"?([^\"\\n]*)\"?$").arg(QRegularExpression::escape(name)),
        QRegularExpression::MultilineOption);
    return re.match(output).captured(1).trimmed();
}

}  // namespace

TEST(Fat32FormatOracle, CheckersAcceptEveryLayout)
{
    // Two sizes where the layout estimate runs short, so the grown FAT is also checked by the
    // tools; 0 would mean the scan up to 40000000 sectors found none.
    const std::uint64_t short64 = firstShortFatSize(64, 65536ull * 64, 40000000);
    const std::uint64_t short128 = firstShortFatSize(128, 65536ull * 128, 40000000);
    ASSERT_NE(short64, 0u);
    ASSERT_NE(short128, 0u);
    // Besides both root layouts at 64 and 128 sectors per cluster, the cases cover 4096-byte
    // sectors with a cluster count of 0 and a 64 GiB card.
    const struct {
        qint64 bytes;
        int perCluster;
        BOOL four;
        DWORD sector;
    } cases[] = {
        {3 * GiB, 64, FALSE, 512},
        {3 * GiB, 64, TRUE, 512},
        {5 * GiB, 128, FALSE, 512},
        {5 * GiB, 128, TRUE, 512},
        {qint64(short64) * 512, 64, TRUE, 512},
        {qint64(short128) * 512, 128, FALSE, 512},
        {2 * GiB, 0, FALSE, 4096},
        {64 * GiB, 128, FALSE, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.perCluster << " per cluster, four "
                                        << c.four << ", sector " << c.sector);
        kcvtest::TempDir dir;
        const QString path = makeSparse(dir, "card.img", c.bytes);
        int perCluster = c.perCluster;
        ASSERT_EQ(CFat32Format([] {
                      return kFixedTime;
                  }).FormatVolume(VolumeRef::image(path, c.sector), &perCluster, c.four),
                  0)
            << g_Fat32Error;

        const ToolResult fsck = runTool(kFsck, {QStringLiteral("-n"), path});
        EXPECT_EQ(fsck.exitCode, 0) << fsck.output.toStdString();
        // Output that contains "differ" fails the case even when fsck exits with 0.
        EXPECT_FALSE(fsck.output.contains(QStringLiteral("differ"))) << fsck.output.toStdString();

        const QByteArray boot = readAt(path, 0, 512);
        const std::uint64_t total = std::uint64_t(c.bytes) / c.sector;
        const std::uint64_t fat = le32(boot, 36);
        const std::uint64_t spc = std::uint8_t(boot[13]);
        // Clusters are counted from the layout as written: total sectors less 32 reserved sectors
        // and two FATs, divided by the sectors per cluster read from byte 13.
        const std::uint64_t clusters = (total - 32 - 2 * fat) / spc;
        // Each FAT entry takes 4 bytes, so the FAT needs room for every cluster plus the two
        // reserved entries.
        EXPECT_GE(fat * c.sector / 4, clusters + 2);

        const ToolResult minfo =
            runTool(QStringLiteral("minfo"), {QStringLiteral("-i"), path, QStringLiteral("::")});
        ASSERT_EQ(minfo.exitCode, 0) << minfo.output.toStdString();
        const QString& m = minfo.output;
        EXPECT_EQ(minfoField(m, "sector size"), QStringLiteral("%1 bytes").arg(c.sector));
        // A case with perCluster 0 has no expected cluster size to compare.
        if (c.perCluster) {
            EXPECT_EQ(minfoField(m, "cluster size"), QStringLiteral("%1 sectors").arg(c.perCluster));
        }
        EXPECT_EQ(minfoField(m, "reserved (boot) sectors"), QStringLiteral("32"));
        EXPECT_EQ(minfoField(m, "fats"), QStringLiteral("2"));
        EXPECT_EQ(minfoField(m, "hidden sectors"), QStringLiteral("0"));
        EXPECT_EQ(minfoField(m, "big size"), QStringLiteral("%1 sectors").arg(total));
        EXPECT_EQ(minfoField(m, "Big fatlen"), QString::number(fat));
        EXPECT_EQ(minfoField(m, "rootCluster"), QStringLiteral("2"));
        EXPECT_EQ(minfoField(m, "backup boot sector"), QStringLiteral("6"));
        // This is the serial kFixedTime gives, (5397 << 16) | 8475, which is 0x1515211B; mdir
        // prints it as 1515-211B.
        EXPECT_EQ(minfoField(m, "serial number"), QStringLiteral("1515211B"));
        EXPECT_EQ(minfoField(m, "disk type"), QStringLiteral("FAT32"));
        // One or four clusters go to the root directory, and every other cluster must be free.
        EXPECT_EQ(minfoField(m, "free clusters"), QString::number(clusters - (c.four ? 4 : 1)));

        const ToolResult mdir = runTool(
            QStringLiteral("mdir"), {QStringLiteral("-a"), QStringLiteral("-i"), path, QStringLiteral("::")});
        EXPECT_EQ(mdir.exitCode, 0) << mdir.output.toStdString();
        EXPECT_TRUE(mdir.output.contains(QStringLiteral("No files"))) << mdir.output.toStdString();
        EXPECT_TRUE(mdir.output.contains(QStringLiteral("1515-211B"))) << mdir.output.toStdString();
    }
}

TEST(Fat32FormatOracle, LabelsAgreeWithMtoolsAndDosfstools)
{
    kcvtest::TempDir dir;
    const QString path = makeSparse(dir, "card.img", 3 * GiB);
    int perCluster = 64;
    ASSERT_EQ(CFat32Format().FormatVolume(VolumeRef::image(path), &perCluster, TRUE), 0);

    // This formatter object is reused for the read-back below; the inner scope ends the first
    // RawVolume before the tools open the image.
    CFat32Format fat;
    {
        RawVolume volume;
        ASSERT_EQ(volume.open(VolumeRef::image(path)), RawVolume::Opened);
        ASSERT_EQ(fat.WriteVolumeLabel(volume, "DASHCAM 01"), 0);
    }
    const ToolResult mlabel = runTool(
        QStringLiteral("mlabel"), {QStringLiteral("-s"), QStringLiteral("-i"), path, QStringLiteral("::")});
    EXPECT_EQ(mlabel.exitCode, 0);
    EXPECT_EQ(mlabel.output.trimmed(), QStringLiteral("Volume label is DASHCAM 01"));
    const ToolResult fatlabel = runTool(kFatLabel, {path});
    EXPECT_EQ(fatlabel.output.trimmed(), QStringLiteral("DASHCAM 01")) << fatlabel.output.toStdString();
    const ToolResult fsck = runTool(kFsck, {QStringLiteral("-n"), path});
    EXPECT_EQ(fsck.exitCode, 0) << fsck.output.toStdString();

    // And the other way round: a label the tools wrote is the one we read.
    ASSERT_EQ(runTool(QStringLiteral("mlabel"), {QStringLiteral("-i"), path, QStringLiteral("::ROADTRIP")})
                  .exitCode,
              0);
    // By this point mlabel has written ROADTRIP, and a fresh RawVolume opened afterwards must read
    // that label.
    RawVolume volume;
    ASSERT_EQ(volume.open(VolumeRef::image(path)), RawVolume::Opened);
    QByteArray label;
    ASSERT_EQ(fat.ReadVolumeLabel(volume, &label), 0);
    EXPECT_EQ(label, QByteArray("ROADTRIP"));
}
