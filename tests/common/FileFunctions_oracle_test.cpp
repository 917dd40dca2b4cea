#include "common/FileFunctions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include <algorithm>

namespace {

struct StatFigures {
    ULONGLONG total = 0;
    ULONGLONG free = 0;
};

// Total and free bytes as stat -f sees them: free counts every free block, also those reserved for root.
StatFigures statFigures(const QString& path)
{
    QProcess stat;
    stat.start("stat", {"-f", "-c", "%S %b %f", path});
    EXPECT_TRUE(stat.waitForFinished(60000));
    EXPECT_EQ(stat.exitCode(), 0);
    const QStringList f = QString::fromLatin1(stat.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(f.size(), 3);
    if (f.size() != 3)
        return {};
    const ULONGLONG block = f[0].toULongLong();
    return {block * f[1].toULongLong(), block * f[2].trimmed().toULongLong()};
}

}  // namespace

// Other programs write and delete meanwhile: the free count is taken before and after the call and
// must lie between the two, give or take what a program can write or free in that moment.
TEST(FileFunctionsOracle, DiskSpaceMatchesStat)
{
    kcvtest::TempDir dir;
    for (const QString& path : {dir.path(), QString("/")}) {
        const StatFigures before = statFigures(path);
        ULONGLONG t = 0, fr = 0, used = 0;
        GetDiskSpace(path, t, fr, used);
        const StatFigures after = statFigures(path);
        ASSERT_GT(before.total, 0u) << path.toStdString();
        EXPECT_EQ(t, before.total) << path.toStdString();
        const ULONGLONG slack = 256ULL << 20;
        EXPECT_LE(fr, std::max(before.free, after.free) + slack) << path.toStdString();
        EXPECT_GE(fr + slack, std::min(before.free, after.free)) << path.toStdString();
        EXPECT_EQ(used, t - fr);
    }
}
