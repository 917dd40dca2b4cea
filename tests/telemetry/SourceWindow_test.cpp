#include "telemetry/SourceWindow.h"
#include "platform/RandomAccessFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <algorithm>
#include <random>

namespace {

constexpr std::int64_t kMaxView = 64 << 10;

QByteArray patternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 9)) & 0xFF);
    return bytes;
}

// What a view of [pos, pos + size) must show: the file's bytes, zeros past its end.
QByteArray expectedView(const QByteArray& file, std::int64_t pos, std::int64_t size)
{
    QByteArray want(int(size), '\0');
    for (std::int64_t i = 0; i < size; ++i)
        if (pos + i < file.size())
            want[int(i)] = file[int(pos + i)];
    return want;
}

}  // namespace

TEST(SourceWindow, ShowsTheFilesBytesWhateverTheReadAheadAndPlaceInThePage)
{
    // A length that ends inside a page, views that start near a page's end, views as large as the
    // window allows (no room to start at their page), looks back and past the end.
    kcvtest::TempDir dir;
    const QByteArray bytes = patternBytes(3 * kMaxView + 4000);
    RandomAccessFile file;
    ASSERT_TRUE(file.open(dir.write("f.bin", bytes), RandomAccessFile::ReadOnly));
    struct Look {
        std::int64_t pos, size;
    };
    const std::int64_t end = bytes.size();
    const Look looks[] = {
        {0, 32},           {4090, 32},
        {4095, kMaxView},  {4064, 8},
        {100, 1},          {8191, 4096},
        {5, kMaxView},     {kMaxView, 32},
        {end - 10, 32},    {end - 4096, kMaxView},
        {end, 16},         {end + 5000, 32},
        {12345, 100},      {12300, 200},
        {3 * 4096 - 1, 2}, {2 * kMaxView - 40, kMaxView},
    };
    for (const std::int64_t readAhead :
         {std::int64_t(0), std::int64_t(64), SourceWindow::kPage, std::int64_t(8 << 10), kMaxView}) {
        SourceWindow window(kMaxView);
        window.attach(&file, end);
        window.setReadAhead(readAhead);
        for (const Look& look : looks) {
            SCOPED_TRACE(testing::Message()
                         << "read-ahead " << readAhead << " at " << look.pos << " size " << look.size);
            std::int64_t available = -1;
            const char* p = window.view(look.pos, look.size, &available);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(available, std::clamp<std::int64_t>(end - look.pos, 0, look.size));
            EXPECT_EQ(QByteArray(p, int(look.size)), expectedView(bytes, look.pos, look.size));
        }
        EXPECT_EQ(window.view(0, kMaxView + 1), nullptr);
    }
}

TEST(SourceWindow, AWalkOfHeadersFrontToBackReadsWhatTheFileHolds)
{
    // Headers of random spacing, small and large, looked at in order as the repair's walk does.
    kcvtest::TempDir dir;
    const QByteArray bytes = patternBytes(2 << 20);
    RandomAccessFile file;
    ASSERT_TRUE(file.open(dir.write("f.bin", bytes), RandomAccessFile::ReadOnly));
    std::mt19937 random(85);
    for (const std::int64_t readAhead : {std::int64_t(64), std::int64_t(8 << 10)}) {
        SourceWindow window(kMaxView);
        window.attach(&file, bytes.size());
        window.setReadAhead(readAhead);
        for (std::int64_t pos = 0; pos < bytes.size();) {
            const std::int64_t size = random() % 2 ? 32 : 1 + random() % 2000;
            const char* p = window.view(pos, size);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(QByteArray(p, int(size)), expectedView(bytes, pos, size)) << pos;
            pos += random() % 3 == 0 ? 1 + random() % 60000 : 8 + random() % 3000;
        }
    }
}
