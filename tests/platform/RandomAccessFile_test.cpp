#include "platform/RandomAccessFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace {

// A name opened in a folder held open: a link in its place, a name of more than one step, a folder
// and a pipe are refused; the file opened is told from another put in its place afterwards.
TEST(RandomAccessFile, ANameInAHeldFolderIsOpenedThereWithoutFollowingALink)
{
    kcvtest::TempDir card, elsewhere;
    card.write("rec.avi", "recording");
    card.write("sub/inner.avi", "inner");
    const QString secret = elsewhere.write("secret.avi", "secret");
    ASSERT_TRUE(QFile::link(secret, card.file("link.avi")));
    QDir().mkpath(card.file("folder.avi"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(card.file("pipe.avi")).constData(), 0600), 0);
    const int folder = ::open(QFile::encodeName(card.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    const struct {
        const char* name;
        int error;
    } refused[] = {
        {"link.avi", ELOOP},  {"sub/inner.avi", EINVAL}, {"folder.avi", EISDIR},
        {"pipe.avi", EINVAL}, {"gone.avi", ENOENT},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        RandomAccessFile file;
        EXPECT_FALSE(file.openIn(folder, r.name, RandomAccessFile::ReadOnly));
        EXPECT_EQ(file.lastError(), r.error);
    }

    RandomAccessFile file;
    ASSERT_TRUE(file.openIn(folder, "rec.avi", RandomAccessFile::ReadWrite));
    char bytes[9] = {};
    EXPECT_EQ(file.readAt(0, bytes, 9), 9);
    EXPECT_EQ(QByteArray(bytes, 9), "recording");
    EXPECT_TRUE(file.isNamedIn(folder, "rec.avi"));
    EXPECT_FALSE(file.isNamedIn(folder, "link.avi"));
    card.write("other.avi", "other");
    ASSERT_TRUE(QFile::remove(card.file("rec.avi")));
    ASSERT_TRUE(QFile::rename(card.file("other.avi"), card.file("rec.avi")));
    EXPECT_FALSE(file.isNamedIn(folder, "rec.avi"));

    RandomAccessFile created;
    EXPECT_TRUE(created.openIn(folder, "new.avi", RandomAccessFile::CreateNew));
    EXPECT_FALSE(RandomAccessFile().openIn(folder, "new.avi", RandomAccessFile::CreateNew));
    ::close(folder);
}

}  // namespace
