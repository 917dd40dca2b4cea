#include "player/commands/RecordingRepair.h"

#include "common/CardLayout.h"
#include "common/ModelTable.h"
#include "common/RecordingNames.h"
#include "common/WholeAviIndex.h"
#include "platform/AtomicFile.h"
#include "platform/StateReset.h"
#include "platform/StringTable.h"
#include "skin/DlgMessage.h"
#include "skin/SkinCodes.h"
#include "support/AviBuilder.h"
#include "support/FileSizeLimit.h"
#include "support/QStringPrinter.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"
#include "support/UiScript.h"
#include "telemetry/DivFixppCore.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace {

using kcvtest::AviBuilder;
using kcvtest::readAll;

// MJPG frames without an index and with a zero RIFF size: what a recording cut off by a power loss
// looks like. The player sees no AVI in it; the repair rebuilds it.
QByteArray damagedAvi()
{
    AviBuilder b;
    b.video("MJPG").withIndex(false);
    for (int i = 0; i < 5; ++i) {
        QByteArray frame(120 + i, char('A' + i));
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        b.chunk("00dc", frame);
    }
    QByteArray bytes = b.build();
    bytes.replace(4, 4, QByteArray(4, '\0'));
    return bytes;
}

// RIFF and "AVI " but no movi list: nothing the repair can rebuild.
QByteArray hopelessAvi()
{
    return QByteArray("RIFF\0\0\0\0AVI ", 12) + QByteArray(200, '\x11');
}

// XviD frames whose only key frame lost its header: every whole frame behind it waits for a key
// frame that never comes, so a repair would keep the sound alone.
QByteArray noFrameDecodesAvi()
{
    AviBuilder b;
    b.video("XVID").audio().withIndex(false);
    for (int i = 0; i < 5; ++i) {
        QByteArray frame(120, char('A' + i));
        frame[3] = i == 0 ? '\0' : '\x02';
        b.chunk("00dc", frame).chunk("01wb", QByteArray(64, char(i)));
    }
    QByteArray bytes = b.build();
    bytes.replace(b.chunkOffsets()[0], 4, QByteArray(4, '\0'));
    bytes.replace(4, 4, QByteArray(4, '\0'));
    return bytes;
}

// MJPG frames of which the repair can keep none: every chunk of movi zeroed, or the file cut inside
// its first frame.
QByteArray nothingToKeepAvi(bool cut)
{
    AviBuilder b;
    b.video("MJPG").audio().withIndex(false);
    for (int i = 0; i < 5; ++i) {
        QByteArray frame(3000, char('A' + i));
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        b.chunk("00dc", frame).chunk("01wb", QByteArray(64, char(i)));
    }
    QByteArray bytes = b.build();
    const qint64 movi = b.chunkOffsets()[0];
    if (cut)
        bytes.truncate(movi + 1500);
    else
        bytes.replace(movi, bytes.size() - movi, QByteArray(bytes.size() - movi, '\0'));
    bytes.replace(4, 4, QByteArray(4, '\0'));
    return bytes;
}

struct FakeHost : RecordingRepairHost {
    QStringList calls;
    ULONGLONG free = std::numeric_limits<ULONGLONG>::max();
    QString desktop;
    int pumps = 0;

    void releaseRecording() override { calls << "release"; }
    void showBusyNote() override { calls << "note"; }
    void hideBusyNote() override { calls << "hide"; }
    void pump() override { ++pumps; }
    ULONGLONG freeBytes(const QString&) override { return free; }
    QString desktopFolder() override { return desktop; }
    bool ask(UINT stringId) override { return ShowMessageId(stringId, MBT_OKCANCEL) == IDYES; }
    void tell(UINT stringId) override { ShowMessageId(stringId, MBT_OK); }
    void tellText(const QString& text, int fontHeight) override { ShowMessage(MBT_OK, text, fontHeight); }
};

TEST(RecordingRepair, MovesTheRepairedFileInAndKeepsTheDamagedOne)
{
    const QByteArray damaged = damagedAvi();
    struct Case {
        const char* what;
        ULONGLONG free;
        int channel;
        const char* question;
        const char* done;
        QString keptBelow;  // "" beside the recording, else below the desktop
    };
    const Case cases[] = {
        {"room on the card", std::numeric_limits<ULONGLONG>::max(), 1, "1st Channel",
         "Recovery of the file was", ""},
        {"card full", 0, 2, "2nd Channel", "the original file, so it was saved in this folder:\n",
         "VU-VOVEREVO/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card, desktop;
        const QString path = card.write("VIDEO/rec0_20240302_140501.avi", damaged);
        FakeHost host;
        host.free = c.free;
        host.desktop = desktop.path();
        CDivFixppCore core;
        kcvtest::UiScript ui;
        // Off the card the box names the folder the damaged file went to.
        const QString done = QString(c.keptBelow).isEmpty() ? QString(c.done)
                                                            : c.done + desktop.file(c.keptBelow + "Original");
        ui.answerMessageBox(IDYES, c.question).answerMessageBox(IDOK, done);

        EXPECT_EQ(repairRecording(path, c.channel, core, host), RepairOutcome::Repaired);
        EXPECT_EQ(host.calls, (QStringList{"release", "note", "hide"}));
        EXPECT_TRUE(IsAviFile(path));
        const QString keptFolder =
            QString(c.keptBelow).isEmpty() ? card.file("VIDEO/") : desktop.file(c.keptBelow);
        EXPECT_EQ(readAll(keptFolder + "Original/rec0_20240302_140501_Original.avi"), damaged);
        EXPECT_FALSE(QFile::exists(keptFolder + "rec0_20240302_140501_fix.avi"));
        EXPECT_EQ(ui.prompts().size(), 2);
    }
}

TEST(RecordingRepair, DeclinedOrFailedMovesNothing)
{
    const QByteArray damaged = damagedAvi();
    const QByteArray hopeless = hopelessAvi();
    struct Case {
        const char* what;
        QByteArray bytes;
        int answer;
        bool originalExists;
        RepairOutcome outcome;
    };
    const Case cases[] = {
        {"declined", damaged, IDCANCEL, false, RepairOutcome::Declined},
        {"the repair fails", hopeless, IDYES, false, RepairOutcome::Failed},
        {"the repair keeps no frame of the whole ones", noFrameDecodesAvi(), IDYES, false,
         RepairOutcome::Failed},
        {"every chunk of movi is zeroed", nothingToKeepAvi(false), IDYES, false, RepairOutcome::Failed},
        {"the file ends inside its first frame", nothingToKeepAvi(true), IDYES, false, RepairOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card;
        const QString path = card.write("rec0_20240302_140501.avi", c.bytes);
        const QString kept = card.file("Original/rec0_20240302_140501_Original.avi");
        if (c.originalExists)
            card.write("Original/rec0_20240302_140501_Original.avi", "earlier");
        FakeHost host;
        host.desktop = card.file("desktop");
        CDivFixppCore core;
        kcvtest::UiScript ui;
        ui.answerMessageBox(c.answer, "1st Channel");
        if (c.outcome == RepairOutcome::Failed)
            ui.answerMessageBox(IDOK, "could not be repaired");

        EXPECT_EQ(repairRecording(path, 1, core, host), c.outcome);
        EXPECT_EQ(readAll(path), c.bytes);
        // No folder of the repair stays behind unless it holds what was there before.
        EXPECT_EQ(QFileInfo::exists(card.file("Original")), c.originalExists);
        EXPECT_FALSE(QFileInfo::exists(card.file("desktop")));
        EXPECT_FALSE(QFile::exists(card.file("rec0_20240302_140501_fix.avi")));
        EXPECT_EQ(QFile::exists(kept), c.originalExists);
        if (c.originalExists) {
            EXPECT_EQ(readAll(kept), QByteArray("earlier"));
        }
        EXPECT_EQ(host.calls.contains("note"), c.answer == IDYES);
        EXPECT_EQ(host.calls.count("note"), host.calls.count("hide"));
    }
}

// A target folder that a link leads elsewhere (the card's "Original" to another disk, the desktop's
// folder to somewhere else) is refused before anything is repaired, made or moved, and the box names it.
TEST(RecordingRepair, AFolderLinkedAwayIsRefusedAndNothingMoves)
{
    const QByteArray damaged = damagedAvi();
    struct Case {
        const char* what;
        ULONGLONG free;
        const char* linkOnCard;     // below the recording's folder
        const char* linkOnDesktop;  // below the desktop
        const char* named;          // the folder the box names, below the card or the desktop
    };
    const Case cases[] = {
        {"Original beside the recording", std::numeric_limits<ULONGLONG>::max(), "Original", nullptr,
         "VIDEO/Original"},
        {"the desktop's folder", 0, nullptr, "VU-VOVEREVO", "VU-VOVEREVO"},
        {"Original in the desktop's folder", 0, nullptr, "VU-VOVEREVO/Original", "VU-VOVEREVO/Original"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card, desktop, elsewhere;
        const QString path = card.write("VIDEO/rec0_20240302_140501.avi", damaged);
        elsewhere.write("kept.txt", "the user's");
        if (c.linkOnCard) {
            ASSERT_TRUE(QFile::link(elsewhere.path(), card.file(QString("VIDEO/") + c.linkOnCard)));
        }
        if (c.linkOnDesktop) {
            QDir().mkpath(QFileInfo(desktop.file(c.linkOnDesktop)).absolutePath());
            ASSERT_TRUE(QFile::link(elsewhere.path(), desktop.file(c.linkOnDesktop)));
        }
        const kcvtest::TreeSnapshot cardBefore = kcvtest::snapshotTree(card.path());
        const kcvtest::TreeSnapshot desktopBefore = kcvtest::snapshotTree(desktop.path());
        const kcvtest::TreeSnapshot elsewhereBefore = kcvtest::snapshotTree(elsewhere.path());
        FakeHost host;
        host.free = c.free;
        host.desktop = desktop.path();
        CDivFixppCore core;
        kcvtest::UiScript ui;
        const QString named = c.linkOnCard ? card.file(c.named) : desktop.file(c.named);
        ui.answerMessageBox(IDYES, "1st Channel")
            .answerMessageBox(IDOK, "The folder " + named + " is a link");

        EXPECT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Failed);
        EXPECT_EQ(ui.prompts().size(), 2);
        EXPECT_EQ(kcvtest::treeDifferences(cardBefore, kcvtest::snapshotTree(card.path())), "");
        EXPECT_EQ(kcvtest::treeDifferences(desktopBefore, kcvtest::snapshotTree(desktop.path())), "");
        EXPECT_EQ(kcvtest::treeDifferences(elsewhereBefore, kcvtest::snapshotTree(elsewhere.path())), "");
    }
}

// Names an earlier repair or the user took are kept: the repair takes the next free ones. An empty
// file holds nothing to repair and is not offered.
TEST(RecordingRepair, TakenNamesStayAndAnEmptyFileIsNotOffered)
{
    const QByteArray damaged = damagedAvi();
    kcvtest::TempDir card;
    const QString path = card.write("rec0_20240302_140501.avi", damaged);
    card.write("Original/rec0_20240302_140501_Original.avi", "an earlier repair's original");
    card.write("rec0_20240302_140501_fix.avi", "the user's own file");
    card.write("Original/rec0_20240302_140501_Original_2.avi", "another one");
    FakeHost host;
    host.desktop = card.file("desktop");
    CDivFixppCore core;
    {
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, "Recovery of the file was");
        EXPECT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Repaired);
    }
    EXPECT_TRUE(IsAviFile(path));
    EXPECT_EQ(readAll(card.file("Original/rec0_20240302_140501_Original.avi")),
              "an earlier repair's original");
    EXPECT_EQ(readAll(card.file("Original/rec0_20240302_140501_Original_2.avi")), "another one");
    EXPECT_EQ(readAll(card.file("Original/rec0_20240302_140501_Original_3.avi")), damaged);
    EXPECT_EQ(readAll(card.file("rec0_20240302_140501_fix.avi")), "the user's own file");
    EXPECT_FALSE(QFile::exists(card.file("rec0_20240302_140501_fix_2.avi")));

    const QString empty = card.write("rec0_20240302_140601.avi", "");
    const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card.path());
    kcvtest::UiScript ui;  // no box
    EXPECT_EQ(repairRecording(empty, 1, core, host), RepairOutcome::Empty);
    EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card.path())), QString());
}

TEST(RecordingRepair, AFileThatCannotBeOpenedIsNeitherRepairedNorPlayed)
{
    kcvtest::TempDir card;
    // A link to itself cannot be opened, whoever runs the test.
    QFile::link(card.file("loop.avi"), card.file("loop.avi"));
    QDir().mkpath(card.file("folder.avi"));
    const struct {
        const char* what;
        const char* name;
        const char* message;  // none for a file that is gone
    } cases[] = {
        {"gone", "gone.avi", nullptr},
        {"cannot be opened", "loop.avi", "loop.avi cannot be read"},
        {"a folder", "folder.avi", "folder.avi cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card.path());
        FakeHost host;
        host.desktop = card.file("desktop");
        CDivFixppCore core;
        kcvtest::UiScript ui;
        if (c.message)
            ui.answerMessageBox(IDOK, c.message);
        EXPECT_EQ(repairRecording(card.file(c.name), 2, core, host), RepairOutcome::Unreadable);
        EXPECT_EQ(host.calls, QStringList{"release"});
        EXPECT_EQ(ui.prompts().size(), c.message ? 1 : 0);
        EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card.path())), QString());
    }
}

// A recording of many small chunks: its new index is larger than a sixteenth of it.
QByteArray damagedAviOfSmallChunks(int chunks)
{
    AviBuilder b;
    b.video("MJPG").withIndex(false);
    for (int i = 0; i < chunks; ++i) {
        QByteArray frame(100, char('A' + i % 26));
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        b.chunk("00dc", frame);
    }
    QByteArray bytes = b.build();
    bytes.replace(4, 4, QByteArray(4, '\0'));
    return bytes;
}

// A host that runs swap once, in the repair's first progress call.
struct SwappingHost : FakeHost {
    std::function<void()> swap;
    void pump() override
    {
        FakeHost::pump();
        if (swap)
            std::exchange(swap, nullptr)();
    }
};

// A folder of the repair swapped for a link in the repair's first progress call: the kept originals'
// folder for one leading off the card, or the recording's folder for one to a folder that holds a file
// of the same name (on the card's way and the desktop's). The file is repaired beneath the folders
// opened before, but the recording's path no longer leads there: the repair fails, the box names the
// folder, the recording and the other file are byte-identical, and nothing the repair made is left but
// the (empty) kept originals' folder that the swap moved aside.
TEST(RecordingRepair, AFolderSwappedForALinkDuringTheRepairFailsItAndTakesNothingAway)
{
    const QByteArray damaged = damagedAviOfSmallChunks(3000);
    const QByteArray other = damagedAvi();
    const struct {
        const char* what;
        ULONGLONG free;
        const char* swapped;   // below the card
        const char* recorded;  // where the recording is once its folder moved aside, below the card
        QStringList left;      // in the recording's folder afterwards
    } cases[] = {
        {"the kept originals' folder",
         std::numeric_limits<ULONGLONG>::max(),
         "VIDEO/Original",
         "VIDEO/rec0_20240302_140501.avi",
         {"Original", "Original.aside", "rec0_20240302_140501.avi"}},
        {"the recording's folder, beside it",
         std::numeric_limits<ULONGLONG>::max(),
         "VIDEO",
         "VIDEO.aside/rec0_20240302_140501.avi",
         {"rec0_20240302_140501.avi"}},
        {"the recording's folder, by the desktop",
         0,
         "VIDEO",
         "VIDEO.aside/rec0_20240302_140501.avi",
         {"rec0_20240302_140501.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card, desktop, elsewhere;
        const QString path = card.write("VIDEO/rec0_20240302_140501.avi", damaged);
        const QString swapped = card.file(c.swapped);
        if (QByteArray(c.swapped) == "VIDEO")
            elsewhere.write("rec0_20240302_140501.avi", other);
        const kcvtest::TreeSnapshot elsewhereBefore = kcvtest::snapshotTree(elsewhere.path());
        SwappingHost host;
        host.free = c.free;
        host.desktop = desktop.path();
        bool done = false;
        host.swap = [&] {
            // The folder moves aside on the card, and a link to elsewhere takes its name.
            done = QDir().rename(swapped, swapped + ".aside") && QFile::link(elsewhere.path(), swapped);
        };
        CDivFixppCore core;
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "1st Channel")
            .answerMessageBox(IDOK, "The folder " + swapped + " was moved or replaced");
        EXPECT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Failed);
        ASSERT_TRUE(done);
        EXPECT_EQ(ui.prompts().size(), 2);
        EXPECT_EQ(readAll(card.file(c.recorded)), damaged);
        const QString recordingFolder = QFileInfo(card.file(c.recorded)).absolutePath();
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System;
        EXPECT_EQ(QDir(recordingFolder).entryList(all, QDir::Name), c.left);
        EXPECT_TRUE(QDir(card.file("VIDEO/Original.aside")).isEmpty(all));
        EXPECT_EQ(kcvtest::treeDifferences(elsewhereBefore, kcvtest::snapshotTree(elsewhere.path())), "");
        EXPECT_TRUE(QDir(desktop.path()).isEmpty(all));
    }
}

// The card has room for the recording but not for the repaired file with its index: the repair is
// made on the desktop.
TEST(RecordingRepair, TheSpaceCheckCountsTheNewIndex)
{
    const QByteArray damaged = damagedAviOfSmallChunks(400);
    kcvtest::TempDir card, desktop;
    const QString path = card.write("rec0_20240302_140501.avi", damaged);
    FakeHost host;
    host.free = ULONGLONG(damaged.size()) + 64;
    host.desktop = desktop.path();
    CDivFixppCore core;
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, desktop.file("VU-VOVEREVO/Original"));
    EXPECT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Repaired);
    EXPECT_TRUE(IsAviFile(path));
    EXPECT_EQ(readAll(desktop.file("VU-VOVEREVO/Original/rec0_20240302_140501_Original.avi")), damaged);
    EXPECT_FALSE(QFileInfo::exists(card.file("Original")));
}

// A repair that fails for want of room or of write access names the cause: a card that takes no
// writes, a desktop folder that refuses them, no room on the card nor on the desktop (the repair's
// own writes pass the file-size limit, or its temporary file cannot be made). Nothing is moved and
// nothing is left behind.
TEST(RecordingRepair, AFailedRepairNamesItsCause)
{
    const QByteArray damaged = damagedAvi();
    constexpr ULONGLONG kRoom = std::numeric_limits<ULONGLONG>::max();
    const struct {
        const char* what;
        ULONGLONG free;
        int createError;      // every temporary file's creation fails with it (0: none)
        bool sizeLimit;       // the repair's writes pass the file-size limit
        const char* message;  // "%desktop" stands for the desktop's repair folder
    } cases[] = {
        {"a write-protected card", kRoom, EROFS, false, "the card cannot be written to"},
        {"a desktop folder that refuses writes", 0, EACCES, false,
         "the folder %desktop cannot be written to"},
        {"no room for the repaired file", kRoom, 0, true,
         "no room left for the repaired file on the card, nor in %desktop on the desktop"},
        {"no room for its temporary file", kRoom, ENOSPC, false,
         "no room left for the repaired file on the card, nor in %desktop on the desktop"},
        {"a cause without a text of its own", kRoom, EIO, false, "could not be repaired. Nothing was moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card, desktop;
        const QString path = card.write("VIDEO/rec0_20240302_140501.avi", damaged);
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card.path());
        FakeHost host;
        host.free = c.free;
        host.desktop = desktop.path();
        CDivFixppCore core;
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "1st Channel")
            .answerMessageBox(IDOK, QString(c.message).replace("%desktop", desktop.file("VU-VOVEREVO")));
        AtomicFileFaults::clear();
        if (c.createError)
            AtomicFileFaults::failAt(AtomicFileFaults::Step::Create, 0, c.createError);
        RepairOutcome outcome;
        {
            std::unique_ptr<FileSizeLimit> limit(c.sizeLimit ? new FileSizeLimit(64) : nullptr);
            outcome = repairRecording(path, 1, core, host);
        }
        AtomicFileFaults::clear();
        EXPECT_EQ(outcome, RepairOutcome::Failed);
        EXPECT_EQ(ui.prompts().size(), 2);
        EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card.path())), QString());
        EXPECT_TRUE(QDir(desktop.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

// At a card's first repair its "Original" folder is made first, on the desktop's way the repair's
// folder: a card that takes no writes and a desktop that refuses them are named there as well, and
// nothing is made or moved.
TEST(RecordingRepair, AFolderThatCannotBeMadeNamesItsCause)
{
    const QByteArray damaged = damagedAvi();
    const struct {
        const char* what;
        bool cardReadOnly;  // else the desktop
        ULONGLONG free;
        const char* message;  // "%desktop" stands for the desktop
    } cases[] = {
        {"a write-protected card", true, std::numeric_limits<ULONGLONG>::max(),
         "the card cannot be written to"},
        {"a desktop that refuses writes", false, 0, "the folder %desktop cannot be written to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card, desktop;
        const QString readOnly = c.cardReadOnly ? card.path() : desktop.path();
        const QStringList mount = c.cardReadOnly ? QStringList{"-t", "tmpfs", "kcv-test-card", readOnly}
                                                 : QStringList{"--bind", readOnly, readOnly};
        if (QProcess::execute("mount", mount) != 0)
            GTEST_SKIP() << "no file system can be mounted here";
        const QString path = card.write("VIDEO/rec0_20240302_140501.avi", damaged);
        const bool remounted =
            QProcess::execute("mount", {"-o", c.cardReadOnly ? "remount,ro" : "remount,bind,ro", readOnly}) ==
            0;
        const kcvtest::TreeSnapshot cardBefore = kcvtest::snapshotTree(card.path());
        FakeHost host;
        host.free = c.free;
        host.desktop = desktop.path();
        CDivFixppCore core;
        RepairOutcome outcome = RepairOutcome::Declined;
        int prompts = 0;
        if (remounted) {
            kcvtest::UiScript ui;
            ui.answerMessageBox(IDYES, "1st Channel")
                .answerMessageBox(IDOK, QString(c.message).replace("%desktop", desktop.path()));
            outcome = repairRecording(path, 1, core, host);
            prompts = int(ui.prompts().size());
        }
        const kcvtest::TreeSnapshot cardAfter = kcvtest::snapshotTree(card.path());
        const bool desktopEmpty =
            QDir(desktop.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QProcess::execute("umount", {readOnly});
        ASSERT_TRUE(remounted);
        EXPECT_EQ(outcome, RepairOutcome::Failed);
        EXPECT_EQ(prompts, 2);
        EXPECT_EQ(kcvtest::treeDifferences(cardBefore, cardAfter), QString());
        EXPECT_TRUE(desktopEmpty);
    }
}

// The recording's name taken by another file while the repair runs: the repair is of a file that is
// no longer the recording, so it fails and says so; the new file stays as it is, and neither the
// repair nor an "_Original" is left. The file can come while the repair runs, as the repair takes its
// name once whole (the first rename), or right before the damaged file is moved aside (the second),
// where only the file moved, looked at after the rename, tells it.
TEST(RecordingRepair, ARecordingReplacedDuringTheRepairStaysAsItIs)
{
    const QByteArray damaged = damagedAviOfSmallChunks(3000);
    const QByteArray other = damagedAvi();
    const struct {
        const char* when;
        int rename;  // the rename the file comes before; 0 while the repair runs
    } timings[] = {
        {"during the repair", 0}, {"as the repair takes its name", 1}, {"as the original is kept", 2}};
    for (const auto& timing : timings) {
        for (const ULONGLONG free : {std::numeric_limits<ULONGLONG>::max(), ULONGLONG(0)}) {
            SCOPED_TRACE(timing.when);
            SCOPED_TRACE(free ? "beside the recording" : "by the desktop");
            kcvtest::TempDir card, desktop;
            const QString path = card.write("VIDEO/rec0_20240302_140501.avi", damaged);
            SwappingHost host;
            host.free = free;
            host.desktop = desktop.path();
            bool swapped = false;
            std::function<void()> swap = [&] {
                const QString replacement = card.write("VIDEO/new.tmp", other);
                swapped = QFile::remove(path) && QFile::rename(replacement, path);
            };
            AtomicFileFaults::clear();
            if (timing.rename > 0) {
                AtomicFileFaults::setStepHook([&](AtomicFileFaults::Step step, int nth) {
                    if (step == AtomicFileFaults::Step::Rename && nth == timing.rename && swap)
                        std::exchange(swap, nullptr)();
                });
            } else {
                host.swap = std::exchange(swap, nullptr);
            }
            CDivFixppCore core;
            kcvtest::UiScript ui;
            ui.answerMessageBox(IDYES, "1st Channel")
                .answerMessageBox(IDOK, "The file " + path + " was replaced while it was being repaired");
            EXPECT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Failed);
            AtomicFileFaults::clear();
            ASSERT_TRUE(swapped);
            EXPECT_EQ(ui.prompts().size(), 2);
            EXPECT_EQ(readAll(path), other);
            const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System;
            EXPECT_EQ(QDir(card.file("VIDEO")).entryList(all), QStringList{"rec0_20240302_140501.avi"});
            EXPECT_TRUE(QDir(desktop.path()).isEmpty(all));
        }
    }
}

// The repair's hidden temporary name swapped for a hard link to another file of the user's while the
// repair runs: the repair writes only the file it made, so that file stays byte for byte, and the
// repair, which can no longer take its name, fails with the recording as it was.
TEST(RecordingRepair, ATemporaryNameLinkedToAnotherFileLeavesThatFileAlone)
{
    struct LinkingHost : FakeHost {
        std::function<void()> swap;
        void pump() override
        {
            FakeHost::pump();
            if (swap)
                std::exchange(swap, nullptr)();
        }
    };
    const QByteArray damaged = damagedAviOfSmallChunks(3000);
    const QByteArray users = "the user's own notes";
    kcvtest::TempDir card;
    const QString path = card.write("rec0_20240302_140501.avi", damaged);
    const QString notes = card.write("notes.txt", users);
    LinkingHost host;
    host.desktop = card.file("desktop");
    QString linked;
    host.swap = [&] {
        const QStringList hidden = QDir(card.path()).entryList({".kcv-tmp-*"}, QDir::Files | QDir::Hidden);
        if (hidden.size() != 1)
            return;
        linked = card.file(hidden[0]);
        if (!QFile::remove(linked) ||
            ::link(QFile::encodeName(notes).constData(), QFile::encodeName(linked).constData()) != 0)
            linked.clear();
    };
    CDivFixppCore core;
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, "Nothing was moved");
    EXPECT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Failed);
    ASSERT_FALSE(linked.isEmpty());
    EXPECT_EQ(readAll(notes), users);
    EXPECT_EQ(readAll(linked), users);
    EXPECT_EQ(readAll(path), damaged);
    EXPECT_FALSE(QFileInfo::exists(card.file("Original")));
    EXPECT_FALSE(QFileInfo::exists(card.file("rec0_20240302_140501_fix.avi")));
}

// Every move of the repair fails in turn; the box tells the truth and the files are where it says.
TEST(RecordingRepair, AFailedMoveLeavesTheRecordingOrSaysWhereItIs)
{
    const QByteArray damaged = damagedAvi();
    using Step = AtomicFileFaults::Step;
    const struct {
        const char* what;
        std::vector<std::pair<Step, int>> faults;  // renames: 1 names the whole repair, 2 keeps the
                                                   // original, 3 puts the repair in, 4 puts the original back
        RepairOutcome outcome;
        const char* message;
    } cases[] = {
        {"the repair cannot take its name", {{Step::Rename, 1}}, RepairOutcome::Failed, "Nothing was moved"},
        {"the original cannot be kept", {{Step::Rename, 2}}, RepairOutcome::Failed, "Nothing was moved"},
        {"the repair cannot go in", {{Step::Rename, 3}}, RepairOutcome::Failed, "Nothing was moved"},
        {"nor can the original go back",
         {{Step::Rename, 3}, {Step::Rename, 4}},
         RepairOutcome::Displaced,
         "The damaged file is kept as"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card;
        const QString path = card.write("VIDEO/rec0_20240302_140501.avi", damaged);
        const kcvtest::TreeSnapshot before = kcvtest::snapshotTree(card.path());
        FakeHost host;
        host.desktop = card.file("desktop");
        CDivFixppCore core;
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, c.message);
        AtomicFileFaults::clear();
        for (const auto& [step, nth] : c.faults)
            AtomicFileFaults::failAt(step, nth, EIO);
        EXPECT_EQ(repairRecording(path, 1, core, host), c.outcome);
        AtomicFileFaults::clear();
        if (c.outcome == RepairOutcome::Failed) {
            EXPECT_EQ(kcvtest::treeDifferences(before, kcvtest::snapshotTree(card.path())), QString());
        } else {
            ASSERT_EQ(ui.prompts().size(), 2);
            const QString said = ui.prompts()[1].text;
            const QString kept = card.file("VIDEO/Original/rec0_20240302_140501_Original.avi");
            const QString fixed = card.file("VIDEO/rec0_20240302_140501_fix.avi");
            EXPECT_TRUE(said.contains(kept)) << said.toStdString();
            EXPECT_TRUE(said.contains(fixed)) << said.toStdString();
            EXPECT_EQ(readAll(kept), damaged);
            EXPECT_TRUE(IsAviFile(fixed));
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
}

// The repair is written under a hidden temporary name and takes the "_fix" name only when whole: what
// a killed repair leaves is no recording to list or play, and the next repair in the folder removes it.
TEST(RecordingRepair, TheRepairIsHiddenUntilWholeAndAKilledOnesLeftoverGoes)
{
    struct WatchingHost : FakeHost {
        QString folder;
        QStringList seen;
        void pump() override
        {
            FakeHost::pump();
            seen += QDir(folder).entryList(QDir::Files | QDir::Hidden);
        }
    };
    const QByteArray damaged = damagedAviOfSmallChunks(3000);
    kcvtest::TempDir card;
    const QString path = card.write("rec0_20240302_140501.avi", damaged);
    QString leftover;
    {
        // What a repair of another recording left when it was killed.
        const HeldFolder folder(card.path());
        const HeldTemporary killed(folder, "rec0_20240302_140401_fix.avi");
        ASSERT_TRUE(killed.isOpen());
        leftover = killed.path();
        ASSERT_TRUE(kcvtest::writeAll(leftover, damaged.left(5000)));
    }
    // Killed an hour ago, in a run of its own: old enough that no live writer can still be making it.
    RunStateResets();
    {
        QFile old(leftover);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QString ext;
    EXPECT_EQ(GetExtensionType(ext, leftover), REC_EXT_NONE);
    QString prefix;
    EXPECT_EQ(GetRecordPrefixType(prefix, leftover), REC_TYPE_NONE);

    WatchingHost host;
    host.folder = card.path();
    host.desktop = card.file("desktop");
    CDivFixppCore core;
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, "Recovery of the file was");
    ASSERT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Repaired);
    EXPECT_TRUE(IsAviFile(path));
    EXPECT_FALSE(QFile::exists(leftover));
    ASSERT_FALSE(host.seen.isEmpty());
    bool hidden = false;
    for (const QString& name : host.seen) {
        EXPECT_FALSE(name.endsWith("_fix.avi")) << name.toStdString();
        hidden = hidden || (name.startsWith('.') && name.contains("rec0_20240302_140501_fix.avi"));
    }
    EXPECT_TRUE(hidden);
    EXPECT_EQ(QDir(card.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Original", "rec0_20240302_140501.avi"}));
}

// The card in shm, the desktop in other: each on a file system of its own.
bool onTwoFileSystems(const QTemporaryDir& shm, const QString& other)
{
    struct stat a {
    }, b{};
    return shm.isValid() && ::stat(QFile::encodeName(shm.path()).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(other).constData(), &b) == 0 && a.st_dev != b.st_dev;
}

// The card on one file system, the desktop on another: a copy back to the card that is cut short
// leaves no part of it there, and the recording comes back whole.
TEST(RecordingRepair, AMoveBetweenTheCardAndTheDesktopIsWholeOrNotAtAll)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/kcv-card-XXXXXX"));
    kcvtest::TempDir desktop;
    if (!onTwoFileSystems(shm, desktop.path()))
        GTEST_SKIP() << "no second file system";
    const QByteArray damaged = damagedAvi();
    using Step = AtomicFileFaults::Step;
    const struct {
        const char* what;
        std::vector<std::pair<Step, int>> faults;  // writes: 1 keeps the original on the desktop, 2 puts
                                                   // the repair on the card, 3 puts the original back
        RepairOutcome outcome;
        const char* message;
    } cases[] = {
        {"all moves work", {}, RepairOutcome::Repaired, "VU-VOVEREVO"},
        {"the card is full for the repair",
         {{Step::Write, 2}},
         RepairOutcome::Failed,
         "the card has no room left for the repaired file"},
        {"and for the original",
         {{Step::Write, 2}, {Step::Write, 3}},
         RepairOutcome::Displaced,
         "The damaged file is kept as"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString card = shm.path() + "/" + c.what;
        QDir().mkpath(card + "/VIDEO");
        const QString path = card + "/VIDEO/rec0_20240302_140501.avi";
        ASSERT_TRUE(kcvtest::writeAll(path, damaged));
        const kcvtest::TreeSnapshot cardBefore = kcvtest::snapshotTree(card);
        FakeHost host;
        host.free = 0;
        host.desktop = desktop.file(c.what);
        QDir().mkpath(host.desktop);
        CDivFixppCore core;
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, c.message);
        AtomicFileFaults::clear();
        for (const auto& [step, nth] : c.faults)
            AtomicFileFaults::failAt(step, nth, ENOSPC);
        EXPECT_EQ(repairRecording(path, 1, core, host), c.outcome);
        AtomicFileFaults::clear();
        const QString kept = host.desktop + "/VU-VOVEREVO/Original/rec0_20240302_140501_Original.avi";
        switch (c.outcome) {
            case RepairOutcome::Repaired:
                EXPECT_TRUE(IsAviFile(path));
                EXPECT_EQ(readAll(kept), damaged);
                break;
            case RepairOutcome::Failed:
                EXPECT_EQ(kcvtest::treeDifferences(cardBefore, kcvtest::snapshotTree(card)), QString());
                EXPECT_TRUE(
                    QDir(host.desktop).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
                break;
            default:
                EXPECT_FALSE(QFileInfo::exists(path));
                EXPECT_EQ(
                    QDir(card + "/VIDEO").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList());
                EXPECT_EQ(readAll(kept), damaged);
                ASSERT_EQ(ui.prompts().size(), 2);
                EXPECT_TRUE(ui.prompts()[1].text.contains(kept)) << ui.prompts()[1].text.toStdString();
        }
    }
}

// The card on one file system, the desktop on another: a file another program renames into the place
// of a copy's source while it is copied across (the recording as it is kept on the desktop, or the
// repaired file as it goes to the card) is not removed with that source. The repair fails and says
// so, the file renamed stays, and the recording's path holds that file or the recording as it was.
TEST(RecordingRepair, AFileRenamedOverTheSourceOfACopyAcrossStays)
{
    QTemporaryDir shm(QStringLiteral("/dev/shm/kcv-card-XXXXXX"));
    kcvtest::TempDir desktop;
    if (!onTwoFileSystems(shm, desktop.path()))
        GTEST_SKIP() << "no second file system";
    const QByteArray damaged = damagedAvi();
    const QByteArray users = "a file of the user's";
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System;
    const struct {
        const char* what;
        int write;       // the copy the file comes during: 1 the original's to the desktop, 2 the repair's
        bool recording;  // renamed over the recording, else over the repaired file on the desktop
        const char* message;
    } cases[] = {
        {"over the recording", 1, true, "was replaced while it was being repaired"},
        {"over the repaired file", 2, false, "Nothing was moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString card = shm.path() + "/" + c.what;
        QDir().mkpath(card + "/VIDEO");
        const QString path = card + "/VIDEO/rec0_20240302_140501.avi";
        ASSERT_TRUE(kcvtest::writeAll(path, damaged));
        FakeHost host;
        host.free = 0;
        host.desktop = desktop.file(c.what);
        QDir().mkpath(host.desktop);
        const QString fixed = host.desktop + "/VU-VOVEREVO/rec0_20240302_140501_fix.avi";
        const QString over = c.recording ? path : fixed;
        bool renamed = false;
        AtomicFileFaults::clear();
        AtomicFileFaults::setStepHook([&](AtomicFileFaults::Step step, int nth) {
            if (step != AtomicFileFaults::Step::Write || nth != c.write || renamed)
                return;
            const QString mine = QFileInfo(over).absolutePath() + "/mine.avi";
            renamed = kcvtest::writeAll(mine, users) &&
                      ::rename(QFile::encodeName(mine).constData(), QFile::encodeName(over).constData()) == 0;
        });
        CDivFixppCore core;
        kcvtest::UiScript ui;
        ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, c.message);
        EXPECT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Failed);
        AtomicFileFaults::clear();
        ASSERT_TRUE(renamed);
        EXPECT_EQ(ui.prompts().size(), 2);
        EXPECT_EQ(readAll(over), users);
        EXPECT_EQ(readAll(path), c.recording ? users : damaged);
        EXPECT_EQ(QDir(card + "/VIDEO").entryList(all), QStringList{"rec0_20240302_140501.avi"});
        if (c.recording)
            EXPECT_TRUE(QDir(host.desktop).isEmpty(all));
        else
            EXPECT_EQ(QDir(host.desktop + "/VU-VOVEREVO").entryList(all),
                      QStringList{"rec0_20240302_140501_fix.avi"});
    }
}

// A real full card: the repair beside the recording runs out of room and is made on the desktop.
TEST(RecordingRepair, ARepairThatFillsTheCardMovesToTheDesktop)
{
    kcvtest::TempDir mountPoint, desktop;
    const QByteArray damaged = damagedAviOfSmallChunks(1500);
    const QString options = QStringLiteral("size=%1").arg(damaged.size() + 16 * 4096);
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "kcv-test-card", mountPoint.path()}) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString path = mountPoint.file("rec0_20240302_140501.avi");
    ASSERT_TRUE(kcvtest::writeAll(path, damaged));
    FakeHost host;  // says the card has room
    host.desktop = desktop.path();
    CDivFixppCore core;
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, desktop.file("VU-VOVEREVO/Original"));
    const RepairOutcome outcome = repairRecording(path, 1, core, host);
    const bool repaired = IsAviFile(path);
    const QStringList left =
        QDir(mountPoint.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QProcess::execute("umount", {mountPoint.path()});
    EXPECT_EQ(outcome, RepairOutcome::Repaired);
    EXPECT_TRUE(repaired);
    EXPECT_EQ(left, QStringList{"rec0_20240302_140501.avi"});
    EXPECT_EQ(readAll(desktop.file("VU-VOVEREVO/Original/rec0_20240302_140501_Original.avi")), damaged);
}

// The list reads a parking recording's trigger from the end of the file (a "setup" block in the last
// 512 bytes, a '^' marker in the last 4) or from its ".dat" companion: the repair keeps it whatever
// the index lost and however long the telemetry behind the RIFF chunk is.
TEST(RecordingRepair, TheParkingTriggerReadsTheSameAfterTheRepair)
{
    AviBuilder builder;
    builder.video("MJPG").audio();
    for (int i = 0; i < 6; ++i) {
        QByteArray frame(200 + 7 * i, char('a' + i));
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        builder.chunk("00dc", frame).chunk("01wb", QByteArray(64 + i, 'w'));
    }
    const QByteArray intact = builder.build();
    const qint64 idx1 = intact.lastIndexOf("idx1");
    const auto sensors = [](int n) { return QByteArray(20 * n, '\x05'); };
    const auto setup = [](char trigger) {
        return QByteArray("setup") + AviBuilder::le32(6) + QByteArray(4, '\0') + QByteArray(6, 's') + trigger;
    };
    struct Model {
        const char* name;
        int code;
        int gpsRecord;
        // What the camera writes behind its blocks, and in the companion.
        QByteArray tail;
        QByteArray dat;
    };
    const Model models[] = {
        {"301 setup PM", MODEL_510HD, 20, setup(1), {}},
        {"301 setup PE", MODEL_510HD, 20, setup(2), {}},
        {"302 marker PM", MODEL_2300HD, 24, QByteArray("\x02\x00^\x00", 4), {}},
        {"302 marker PV", MODEL_2300HD, 24, QByteArray("\x00\x00\x01^", 4), {}},
        {"201 with its .dat", MODEL_110HD, 20, {}, QByteArray(30, '\0') + setup(1)},
    };
    struct Damage {
        const char* name;
        std::function<QByteArray(QByteArray)> apply;
    };
    const Damage damages[] = {
        {"RIFF size 0", [](QByteArray f) { return f.replace(4, 4, QByteArray(4, '\0')); }},
        {"RIFF size 0, idx1 garbled",
         [idx1](QByteArray f) { return f.replace(4, 4, QByteArray(4, '\0')).replace(idx1, 4, "xdx1"); }},
        {"RIFF size 0, no idx1",
         [idx1](QByteArray f) { return f.left(idx1).replace(4, 4, QByteArray(4, '\0')); }},
    };
    for (const Model& model : models) {
        for (const Damage& damage : damages) {
            for (const int gpsRecords : {0, 3, 17, 64}) {
                SCOPED_TRACE(testing::Message()
                             << model.name << ", " << damage.name << ", " << gpsRecords << " GPS records");
                const QByteArray trailer =
                    kcvtest::sensGpsBlocks(sensors(9), QByteArray(model.gpsRecord * gpsRecords, '\x11')) +
                    model.tail;
                kcvtest::TempDir card;
                const QString stamp = QStringLiteral("20240302_140501");
                const QString intactPath =
                    card.write("intact/rec0_" + stamp + ".avi", kcvtest::injectAviTrailer(intact, trailer));
                const QString path = card.write("rec0_" + stamp + ".avi", damage.apply(intact) + trailer);
                if (!model.dat.isEmpty()) {
                    card.write("intact/rec0_" + stamp + ".dat", model.dat);
                    card.write("rec0_" + stamp + ".dat", model.dat);
                }
                const ParkingTrigger before = GetParkingTrigger(intactPath, REC_EXT_AVI, model.code);
                ASSERT_NE(before, PARKING_TRIGGER_UNKNOWN);
                ASSERT_FALSE(IsAviFile(path));

                FakeHost host;
                host.desktop = card.file("desktop");
                CDivFixppCore core;
                kcvtest::UiScript ui;
                ui.answerMessageBox(IDYES, "1st Channel").answerMessageBox(IDOK, "Recovery of the file was");
                ASSERT_EQ(repairRecording(path, 1, core, host), RepairOutcome::Repaired);
                EXPECT_TRUE(IsAviFile(path));
                EXPECT_EQ(GetParkingTrigger(path, REC_EXT_AVI, model.code), before);
                EXPECT_TRUE(readAll(path).endsWith(trailer));
            }
        }
    }
}

TEST(RecordingRepair, TargetNames)
{
    const RepairTargets beside = repairTargets("/card/VIDEO/a_1.AVI", true, "/home/me/Desktop");
    EXPECT_EQ(beside.repaired, "/card/VIDEO/a_1_fix.AVI");
    EXPECT_EQ(beside.original, "/card/VIDEO/Original/a_1_Original.AVI");
    const RepairTargets desktop = repairTargets("/card/a.avi", false, "/home/me/Desktop");
    EXPECT_EQ(desktop.repaired, "/home/me/Desktop/VU-VOVEREVO/a_fix.avi");
    EXPECT_EQ(desktop.original, "/home/me/Desktop/VU-VOVEREVO/Original/a_Original.avi");
}

}  // namespace
