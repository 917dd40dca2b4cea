#include "common/FileFunctions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>

// Total and free bytes against stat -f: free counts every free block, also those reserved for root.
TEST(FileFunctionsOracle, DiskSpaceMatchesStat)
{
    kcvtest::TempDir dir;
    for (const QString& path : {dir.path(), QString("/")}) {
        QProcess stat;
        stat.start("stat", {"-f", "-c", "%S %b %f", path});
        ASSERT_TRUE(stat.waitForFinished(10000));
        ASSERT_EQ(stat.exitCode(), 0);
        const QStringList f =
            QString::fromLatin1(stat.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 3);
        const ULONGLONG block = f[0].toULongLong();
        const ULONGLONG total = block * f[1].toULongLong();
        const ULONGLONG free = block * f[2].trimmed().toULongLong();

        ULONGLONG t = 0, fr = 0, used = 0;
        GetDiskSpace(path, t, fr, used);
        EXPECT_EQ(t, total) << path.toStdString();
        // Other programs write meanwhile; the free count may move a little.
        const ULONGLONG slack = 256ULL << 20;
        EXPECT_LE(fr, free + slack) << path.toStdString();
        EXPECT_GE(fr + slack, free) << path.toStdString();
        EXPECT_EQ(used, t - fr);
    }
}
