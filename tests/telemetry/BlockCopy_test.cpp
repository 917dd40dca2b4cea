#include "telemetry/BlockCopy.h"
#include "platform/RandomAccessFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <algorithm>
#include <random>

namespace {

constexpr std::int64_t kView = 32;
constexpr std::int64_t kBlock = BlockCopy::kBlock;

QByteArray patternBytes(std::int64_t size)
{
    QByteArray bytes(int(size), '\0');
    for (std::int64_t i = 0; i < size; ++i)
        bytes[int(i)] = char(((i * 131 + (i >> 9)) & 0xFF) | 1);
    return bytes;
}

}  // namespace

TEST(BlockCopy, WritesWhatIsKeptShiftedAndShowsTheSourceOnTheWay)
{
    // Walks of chunks from a start, each header looked at, then kept with a pad kept as zero now
    // and then. Sizes around the block and larger than the buffer; starts and shifts that put the
    // block boundaries of source and target apart; a source length that ends inside a chunk, so that
    // what is kept past it stays a gap of zeros; a view across the length.
    struct Case {
        std::int64_t fileSize, length, from, shift;
    };
    const Case cases[] = {
        {3 * kBlock + 777, 3 * kBlock + 777, 0, 0},    {3 * kBlock + 777, 3 * kBlock + 777, 4096, 0},
        {3 * kBlock + 777, 3 * kBlock + 777, 1000, 8}, {4 * kBlock, 4 * kBlock, kBlock - 6, kBlock - 10},
        {4 * kBlock, 3 * kBlock + 5, 12, 12},
    };
    std::mt19937 random(85);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "length " << c.length << " from " << c.from << " shift " << c.shift);
        kcvtest::TempDir dir;
        const QByteArray source = patternBytes(c.fileSize);
        RandomAccessFile in, out;
        ASSERT_TRUE(in.open(dir.write("in.bin", source), RandomAccessFile::ReadOnly));
        ASSERT_TRUE(out.open(dir.file("out.bin"), RandomAccessFile::CreateNew));
        QByteArray want(int(c.from - c.shift), 'x');
        ASSERT_TRUE(out.writeAt(0, want.constData(), want.size()));

        BlockCopy copy(kView);
        copy.start(&in, &out, c.length, c.from, c.shift);
        for (std::int64_t pos = c.from; pos < c.length + 100;) {
            std::int64_t available = -1;
            const char* p = copy.view(pos, kView, &available);
            ASSERT_NE(p, nullptr) << pos;
            ASSERT_EQ(available, std::clamp<std::int64_t>(c.length - pos, 0, kView));
            for (std::int64_t i = 0; i < kView; ++i)
                ASSERT_EQ(p[i], pos + i < c.length ? source[int(pos + i)] : 0) << pos + i;
            const int pick = int(random() % 8);
            const std::int64_t size = pick == 0   ? 2 * kBlock + 3
                                      : pick == 1 ? kBlock - 20
                                      : pick < 4  ? 1 + std::int64_t(random() % 3000)
                                                  : 20000 + std::int64_t(random() % 60000);
            ASSERT_TRUE(copy.keep(pos + size));
            want += source.mid(int(pos), int(std::max<std::int64_t>(0, std::min(size, c.length - pos))));
            pos += size;
            if (random() % 3 == 0) {
                ASSERT_TRUE(copy.keepZero());
                want += '\0';
                ++pos;
            }
            EXPECT_EQ(copy.kept(), pos);
        }
        ASSERT_TRUE(copy.flush());
        const QByteArray got = kcvtest::readAll(dir.file("out.bin"));
        // Kept bytes past the length are not written: the file may end before them.
        ASSERT_LE(got.size(), want.size());
        ASSERT_GE(got.size(), c.length - c.shift);
        EXPECT_TRUE(got == want.left(got.size()));
        EXPECT_EQ(copy.view(c.from, kView), nullptr) << "a view before what is kept";
        EXPECT_EQ(copy.view(copy.kept(), kView + 1), nullptr) << "a view above the largest";
    }
}

TEST(BlockCopy, AFailedWriteIsReported)
{
    kcvtest::TempDir dir;
    const QByteArray source = patternBytes(2 * kBlock);
    RandomAccessFile in, out;
    ASSERT_TRUE(in.open(dir.write("in.bin", source), RandomAccessFile::ReadOnly));
    ASSERT_TRUE(out.open(dir.write("out.bin", "old"), RandomAccessFile::ReadOnly));
    BlockCopy copy(kView);
    copy.start(&in, &out, source.size(), 0, 0);
    ASSERT_NE(copy.view(0, kView), nullptr);
    // The first block goes out when the second is read.
    EXPECT_FALSE(copy.keep(kBlock + 10));
    EXPECT_EQ(copy.view(kBlock + 10, kView), nullptr);
    EXPECT_FALSE(copy.flush());
    EXPECT_NE(out.lastError(), 0);
    EXPECT_EQ(kcvtest::readAll(dir.file("out.bin")), QByteArray("old"));
}
