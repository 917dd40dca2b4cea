/*
 * Checks that BinaryFile refuses a missing file and that readAt returns the count of bytes it got,
 * or -1 for a negative offset, and zero-fills whatever part of the buffer it could not fill.
 */
#include "platform/BinaryFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(BinaryFile, ShortReadsAreReportedAndZeroFilled)
{
    kcvtest::TempDir dir;
    const QString path = dir.write("a.bin", "abcdef");
    BinaryFile file;
    EXPECT_FALSE(file.open(dir.file("missing")));
    ASSERT_TRUE(file.open(path));
    EXPECT_EQ(file.size(), 6);

    const std::int64_t before = BinaryFile::totalBytesRead();
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(file.readAt(4, buf, 8), 2);
    EXPECT_EQ(QByteArray(buf, 8), QByteArray("ef\0\0\0\0\0\0", 8));
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(file.readAt(100, buf, 8), 0);
    EXPECT_EQ(QByteArray(buf, 8), QByteArray(8, '\0'));
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(file.readAt(-1, buf, 8), -1);
    EXPECT_EQ(QByteArray(buf, 8), QByteArray(8, '\0'));
    EXPECT_EQ(file.readAt(0, buf, 6), 6);
    // The counter grows only by bytes actually read: 2 from offset 4 plus 6 from offset 0, and
    // nothing for the reads at 100 or -1.
    EXPECT_EQ(BinaryFile::totalBytesRead() - before, 8);
}
