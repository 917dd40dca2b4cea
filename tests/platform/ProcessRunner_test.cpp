/*
 * Tests RunProcess and RunProcessWhilePumping with a helper program, whose path comes from
 * KCV_PROC_HELPER, driven by commands such as print, err, exit, sleep, await, marker and echo.
 * RunProcess either waits and returns stdout then stderr, or returns at once with empty output.
 * Both functions refuse a program given as a bare name or relative path, and
 * RunProcessWhilePumping calls the given function while the program runs and kills it at the time
 * limit.
 */
#include "platform/ProcessRunner.h"

#include "support/TempDir.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

const QString kHelper = QStringLiteral(KCV_PROC_HELPER);

// Letters cycling a to z, one per byte asked for: 28 gives a to z then "ab".
QString pattern(int bytes)
{
    QString text;
    for (int i = 0; i < bytes; ++i)
        text += QChar('a' + i % 26);
    return text;
}

// Polls every 20 ms until the file exists, returning false once ms milliseconds have passed.
bool waitForFile(const QString& path, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path)) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

TEST(RunProcess, WaitingCollectsEverythingInOrderAndEndsWithTheProgram)
{
    struct Case {
        QStringList args;
        QString expected;
    };
    const Case cases[] = {
        {{"exit", "0"}, QString()},
        {{"print", "10240"}, pattern(10240)},
        {{"print", "150", "err", "150", "exit", "3"}, pattern(150) + pattern(150)},
    };
    for (const Case& c : cases) {
        // The seeded text shows that output is replaced, not appended to.
        QString output = QStringLiteral("left over");
        // Exit code 3 still gives TRUE, so TRUE reports that the program ran, not how it ended.
        EXPECT_EQ(RunProcess(output, kHelper, c.args, TRUE), TRUE) << c.args.join(' ').toStdString();
        EXPECT_EQ(output, c.expected) << c.args.join(' ').toStdString();
    }
}

TEST(RunProcess, WithoutWaitReturnsAtOnceWithEmptyOutput)
{
    kcvtest::TempDir dir;
    const QString go = dir.file("go");
    const QString marker = dir.file("done");
    QString output = QStringLiteral("left over");
    // The child waits for the test: the call has returned before the child could end. A detached
    // child that writes far more than a pipe holds must still run to its end.
    EXPECT_EQ(RunProcess(output, kHelper, {"await", go, "print", "1000000", "marker", marker}, FALSE), TRUE);
    // The child is still blocked on the go file, so it cannot have written the marker yet.
    EXPECT_TRUE(output.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marker));
    dir.write("go", {});
    EXPECT_TRUE(waitForFile(marker, 60000));
}

TEST(RunProcess, NoProgramGivesFalse)
{
    kcvtest::TempDir dir;
    for (const QString& program :
         {dir.file("missing"), QStringLiteral("sh"), QStringLiteral("./kcv_proc_helper")}) {
        for (BOOL wait : {TRUE, FALSE}) {
            QString output = QStringLiteral("left over");
            // sh -c true would succeed if bare names were searched for on PATH, so FALSE here
            // shows they are not.
            EXPECT_EQ(RunProcess(output, program, {"-c", "true"}, wait), FALSE) << program.toStdString();
            EXPECT_TRUE(output.isEmpty());
        }
    }
}

TEST(RunProcess, ArgumentsArriveVerbatim)
{
    kcvtest::TempDir dir;
    const QString trap = dir.file("trap");
    // Shell syntax, quotes, a glob, a backslash and an empty string must arrive as given, one per
    // output line; the trap file would appear if a shell had run them.
    const QStringList args = {"two words", "$(touch " + trap + ")", "; touch " + trap, "*", "'\"", "a\\b",
                              ""};
    QString output;
    ASSERT_EQ(RunProcess(output, kHelper, QStringList{"echo"} + args, TRUE), TRUE);
    EXPECT_EQ(output, args.join('\n') + '\n');
    EXPECT_FALSE(QFileInfo::exists(trap));
}

TEST(RunProcessWhilePumping, ReturnsExitStatusAndOutputWhileTheLoopRuns)
{
    int pumps = 0;
    const ProcessOutcome outcome = RunProcessWhilePumping(
        kHelper, {"print", "20", "sleep", "200", "exit", "3"}, 10000, [&] { ++pumps; });
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_FALSE(outcome.crashed);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.output, pattern(20));
    // The 200 ms sleep leaves time for the function to be called more than twice before the
    // program ends.
    EXPECT_GT(pumps, 2);
}

TEST(RunProcessWhilePumping, KillsAProgramAtTheTimeLimit)
{
    // The child outlives the test's own time-out: returning at all means it was killed.
    const ProcessOutcome outcome = RunProcessWhilePumping(kHelper, {"sleep", "600000"}, 300, [] {});
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.timedOut);
}

TEST(RunProcessWhilePumping, MissingProgramDoesNotStart)
{
    kcvtest::TempDir dir;
    EXPECT_FALSE(RunProcessWhilePumping(dir.file("missing"), {}, 1000, [] {}).started);
    // A bare name is refused here as well, even one that exists on PATH.
    EXPECT_FALSE(RunProcessWhilePumping(QStringLiteral("true"), {}, 1000, [] {}).started);
}

}  // namespace
