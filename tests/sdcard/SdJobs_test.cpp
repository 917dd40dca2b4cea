/*
 * Tests the SD-card jobs (zero fill, read test and card check) against image files in temporary
 * directories. Each job runs through RunZeroFill, RunReadTest or RunCardCheck with an SdJobState
 * and hooks, and SdJobEndCode then turns that state into an end code. The hooks replace the UI
 * pump (counted to check the passes, or used to pull the card away mid-run), the clock
 * (ScriptedClock) and the checker program. Failures come from a file lock, a file-size limit, a
 * truncated or missing image, or a helper program whose behavior is set by KCV_PROC_HELPER_STEPS.
 * The progress and slow-read arithmetic is also checked directly through AdvanceSdProgress and
 * SlowReadPercent.
 */
#include "sdcard/SdJobs.h"

#include "FatImage.h"
#include "SdImage.h"
#include "platform/Registry.h"
#include "support/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kMiB = 1048576;

bool allZero(const QString& path)
{
    const QByteArray bytes = kcvtest::readAll(path);
    // The whole file is read into memory, and an empty file counts as all zero.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

QString readTestImage(const kcvtest::TempDir& dir, qint64 bytes, quint32 clusters, quint8 perCluster)
{
    // The image is sparse at the given size, with the hand-made boot sector over its first 512
    // bytes. The rest stays zero.
    const QString path = fatimage::makeSparse(dir, "card.img", bytes);
    fatimage::writeAt(path, 0, sdimage::fat32BootSector(clusters, perCluster));
    return path;
}

// Steady time that moves on by durationOfRead(i) during read i.
struct ScriptedClock {
    std::function<qint64(int)> durationOfRead;
    qint64 now = 1000;
    int calls = 0;
    // Calls come in pairs around each read. The first call of a pair returns the current time, and
    // the second advances it by that read's duration. For example, call 2 advances by
    // durationOfRead(0) and call 4 by durationOfRead(1).
    qint64 operator()()
    {
        if (calls++ % 2 == 1)
            now += durationOfRead(calls / 2 - 1);
        return now;
    }
};

TEST(SdZeroFill, ZeroesTheWholeImageAndKeepsItsSize)
{
    // 13 MiB and more: the bar rises by at most one per 128 KiB block.
    for (const qint64 size : {13 * kMiB, 13 * kMiB + 70000}) {
        kcvtest::TempDir dir;
        const QString path = fatimage::makeSparse(dir, "card.img", size);
        // Marker bytes at the first byte, an unaligned offset, past the first MiB and the last
        // byte. A region the fill skipped would leave one of them non-zero.
        for (qint64 at : {qint64(0), qint64(511), kMiB + 3, size - 1})
            fatimage::writeAt(path, at, QByteArray("\x5A"));
        SdJobState state;
        int pumps = 0;
        SdJobHooks hooks;
        hooks.pump = [&] { ++pumps; };
        RunZeroFill(VolumeRef::image(path), &state, hooks);
        EXPECT_TRUE(state.done);
        EXPECT_EQ(SdJobEndCode(SD_JOB_ZERO_FILL, state), 1) << size;
        EXPECT_EQ(state.percent, 100);
        EXPECT_EQ(QFileInfo(path).size(), size);
        EXPECT_TRUE(allZero(path));
        // Both sizes give cardMib 13.0, while mibWritten below does include the extra 70000 bytes.
        EXPECT_EQ(state.cardMib, 13.0);
        EXPECT_DOUBLE_EQ(state.mibWritten, double(size) / kMiB);
        // One pass per 128 KiB block and the final pass at the end of the volume.
        EXPECT_EQ(pumps, (size + kZeroFillBlockBytes - 1) / kZeroFillBlockBytes + 1);
    }
}

TEST(SdZeroFill, VolumeInUseOrMissingIsNotWritten)
{
    kcvtest::TempDir dir;
    const QString path = fatimage::makeSparse(dir, "card.img", kMiB);
    fatimage::writeAt(path, 4096, QByteArray("data"));
    const QByteArray before = kcvtest::readAll(path);
    QFile holder(path);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    // An exclusive non-blocking lock on the image makes the job find the volume in use. The holder
    // stays open, and so locked, until the test ends.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);

    SdJobState state;
    RunZeroFill(VolumeRef::image(path), &state, {});
    EXPECT_TRUE(state.done);
    EXPECT_EQ(SdJobEndCode(SD_JOB_ZERO_FILL, state), 2);
    EXPECT_EQ(kcvtest::readAll(path), before);

    SdJobState missing;
    RunZeroFill(VolumeRef::image(dir.file("none.img")), &missing, {});
    EXPECT_EQ(SdJobEndCode(SD_JOB_ZERO_FILL, missing), 2);
}

TEST(SdZeroFill, WriteFailurePartWayEndsWithTwo)
{
    // The file-size limit makes every write beyond it fail, as a card pulled out would. The second
    // volume's bar is full before its last blocks; their failure still fails the fill.
    struct Case {
        qint64 size;
        qint64 limit;
        double written;
    };
    // The first case stops writing at 1 MiB, so 1.0 MiB is counted. The second has a 13.5 MiB
    // volume limited at 13.25 MiB, where the bar is already full yet the fill still ends with 2.
    const Case cases[] = {{13 * kMiB, kMiB, 1.0}, {13 * kMiB + 512 * 1024, 13 * kMiB + 256 * 1024, 13.25}};
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing RLIMIT_FSIZE raises SIGXFSZ, which would end the process by default. Ignoring it
    // makes the write fail instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        kcvtest::TempDir dir;
        const QString path = fatimage::makeSparse(dir, "card.img", c.size);
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(c.limit);
        // The limit is set only around the job and restored right after it, so the asserts and the
        // temporary directory's removal run without it.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        SdJobState state;
        RunZeroFill(VolumeRef::image(path), &state, {.pump = [] {}});
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(state.done);
        EXPECT_EQ(SdJobEndCode(SD_JOB_ZERO_FILL, state), 2) << c.limit;
        EXPECT_DOUBLE_EQ(state.mibWritten, c.written);
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST(SdReadTest, CountsSlowReadsAndReadsToTheEndOfTheVolume)
{
    kcvtest::TempDir dir;
    // 10,000 clusters of 512 bytes: 10,000 reads and the empty one at the end.
    const QString path = readTestImage(dir, 10000 * 512, 9000, 1);
    // Reads 5, 7 and 9000 take 10, 11 and 11 ms, and every other read takes 0. The test expects
    // two of them counted as slow. 2 of 10001 is 0.019998 percent, which rounds up to 0.02.
    ScriptedClock clock{[](int read) { return read == 5 ? 10 : read == 7 || read == 9000 ? 11 : 0; }};
    SdJobState state;
    int pumps = 0;
    SdJobHooks hooks;
    hooks.pump = [&] { ++pumps; };
    hooks.clockMs = std::ref(clock);
    RunReadTest(VolumeRef::image(path), &state, hooks);
    EXPECT_EQ(SdJobEndCode(SD_JOB_READ_TEST, state), 1);
    EXPECT_EQ(state.percent, 100);
    EXPECT_EQ(state.clusterTotal, 9000);
    EXPECT_EQ(state.readsSoFar, 10001);
    EXPECT_EQ(pumps, 10001);
    EXPECT_EQ(SdReadTestStats.total, 10001);
    EXPECT_EQ(SdReadTestStats.slow, 2);
    EXPECT_DOUBLE_EQ(SdReadTestStats.slowPercent, 0.02);
}

TEST(SdReadTest, ClusterSizeComesFromTheBootSector)
{
    kcvtest::TempDir dir;
    // 64 KiB clusters on an 8 MiB + 512 byte volume: 128 whole reads, a short one, the empty one.
    const QString path = readTestImage(dir, 8 * kMiB + 512, 120, 128);
    SdJobState state;
    RunReadTest(VolumeRef::image(path), &state, {.pump = [] {}});
    EXPECT_EQ(SdJobEndCode(SD_JOB_READ_TEST, state), 1);
    EXPECT_EQ(state.clusterTotal, 120);
    EXPECT_EQ(SdReadTestStats.total, 130);
}

TEST(SdReadTest, StoppingEarlyOrNoVolumeEndsWithTwo)
{
    kcvtest::TempDir dir;
    const QString path = readTestImage(dir, 4000 * 512, 4000, 1);
    SdJobState state;
    int reads = 0;
    // The card goes away after 100 reads.
    SdJobHooks hooks;
    // Truncating the image on the 100th pump makes the following read fail. The total of 101
    // counts that failed read.
    hooks.pump = [&] {
        if (++reads == 100)
            QFile::resize(path, 0);
    };
    RunReadTest(VolumeRef::image(path), &state, hooks);
    EXPECT_TRUE(state.done);
    EXPECT_EQ(SdJobEndCode(SD_JOB_READ_TEST, state), 2);
    EXPECT_LT(state.percent, 100);
    EXPECT_EQ(SdReadTestStats.total, 101);

    // The blank image has no boot sector and the missing one does not exist, and each ends with 2.
    const QString blank = fatimage::makeSparse(dir, "blank.img", kMiB);
    for (const QString& p : {blank, dir.file("missing.img")}) {
        SdJobState other;
        RunReadTest(VolumeRef::image(p), &other, {.pump = [] {}});
        EXPECT_TRUE(other.done);
        EXPECT_EQ(SdJobEndCode(SD_JOB_READ_TEST, other), 2) << p.toStdString();
    }
}

TEST(SdReadTest, SlowPercentRoundsUpInHundredths)
{
    struct Case {
        int slow;
        int total;
        double percent;
    };
    // 1 of 3 is 33.333… percent, which rounds up to 33.34. 0 of 0 gives 0 rather than dividing by
    // zero.
    const Case cases[] = {{2, 10001, 0.02}, {0, 7, 0.0},   {1, 3, 33.34},
                          {1, 100, 1.0},    {3, 3, 100.0}, {0, 0, 0.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SlowReadPercent(c.slow, c.total), c.percent) << c.slow << "/" << c.total;
}

TEST(SdProgress, RisesByAtMostOnePerBlockUpToOneHundred)
{
    // 8 expected blocks: the ninth, the pass at the end of the volume, completes the bar.
    double threshold = 0.08;
    int percent = 0;
    for (int pass = 1; pass <= 8; ++pass)
        AdvanceSdProgress(pass, 0.08, &threshold, &percent);
    EXPECT_EQ(percent, 8);
    threshold = 1.0;
    percent = 0;
    for (int pass = 1; pass <= 100; ++pass)
        AdvanceSdProgress(pass, 1.0, &threshold, &percent);
    // With 100 passes at a step of 1.0, the bar holds at 99 even after the hundredth. Only the
    // later passes bring it to 100, and pass 1000 does not take it past 100.
    EXPECT_EQ(percent, 99);
    AdvanceSdProgress(101, 1.0, &threshold, &percent);
    AdvanceSdProgress(1000, 1.0, &threshold, &percent);
    EXPECT_EQ(percent, 100);
}

TEST(SdCardCheck, EndsWithThreeWhenTheCheckCannotRun)
{
    kcvtest::TempDir dir;
    const QString image = fatimage::makeSparse(dir, "card.img", kMiB);
    // The helper is told to sleep far longer than the 300 ms limit of the "hanging checker" case,
    // so that case runs into its time limit.
    qputenv("KCV_PROC_HELPER_STEPS", "sleep 30000");
    struct Case {
        const char* what;
        QString path;
        QString checker;
        int limitMs;
    };
    const Case cases[] = {
        {"missing image", dir.file("none.img"), QStringLiteral(KCV_PROC_HELPER), 5000},
        {"missing checker", image, dir.file("fsck.fat"), 5000},
        {"hanging checker", image, QStringLiteral(KCV_PROC_HELPER), 300},
    };
    for (const Case& c : cases) {
        SdJobState state;
        SdJobHooks hooks;
        hooks.pump = [] {};
        hooks.checkerProgram = c.checker;
        hooks.checkTimeLimitMs = c.limitMs;
        RunCardCheck(VolumeRef::image(c.path), &state, hooks);
        EXPECT_TRUE(state.done) << c.what;
        EXPECT_TRUE(g_ChkdskDone) << c.what;
        EXPECT_EQ(state.percent, 0);
        EXPECT_EQ(state.clusterTotal, 0);
        EXPECT_EQ(SdJobEndCode(SD_JOB_CHKDSK, state), 3) << c.what;
        // All three ways of failing to run the check leave percent, clusterTotal and the check
        // result unset while still marking the job done.
        EXPECT_EQ(g_ChkdskResult, CHKDSK_RESULT_NONE) << c.what;
    }
    // Unset so that tests run later get the helper's default behavior.
    qunsetenv("KCV_PROC_HELPER_STEPS");
}

TEST(SdCardCheck, ExitStatusGivesTheEndCode)
{
    kcvtest::TempDir dir;
    const QString image = fatimage::makeSparse(dir, "card.img", kMiB);
    // Exit status 0 gives end code 1 and status 1 gives 2, while both 2 and 8 give 3.
    const std::pair<const char*, int> cases[] = {{"exit 0", 1}, {"exit 1", 2}, {"exit 2", 3}, {"exit 8", 3}};
    for (const auto& [steps, end] : cases) {
        qputenv("KCV_PROC_HELPER_STEPS", steps);
        SdJobState state;
        RunCardCheck(VolumeRef::image(image), &state, {.pump = [] {}, .checkerProgram = KCV_PROC_HELPER});
        EXPECT_EQ(SdJobEndCode(SD_JOB_CHKDSK, state), end) << steps;
    }
    qunsetenv("KCV_PROC_HELPER_STEPS");
}

TEST(SdCardCheck, SettingNamesTheChecker)
{
    kcvtest::TempDir dir;
    // The registry setting names the checker. FindCardChecker returns it as given even though
    // nothing exists there, and the check then ends with 3.
    ASSERT_TRUE(
        RegSetString(QString::fromLatin1(kPlayerRegistryKey), "FsckProgram", dir.file("nothing-here")));
    EXPECT_EQ(FindCardChecker(), dir.file("nothing-here"));
    SdJobState state;
    RunCardCheck(VolumeRef::image(fatimage::makeSparse(dir, "card.img", kMiB)), &state, {.pump = [] {}});
    EXPECT_EQ(SdJobEndCode(SD_JOB_CHKDSK, state), 3);
}

}  // namespace
