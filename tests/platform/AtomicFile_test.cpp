#include "platform/AtomicFile.h"

#include "platform/StateReset.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Step = AtomicFileFaults::Step;

QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

struct FaultsCleared {
    ~FaultsCleared() { AtomicFileFaults::clear(); }
};

TEST(AtomicFile, WritesCopiesAndMovesWholeFilesAndLeavesNoTemporary)
{
    kcvtest::TempDir dir;
    const QString target = dir.write("a.bin", "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    ASSERT_TRUE(writeFileAtomically(target, pattern(70000, 1)));
    EXPECT_EQ(kcvtest::readAll(target), pattern(70000, 1));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const QString source = dir.write("src.bin", pattern(5 << 20, 3));
    QFile stamped(source);
    ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
    stamped.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000), QFileDevice::FileModificationTime);
    stamped.close();
    ASSERT_TRUE(copyFileAtomically(source, dir.file("copy.bin")));
    EXPECT_EQ(kcvtest::readAll(dir.file("copy.bin")), pattern(5 << 20, 3));
    EXPECT_EQ(QFileInfo(dir.file("copy.bin")).lastModified().toSecsSinceEpoch(), 1700000000);

    // A move never takes another file's place unless asked to.
    const AtomicFileResult refused = moveFileAtomically(source, target);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, EEXIST);
    EXPECT_TRUE(refused.reason.contains("a.bin"));
    ASSERT_TRUE(moveFileAtomically(source, dir.file("moved.bin")));
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"a.bin", "copy.bin", "moved.bin"}));
}

// Every step of every operation fails once in turn: an error, every file as it was, nothing left over.
TEST(AtomicFile, AFailedStepLeavesEveryFileAsItWas)
{
    const FaultsCleared cleared;
    const struct {
        const char* name;
        std::function<AtomicFileResult(const kcvtest::TempDir&)> run;
    } operations[] = {
        {"write over",
         [](const kcvtest::TempDir& d) { return writeFileAtomically(d.file("t.bin"), pattern(9000, 5)); }},
        {"write new",
         [](const kcvtest::TempDir& d) { return writeFileAtomically(d.file("new.bin"), pattern(9000, 5)); }},
        {"copy over",
         [](const kcvtest::TempDir& d) { return copyFileAtomically(d.file("s.bin"), d.file("t.bin")); }},
        {"move across",  // the first rename says "another file system", as a second disk would
         [](const kcvtest::TempDir& d) {
             return moveFileAtomically(d.file("s.bin"), d.file("sub/moved.bin"));
         }},
    };
    const struct {
        Step step;
        int nth;
    } faults[] = {{Step::Create, 1}, {Step::Write, 1},  {Step::Write, 2}, {Step::Flush, 1},
                  {Step::Rename, 1}, {Step::Rename, 2}, {Step::Remove, 1}};
    for (const auto& op : operations) {
        for (const auto& fault : faults) {
            kcvtest::TempDir dir;
            dir.write("t.bin", "the old target");
            static const QByteArray big = pattern(5 << 20, 9);  // more than one write of a copy
            dir.write("s.bin", big);
            QDir(dir.path()).mkdir("sub");
            const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(dir.path());
            const bool across = QByteArray(op.name) == "move across";
            AtomicFileFaults::clear();
            if (across) {
                if (fault.step == Step::Rename && fault.nth == 1)
                    continue;  // that rename is the one that finds the second file system
                AtomicFileFaults::failAt(Step::Rename, 1, EXDEV);
            }
            AtomicFileFaults::failAt(fault.step, fault.nth, ENOSPC);
            const AtomicFileResult result = op.run(dir);
            const int steps = AtomicFileFaults::count(fault.step);
            AtomicFileFaults::clear();
            if (steps < fault.nth)
                continue;  // the operation has no such step
            SCOPED_TRACE(testing::Message() << op.name << " step " << int(fault.step) << " #" << fault.nth);
            EXPECT_FALSE(result);
            EXPECT_FALSE(result.reason.isEmpty());
            EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(dir.path())), QString());
        }
    }
}

// A real second file system: the source must stay whole until its copy is, and go only then.
TEST(AtomicFile, AMoveToAnotherFileSystemCopiesFlushesRenamesThenRemoves)
{
    const FaultsCleared cleared;
    QTemporaryDir other(QStringLiteral("/dev/shm/kcv-atomic-XXXXXX"));
    kcvtest::TempDir here;
    struct stat a {
    }, b{};
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(here.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";

    const QByteArray bytes = pattern(9 << 20, 2);
    const QString source = here.write("rec.avi", bytes);
    const QString target = other.path() + "/rec_Original.avi";

    // Cut half way: the source stays, nothing is left on the other side.
    AtomicFileFaults::clear();
    AtomicFileFaults::failAt(Step::Write, 2, ENOSPC);
    const AtomicFileResult cut = moveFileAtomically(source, target);
    AtomicFileFaults::clear();
    EXPECT_FALSE(cut);
    EXPECT_EQ(cut.error, ENOSPC);
    EXPECT_EQ(kcvtest::readAll(source), bytes);
    EXPECT_TRUE(
        QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // The source cannot be removed: the copy goes again.
    AtomicFileFaults::failAt(Step::Remove, 1, EACCES);
    EXPECT_FALSE(moveFileAtomically(source, target));
    AtomicFileFaults::clear();
    EXPECT_EQ(kcvtest::readAll(source), bytes);
    EXPECT_FALSE(QFile::exists(target));

    std::int64_t last = 0;
    ASSERT_TRUE(moveFileAtomically(source, target, AtomicFile::Replace::Never,
                                   [&](std::int64_t done, std::int64_t total) {
                                       EXPECT_EQ(total, bytes.size());
                                       last = done;
                                       return true;
                                   }));
    EXPECT_EQ(last, bytes.size());
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(kcvtest::readAll(target), bytes);
}

TEST(AtomicFile, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile)
{
    kcvtest::TempDir dir;
    const QString target = dir.write("settings.dat", "old settings");
    const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(dir.path());
    AtomicFileResult result;
    {
        const FileSizeLimit limit(4096);
        result = writeFileAtomically(target, pattern(20000, 4));
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(dir.path())), QString());
}

// Names of 244 to 255 bytes (in ASCII and in three-byte characters): their temporary names fit too,
// so anything whose final name fits can be written and copied.
TEST(AtomicFile, NamesUpToTheLimitCanBeWrittenAndCopied)
{
    kcvtest::TempDir dir;
    const QString source = dir.write("s.bin", "bytes");
    for (const int bytes : {244, 250, 255}) {
        for (const bool wide : {false, true}) {
            QString name =
                wide ? QString(bytes / 3, QChar(0xAC00)) + QString(bytes % 3, u'x') : QString(bytes, u'a');
            ASSERT_EQ(QFile::encodeName(name).size(), bytes);
            SCOPED_TRACE(testing::Message() << bytes << (wide ? " wide" : ""));
            const QString written = dir.file("w/" + name);
            const QString copied = dir.file("c/" + name);
            QDir().mkpath(dir.file("w"));
            QDir().mkpath(dir.file("c"));
            EXPECT_TRUE(writeFileAtomically(written, "new"));
            EXPECT_EQ(kcvtest::readAll(written), "new");
            EXPECT_TRUE(copyFileAtomically(source, copied));
            EXPECT_EQ(kcvtest::readAll(copied), "bytes");
            QDir(dir.file("w")).removeRecursively();
            QDir(dir.file("c")).removeRecursively();
        }
    }
}

void backdate(const QString& path, int ageSeconds)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - ageSeconds, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// The temporary files writes killed before their rename leave, one for each target, named as this
// program names them and dated back by their age in seconds. One killed program makes them all, so
// that none of them is taken for dead while the next is made.
QStringList deadTemporaries(const kcvtest::TempDir& dir, const QList<QPair<QString, int>>& targets)
{
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [target, age] : targets) {
            auto* killed = new AtomicFile(dir.file(target));
            if (!killed->open() || !killed->write("part of a copy"))
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    QStringList made = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : before)
        made.removeOne(name);
    EXPECT_EQ(made.size(), targets.size());
    QStringList names;
    for (const auto& [target, age] : targets) {
        // The name after ".kcv-tmp-", the number, the check and '-': the target, perhaps cut.
        const auto it = std::find_if(made.cbegin(), made.cend(), [&target = target](const QString& name) {
            return target.startsWith(name.mid(26).chopped(4));
        });
        names.append(it == made.cend() ? QString() : *it);
        if (it != made.cend())
            backdate(dir.file(*it), age);
    }
    return names;
}

// A write killed before its rename leaves its hidden temporary file; a later write to that folder
// removes it once nobody holds it and it is old enough, and never anything else: not a user's file
// however much it looks like a temporary file, not one a write still holds, not one just made. The
// folder is looked through once in a run: what dies there later goes in the next run.
TEST(AtomicFile, AWriteRemovesOnlyItsOwnDeadTemporaryFiles)
{
    const FaultsCleared cleared;
    for (const bool namedCreate : {false, true}) {
        SCOPED_TRACE(namedCreate ? "made with its name" : "made without a name, then linked");
        AtomicFileFaults::setNamedCreateOnly(namedCreate);
        kcvtest::TempDir dir;
        const QStringList users = {
            ".notes.abc123.tmp",
            ".vacation.jpg.0a1b2c.tmp",
            ".rec.avi.0a1b2c.tmp",
            ".rec.avi.0A1B2C.tmp",
            ".notes.tmp",
            ".kcv-tmp-0123456789abcdef-notes.tmp",
            "kcv-tmp-notes.txt.tmp",
            "." + QString(240, u'r') + ".00ff00.tmp",
        };
        for (const QString& name : users) {
            const QString path = dir.write(name, "the user's");
            struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
            ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        }
        // One killed long ago (also of a name cut to fit), one killed just now; a write under way.
        const QStringList killed = deadTemporaries(
            dir, {{"rec.avi", 11 * 60}, {QString(250, u'l') + ".avi", 3600}, {"fresh.avi", 0}});
        const QString& dead = killed[0];
        const QString& deadLong = killed[1];
        const QString& fresh = killed[2];
        ASSERT_FALSE(dead.isEmpty());
        ASSERT_FALSE(deadLong.isEmpty());
        EXPECT_TRUE(isTemporaryName(QFile::encodeName(dead).constData()));
        EXPECT_TRUE(dead.endsWith(".tmp") && dead.startsWith('.'));
        AtomicFile held(dir.file("held.bin"));
        ASSERT_TRUE(held.open());
        ASSERT_TRUE(held.write("held"));

        ASSERT_TRUE(writeFileAtomically(dir.file("settings.dat"), "new"));

        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : users) {
            EXPECT_TRUE(left.contains(name)) << name.toStdString();
            EXPECT_EQ(kcvtest::readAll(dir.file(name)), "the user's") << name.toStdString();
        }
        EXPECT_FALSE(left.contains(dead));
        EXPECT_FALSE(left.contains(deadLong));
        EXPECT_TRUE(left.contains(fresh));
        EXPECT_TRUE(left.contains(QFileInfo(held.temporaryPath()).fileName()));
        EXPECT_TRUE(held.commit());
        EXPECT_EQ(kcvtest::readAll(dir.file("held.bin")), "held");
        EXPECT_EQ(left.size(), users.size() + 3) << left.join(' ').toStdString();

        const QString later = deadTemporaries(dir, {{"later.avi", 3600}})[0];
        ASSERT_FALSE(later.isEmpty());
        ASSERT_TRUE(writeFileAtomically(dir.file("settings.dat"), "newer"));
        EXPECT_TRUE(QFile::exists(dir.file(later)));
        RunStateResets();  // the next run
        ASSERT_TRUE(writeFileAtomically(dir.file("settings.dat"), "newest"));
        EXPECT_FALSE(QFile::exists(dir.file(later)));
    }
}

// A folder whose file system has no locks (a share whose lock service cannot be reached, one that does
// not lock) is written to all the same, and nothing is removed there: a live writer's temporary file
// cannot be told from a dead one's. A lock cut short by a signal is asked for again. Where locks work,
// a live writer's file is kept by its lock alone, however old it looks.
TEST(AtomicFile, EveryLockOutcomeLetsTheWriteLandAndKeepsALiveWritersFile)
{
    const FaultsCleared cleared;
    const struct {
        const char* name;
        int nth;  // of the lock that fails; 0 for every lock
        int error;
        bool removesDead;
    } outcomes[] = {
        {"locks work", 1, 0, true},
        {"ENOLCK", 0, ENOLCK, false},
        {"EOPNOTSUPP", 0, EOPNOTSUPP, false},
        {"EINTR once", 1, EINTR, true},
    };
    for (const bool namedCreate : {false, true}) {
        for (const bool cleanFirst : {false, true}) {
            for (const auto& outcome : outcomes) {
                SCOPED_TRACE(testing::Message()
                             << outcome.name << (namedCreate ? ", made with its name" : "")
                             << (cleanFirst ? ", the clean-up first" : ", the write first"));
                AtomicFileFaults::clear();
                RunStateResets();
                AtomicFileFaults::setNamedCreateOnly(namedCreate);
                kcvtest::TempDir dir;
                const QString dead = deadTemporaries(dir, {{"old.avi", 3600}})[0];
                ASSERT_FALSE(dead.isEmpty());
                if (outcome.error != 0)
                    AtomicFileFaults::failAt(Step::Lock, outcome.nth, outcome.error);

                // A writer in another program, its file as old as a dead one's.
                int named[2], go[2];
                ASSERT_EQ(::pipe(named), 0);
                ASSERT_EQ(::pipe(go), 0);
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::close(named[0]);
                    ::close(go[1]);
                    AtomicFile live(dir.file("live.avi"));
                    if (!live.open() || !live.write("live"))
                        ::_exit(1);
                    const QByteArray name = QFileInfo(live.temporaryPath()).fileName().toUtf8() + '\n';
                    backdate(live.temporaryPath(), 3600);
                    char byte = 0;
                    if (::write(named[1], name.constData(), size_t(name.size())) != name.size() ||
                        ::read(go[0], &byte, 1) != 1)
                        ::_exit(2);
                    ::_exit(live.commit() ? 0 : 3);
                }
                ::close(named[1]);
                ::close(go[0]);
                QByteArray liveName(300, '\0');
                const ssize_t n = ::read(named[0], liveName.data(), size_t(liveName.size()));
                liveName.truncate(int(std::max<ssize_t>(n - 1, 0)));
                ::close(named[0]);
                EXPECT_FALSE(liveName.isEmpty());

                if (cleanFirst)
                    removeStaleTemporaries(dir.path());
                EXPECT_TRUE(writeFileAtomically(dir.file("save.bin"), "saved"));
                EXPECT_EQ(kcvtest::readAll(dir.file("save.bin")), "saved");
                EXPECT_TRUE(QFile::exists(dir.file(liveName)));
                EXPECT_EQ(QFile::exists(dir.file(dead)), !outcome.removesDead);

                const char byte = 1;
                EXPECT_EQ(::write(go[1], &byte, 1), 1);
                ::close(go[1]);
                int status = -1;
                ::waitpid(pid, &status, 0);
                EXPECT_EQ(status, 0);
                EXPECT_EQ(kcvtest::readAll(dir.file("live.avi")), "live");
            }
        }
    }
}

// A copy's new file takes the source's time only once it has the target's name: until then it is as
// new as its last write, and no clean-up of another writer's (that cannot see its lock) takes it for a
// dead one.
TEST(AtomicFile, ACopyTakesItsSourcesTimeOnlyOnceCommitted)
{
    const FaultsCleared cleared;
    kcvtest::TempDir dir;
    const QString source = dir.write("rec.avi", pattern(9000, 6));
    backdate(source, 86400);
    qint64 before = -1;
    AtomicFileFaults::setStepHook([&](Step step, int) {
        if (step != Step::Rename)
            return;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (isTemporaryName(QFile::encodeName(name).constData()))
                before = QFileInfo(dir.file(name)).lastModified().toSecsSinceEpoch();
        }
    });
    ASSERT_TRUE(copyFileAtomically(source, dir.file("copy.avi")));
    EXPECT_GT(before, QFileInfo(source).lastModified().toSecsSinceEpoch() + 3600);
    EXPECT_EQ(QFileInfo(dir.file("copy.avi")).lastModified(), QFileInfo(source).lastModified());
}

// Two programs saving into one folder at the same time: neither takes the other's new temporary file
// for a dead one. KCV_WRITE_LOOP sets the writes per program (TMPDIR the disk).
TEST(AtomicFile, TwoWritersInOneFolderNeverFail)
{
    const int writes =
        qEnvironmentVariableIsSet("KCV_WRITE_LOOP") ? qEnvironmentVariableIntValue("KCV_WRITE_LOOP") : 1000;
    const FaultsCleared cleared;
    for (const bool namedCreate : {false, true}) {
        SCOPED_TRACE(namedCreate ? "made with its name" : "made without a name, then linked");
        AtomicFileFaults::setNamedCreateOnly(namedCreate);
        kcvtest::TempDir dir;
        const auto writer = [&](const QString& name) {
            const pid_t pid = ::fork();
            if (pid != 0)
                return pid;
            int failed = 0;
            for (int i = 0; i < writes; ++i)
                failed += writeFileAtomically(dir.file(name), QByteArray::number(i)) ? 0 : 1;
            ::_exit(std::min(failed, 255));
        };
        const pid_t first = writer("a.bin");
        const pid_t second = writer("b.bin");
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        int failed = 0;
        for (const pid_t pid : {first, second}) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            failed += WEXITSTATUS(status);
        }
        std::printf("%s: failed writes: %d of %d\n", namedCreate ? "named" : "nameless", failed, 2 * writes);
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"a.bin", "b.bin"}));
    }
}

// A temporary file made in a held folder takes its name there only while its hidden name still names
// the file made: one put in its place is neither named nor removed. The folder's path swapped for a
// link meanwhile changes nothing: the file is named in the folder held, and nothing goes elsewhere.
TEST(AtomicFile, AHeldTemporaryCommitsOnlyTheFileItMade)
{
    const struct {
        const char* what;
        bool replaced;  // another file is renamed over the hidden name
        bool swapped;   // the folder moves aside and a link to elsewhere takes its path
    } cases[] = {
        {"as made", false, false},
        {"replaced by another file", true, false},
        {"its folder swapped for a link", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card, elsewhere;
        const QString folderPath = card.file("VIDEO");
        QDir().mkpath(folderPath);
        const HeldFolder folder(folderPath, card.path());
        ASSERT_TRUE(folder.isOpen());
        HeldTemporary work(folder, "rec_fix.avi");
        ASSERT_TRUE(work.isOpen());
        EXPECT_TRUE(isTemporaryName(QFile::encodeName(work.name()).constData()));
        ASSERT_TRUE(kcvtest::writeAll(work.path(), "repaired"));
        const QString hidden = work.name();
        if (c.replaced) {
            const QString other = card.write("VIDEO/other", "someone else's");
            ASSERT_EQ(
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(work.path()).constData()),
                0);
        }
        if (c.swapped) {
            ASSERT_TRUE(QDir().rename(folderPath, folderPath + ".aside"));
            ASSERT_TRUE(QFile::link(elsewhere.path(), folderPath));
        }
        const QString held = c.swapped ? folderPath + ".aside" : folderPath;
        const AtomicFileResult committed = work.commitAs("rec_fix.avi");
        if (c.replaced)
            work.remove();
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        if (c.replaced) {
            EXPECT_FALSE(committed);
            EXPECT_EQ(committed.error, EAGAIN);
            EXPECT_EQ(QDir(held).entryList(all), QStringList{hidden});
            EXPECT_EQ(kcvtest::readAll(held + "/" + hidden), "someone else's");
        } else {
            EXPECT_TRUE(committed) << committed.reason.toStdString();
            EXPECT_EQ(QDir(held).entryList(all), QStringList{"rec_fix.avi"});
            EXPECT_EQ(kcvtest::readAll(held + "/rec_fix.avi"), "repaired");
        }
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(all));
        EXPECT_EQ(folder.isAtItsPath(), !c.swapped);
    }
}

// A link in the target's place is replaced by the new file; whatever it names, on the same disk or
// elsewhere or nowhere, stays as it was. A pipe as a source is refused at once, not waited on.
TEST(AtomicFile, ALinkIsReplacedNotWrittenThroughAndAPipeIsNotRead)
{
    const struct {
        const char* name;
        std::function<AtomicFileResult(const QString& target, const QString& source)> run;
    } operations[] = {
        {"write", [](const QString& t, const QString&) { return writeFileAtomically(t, "new"); }},
        {"copy", [](const QString& t, const QString& s) { return copyFileAtomically(s, t); }},
        {"commit",
         [](const QString& t, const QString& s) {
             const QString written = QFileInfo(t).absolutePath() + "/part";
             QFile::copy(s, written);
             return commitWrittenFile(written, t);
         }},
    };
    for (const auto& op : operations) {
        for (const char* kind : {"outside", "inside", "dangling"}) {
            SCOPED_TRACE(testing::Message() << op.name << " over a link " << kind);
            kcvtest::TempDir outside, card;
            const QString secret = outside.write("key", "secret");
            const QString source = outside.write("src/new", "new");
            const QString inside = card.write("other.bin", "the card's other file");
            const QString target = card.file("fw.bin");
            const QString pointed = QByteArray(kind) == "outside"  ? secret
                                    : QByteArray(kind) == "inside" ? inside
                                                                   : card.file("gone");
            ASSERT_TRUE(QFile::link(pointed, target));
            const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(outside.path());
            EXPECT_TRUE(op.run(target, source));
            EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(outside.path())), QString());
            EXPECT_FALSE(QFileInfo(target).isSymLink());
            EXPECT_EQ(kcvtest::readAll(target), "new");
            EXPECT_EQ(kcvtest::readAll(inside), "the card's other file");
            EXPECT_FALSE(QFile::exists(card.file("gone")));
        }
    }

    kcvtest::TempDir dir;
    const QString fifo = dir.file("rec.avi");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const AtomicFileResult refused = copyFileAtomically(fifo, dir.file("copy.avi"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, EINVAL);
    EXPECT_TRUE(refused.reason.contains("not a regular file"));
    EXPECT_FALSE(QFile::exists(dir.file("copy.avi")));
}

}  // namespace
