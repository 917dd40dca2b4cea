/*
 * Tests repairRecording and repairTargets using a FakeHost that logs its callbacks in order, a
 * real CDivFixppCore, and a UiScript that answers message boxes matched by their text. Each case
 * writes a recording into a TempDir and scripts the answers to the question and result boxes. It
 * then checks the RepairOutcome, the host's call order and which files exist afterwards. A
 * repaired recording replaces the original at its own path, with the damaged bytes kept under an
 * Original folder. A declined, failed or unreadable repair leaves the recording's bytes untouched
 * and no _fix file behind.
 */
#include "player/RecordingRepair.h"

#include "common/FileFunctions.h"
#include "platform/StringTable.h"
#include "support/AviBuilder.h"
#include "support/QStringPrinter.h"
#include "support/TempDir.h"
#include "support/UiScript.h"
#include "telemetry/DivFixppCore.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <limits>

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
        // The first two bytes of each frame are the JPEG start-of-image marker; the rest is filler
        // that differs per frame in length and letter.
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        b.chunk("00dc", frame);
    }
    QByteArray bytes = b.build();
    // Overwrites the four-byte size field that follows "RIFF" in the built file.
    bytes.replace(4, 4, QByteArray(4, '\0'));
    return bytes;
}

// RIFF and "AVI " but no movi list: nothing the repair can rebuild.
QByteArray hopelessAvi()
{
    // The explicit length of 12 keeps the embedded zero bytes, which would otherwise end the
    // literal at the first '\0'.
    return QByteArray("RIFF\0\0\0\0AVI ", 12) + QByteArray(200, '\x11');
}

// Records "release", "note" and "hide" in call order. free defaults to the largest ULONGLONG so a
// space check passes unless a case sets it lower.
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
    // The first case has unlimited room and keeps the original beside the recording. The second
    // reports 0 free bytes, which sends the kept copy below the desktop's VU-VOVEREVO folder.
    const Case cases[] = {
        {"room on the card", std::numeric_limits<ULONGLONG>::max(), 1, "1st Channel",
         "Recovery of the file was", ""},
        {"card full", 0, 2, "2nd Channel", "VU-VOVEREVO folder", "VU-VOVEREVO/"},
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
        // The confirmation naming the channel is answered yes and the closing notice OK. The final
        // count of two prompts shows no other box appeared.
        ui.answerMessageBox(IDYES, c.question).answerMessageBox(IDOK, c.done);

        EXPECT_EQ(repairRecording(path, c.channel, core, host), RepairOutcome::Repaired);
        // The recording is released before the busy note is shown, and the note is hidden
        // afterwards.
        EXPECT_EQ(host.calls, (QStringList{"release", "note", "hide"}));
        // The repaired file ends up under the recording's original name.
        EXPECT_TRUE(IsAviFile(path));
        const QString keptFolder =
            QString(c.keptBelow).isEmpty() ? card.file("VIDEO/") : desktop.file(c.keptBelow);
        EXPECT_EQ(readAll(keptFolder + "Original/rec0_20240302_140501_Original.avi"), damaged);
        EXPECT_FALSE(QFile::exists(keptFolder + "rec0_20240302_140501_fix.avi"));
        EXPECT_EQ(ui.prompts().size(), 2);
    }
}

// Each case must leave the recording byte for byte as it was and create no _fix file.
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
        {"a kept original of that name exists", damaged, IDYES, true, RepairOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kcvtest::TempDir card;
        const QString path = card.write("rec0_20240302_140501.avi", c.bytes);
        const QString kept = card.file("Original/rec0_20240302_140501_Original.avi");
        // A kept original already exists under the target name, so the repair reports Failed and
        // must leave "earlier" in place.
        if (c.originalExists)
            card.write("Original/rec0_20240302_140501_Original.avi", "earlier");
        FakeHost host;
        host.desktop = card.file("desktop");
        CDivFixppCore core;
        kcvtest::UiScript ui;
        ui.answerMessageBox(c.answer, "1st Channel");
        // Only a failed repair shows the "could not be repaired" notice; a declined one shows the
        // question alone.
        if (c.outcome == RepairOutcome::Failed)
            ui.answerMessageBox(IDOK, "could not be repaired");

        EXPECT_EQ(repairRecording(path, 1, core, host), c.outcome);
        EXPECT_EQ(readAll(path), c.bytes);
        EXPECT_FALSE(QFile::exists(card.file("rec0_20240302_140501_fix.avi")));
        EXPECT_EQ(QFile::exists(kept), c.originalExists);
        if (c.originalExists)
            EXPECT_EQ(readAll(kept), QByteArray("earlier"));
        // The busy note appears only after a yes, and each note is matched by a hide.
        EXPECT_EQ(host.calls.contains("note"), c.answer == IDYES);
        EXPECT_EQ(host.calls.count("note"), host.calls.count("hide"));
    }
}

// The path names a file that was never written. After the channel question is answered there is no
// further box, yet release, note and hide still run in order.
TEST(RecordingRepair, AFileThatCannotBeReadEndsWithoutAMessage)
{
    kcvtest::TempDir card;
    FakeHost host;
    CDivFixppCore core;
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "2nd Channel");
    EXPECT_EQ(repairRecording(card.file("gone.avi"), 2, core, host), RepairOutcome::Unreadable);
    EXPECT_EQ(host.calls, (QStringList{"release", "note", "hide"}));
}

TEST(RecordingRepair, TargetNames)
{
    // Passing true keeps both targets beside the recording. The extension's case is kept, with
    // _fix or _Original inserted before it, for example a_1.AVI becomes a_1_fix.AVI.
    const RepairTargets beside = repairTargets("/card/VIDEO/a_1.AVI", true, "/home/me/Desktop");
    EXPECT_EQ(beside.repaired, "/card/VIDEO/a_1_fix.AVI");
    EXPECT_EQ(beside.original, "/card/VIDEO/Original/a_1_Original.AVI");
    const RepairTargets desktop = repairTargets("/card/a.avi", false, "/home/me/Desktop");
    EXPECT_EQ(desktop.repaired, "/home/me/Desktop/VU-VOVEREVO/a_fix.avi");
    EXPECT_EQ(desktop.original, "/home/me/Desktop/VU-VOVEREVO/Original/a_Original.avi");
}

}  // namespace
