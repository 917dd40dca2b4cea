/*
 * Tests CopyDataTarget, which finds a receiver by a title mapped to a Unix socket in a private
 * runtime folder and sends it frames made of a 32-bit code, a 32-bit length and the bytes, both
 * numbers little-endian. RawListener makes the misbehaving peers the tests need: a socket bound
 * but not listening, one whose backlog is full, and one that never reads. The fixture removes the
 * socket file before and after each test, so a file left by an earlier run cannot answer find.
 */
#include "platform/CopyDataTarget.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("KcvTestWindow");

// A listening socket nobody accepts on, made without Qt so that its backlog and life are ours.
class RawListener {
public:
    RawListener(const QString& path, int backlog)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path);
        ::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        // bound_ holds the overall result; with a negative backlog the socket is bound but never
        // listens, leaving a socket file that refuses connections.
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (backlog >= 0)
            bound_ = bound_ && ::listen(fd_, backlog) == 0;
        addr_ = addr;
    }
    ~RawListener()
    {
        for (int c : clients_)
            ::close(c);
        ::close(fd_);
    }
    bool ok() const { return bound_; }
    // Connects clients until the backlog takes no more; true when it is full.
    bool fillBacklog()
    {
        // At most 64 tries, so a listener that keeps taking connections cannot loop forever;
        // running out of tries counts as not full.
        for (int i = 0; i < 64; ++i) {
            // Non-blocking, so a connect to a full backlog fails at once with EAGAIN instead of
            // waiting.
            const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(c, reinterpret_cast<sockaddr*>(&addr_), sizeof addr_) != 0) {
                const bool full = errno == EAGAIN;
                ::close(c);
                return full;
            }
            clients_.push_back(c);
        }
        return false;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
    sockaddr_un addr_{};
    std::vector<int> clients_;
};

class CopyDataTargetTest : public testing::Test {
protected:
    void SetUp() override { QFile::remove(copyDataSocketPath(kTitle)); }
    void TearDown() override { QFile::remove(copyDataSocketPath(kTitle)); }
};

}  // namespace

TEST_F(CopyDataTargetTest, FrameIsCodeCountAndBytesLittleEndian)
{
    // Code 0x9999 gives 99 99 00 00, length 2 gives 02 00 00 00, then the two payload bytes: 10
    // bytes in all.
    EXPECT_EQ(copyDataFrame(0x9999, "ab"), QByteArray("\x99\x99\x00\x00\x02\x00\x00\x00"
                                                      "ab",
                                                      10));
    // An empty payload still carries a zero length, so every frame is at least 8 bytes.
    EXPECT_EQ(copyDataFrame(0x12345678, {}), QByteArray("\x78\x56\x34\x12\x00\x00\x00\x00", 8));
}

TEST_F(CopyDataTargetTest, SocketLivesOnlyInAPrivateRuntimeFolder)
{
    // The variable is saved here and restored at the end so later tests find the socket in the
    // same place.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = QFile::decodeName(saved);
    EXPECT_EQ(copyDataSocketPath(kTitle), runtime + "/" + kTitle);
    // None of these titles names a single entry inside the folder, so each gets an empty path.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral(".")})
        EXPECT_TRUE(copyDataSocketPath(bad).isEmpty()) << bad.toStdString();

    kcvtest::TempDir shared;
    struct Case {
        QByteArray folder;
        QFile::Permissions mode;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QByteArray sharedPath = QFile::encodeName(shared.path());
    // The folder is refused when unset, relative, or open to group or others, and find then
    // returns no target.
    for (const Case& c : {Case{"", owner}, Case{"relative/dir", owner},
                          Case{sharedPath, owner | QFile::ReadGroup | QFile::ExeGroup},
                          Case{sharedPath, owner | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther}}) {
        QFile::setPermissions(shared.path(), c.mode);
        qputenv("XDG_RUNTIME_DIR", c.folder);
        EXPECT_TRUE(privateRuntimeFolder().isEmpty()) << c.folder.toStdString();
        EXPECT_EQ(CopyDataTarget::find(kTitle), nullptr);
    }
    // The same folder is accepted once it is absolute and open to its owner alone.
    QFile::setPermissions(shared.path(), owner);
    qputenv("XDG_RUNTIME_DIR", sharedPath);
    EXPECT_EQ(privateRuntimeFolder(), shared.path());
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST_F(CopyDataTargetTest, FindsAListeningWindowAndDeliversFramesInOrder)
{
    QLocalServer server;
    ASSERT_TRUE(server.listen(copyDataSocketPath(kTitle)));
    auto target = CopyDataTarget::find(kTitle);
    ASSERT_NE(target, nullptr);
    // find connects at once, so the server must see that connection before any frame is checked.
    ASSERT_TRUE(server.waitForNewConnection(60000));
    QLocalSocket* peer = server.nextPendingConnection();
    EXPECT_EQ(target->sendCopyData(7, "hello"), TRUE);
    EXPECT_EQ(target->sendCopyData(8, {}), TRUE);
    // Frames arrive back to back in send order with nothing between them.
    const QByteArray expected = copyDataFrame(7, "hello") + copyDataFrame(8, {});
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    // The frames may come in several pieces, so reading goes on until both are in; 60 s bounds a
    // stuck run.
    while (got.size() < expected.size() && clock.elapsed() < 60000) {
        peer->waitForReadyRead(100);
        got += peer->readAll();
    }
    EXPECT_EQ(got, expected);
}

TEST_F(CopyDataTargetTest, NoWindowWhenNothingListensOrTheListenerIsFull)
{
    const QString path = copyDataSocketPath(kTitle);
    EXPECT_EQ(CopyDataTarget::find(kTitle), nullptr) << "no socket file";
    {
        // Backlog -1 binds without listening: the socket file exists but connects are refused.
        RawListener stale(path, -1);
        ASSERT_TRUE(stale.ok());
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(CopyDataTarget::find(kTitle), nullptr) << "socket file without a listener";
    }
    // Closing the stale listener leaves its socket file behind, and binding the same path again
    // would fail while it exists.
    QFile::remove(path);
    // Backlog 0 plus fillBacklog gives a listener that takes no further connection, so find must
    // fail rather than wait.
    RawListener busy(path, 0);
    ASSERT_TRUE(busy.ok());
    ASSERT_TRUE(busy.fillBacklog());
    EXPECT_EQ(CopyDataTarget::find(kTitle), nullptr) << "a listener that takes no connection";
}

TEST_F(CopyDataTargetTest, AHungReceiverFailsTheSendInBoundedTimeAndDropsTheConnection)
{
    // Backlog 4 lets find connect, but nothing ever reads, so the socket buffers fill up.
    RawListener hung(copyDataSocketPath(kTitle), 4);
    ASSERT_TRUE(hung.ok());
    auto target = CopyDataTarget::find(kTitle);
    ASSERT_NE(target, nullptr);
    // 16 MiB, far more than the socket buffers hold: a send that waited without bound would hang here.
    const QByteArray chunk(256 * 1024, 'x');
    BOOL sent = TRUE;
    // Up to 64 chunks of 256 KiB, each send given 200 as its time limit; the loop stops at the
    // first failure.
    for (int i = 0; i < 64 && sent; ++i)
        sent = target->sendCopyData(1, chunk, 200);
    EXPECT_EQ(sent, FALSE);
    // A failed send drops the connection, so later sends fail too.
    EXPECT_FALSE(target->isConnected());
    EXPECT_EQ(target->sendCopyData(1, "late"), FALSE);
}
