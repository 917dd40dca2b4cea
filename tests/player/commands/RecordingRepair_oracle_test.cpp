// A recording that lost its index and RIFF size, repaired on the user's request, is read by ffprobe
// with every frame at the recording's own path.

#include "player/commands/RecordingRepair.h"

#include "common/WholeAviIndex.h"
#include "skin/DlgMessage.h"
#include "skin/SkinCodes.h"
#include "support/MediaFixtures.h"
#include "support/SeriesCompare.h"
#include "support/TelemetryFixtures.h"
#include "support/TempDir.h"
#include "support/UiScript.h"
#include "telemetry/DivFixppCore.h"
#include "telemetry/TelemetryModel.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <limits>

namespace {

// Host whose progress hooks do nothing, which reports unlimited free space and the desktop folder
// set by the test, and which passes its questions and notes to message boxes that the test's
// UiScript answers.
struct QuietHost : RecordingRepairHost {
    QString desktop;
    void releaseRecording() override {}
    void showBusyNote() override {}
    void hideBusyNote() override {}
    void pump() override {}
    // The largest value means no free-space check can stop the repair.
    ULONGLONG freeBytes(const QString&) override { return std::numeric_limits<ULONGLONG>::max(); }
    QString desktopFolder() override { return desktop; }
    // Only an IDYES answer counts as consent; any other button makes the repair stop at that
    // question.
    bool ask(UINT stringId) override { return ShowMessageId(stringId, MBT_OKCANCEL) == IDYES; }
    void tell(UINT stringId) override { ShowMessageId(stringId, MBT_OK); }
    void tellText(const QString& text, int fontHeight) override { ShowMessage(MBT_OK, text, fontHeight); }
};

TEST(RecordingRepairOracle, RepairedRecordingDecodesInPlace)
{
    ASSERT_TRUE(kcvtest::mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    const QByteArray good = kcvtest::readAll(kcvtest::mediaFixtures().rearAvi);
    const QString expected = kcvtest::ffprobeStreams(kcvtest::mediaFixtures().rearAvi);
    ASSERT_FALSE(expected.isEmpty());

    // Cutting at the last "idx1" drops the index chunk and everything after it.
    QByteArray damaged = good.left(good.lastIndexOf("idx1"));
    // Bytes 4 to 7 hold the RIFF size, and zeroing them makes the file fail the AVI check below.
    damaged.replace(4, 4, QByteArray(4, '\0'));
    kcvtest::TempDir card;
    const QString path = card.write("rec1_20240302_140501.avi", damaged);
    ASSERT_FALSE(IsAviFile(path));

    QuietHost host;
    host.desktop = card.file("desktop");
    CDivFixppCore core;
    kcvtest::UiScript ui;
    // Each scripted answer matches a box by its text: yes to the "2nd Channel" question, matching
    // channel 2 passed below, and OK to the completion note.
    ui.answerMessageBox(IDYES, "2nd Channel").answerMessageBox(IDOK, "Recovery of the file was completed");
    ASSERT_EQ(repairRecording(path, 2, core, host), RepairOutcome::Repaired);
    EXPECT_EQ(kcvtest::ffprobeStreams(path), expected);
    // The damaged bytes are kept unchanged in an "Original" folder under the card, with
    // "_Original" added to the name.
    EXPECT_EQ(kcvtest::readAll(card.file("Original/rec1_20240302_140501_Original.avi")), damaged);
}

TEST(RecordingRepairOracle, RepairedRecordingKeepsItsTelemetry)
{
    // A card recording whose sensor and GPS blocks follow the RIFF chunk, left with a RIFF size of
    // 0: after the repair the player loads the same telemetry from the recording's own path.
    ASSERT_TRUE(kcvtest::mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    // The trailer holds 50 sensor records and 5 GPS records and goes after the RIFF chunk.
    const QByteArray trailer =
        kcvtest::sensGpsBlocks(kcvtest::records(kcvtest::sensorSeries(50), kcvtest::sensorRecord),
                               kcvtest::records(kcvtest::gpsSeries(5), kcvtest::gpsRecord));
    const QByteArray original =
        kcvtest::injectAviTrailer(kcvtest::readAll(kcvtest::mediaFixtures().rearAvi), trailer);
    // Only the RIFF size is zeroed here, so the index and the trailer stay in the damaged copy.
    QByteArray damaged = original;
    damaged.replace(4, 4, QByteArray(4, '\0'));
    kcvtest::TempDir card;
    const QString path = card.write("rec1_20240302_140501.avi", damaged);
    // The undamaged copy in a subfolder supplies the telemetry that the repaired file is compared
    // against.
    const QString intact = card.write("intact/rec1_20240302_140501.avi", original);
    ASSERT_FALSE(IsAviFile(path));

    QuietHost host;
    host.desktop = card.file("desktop");
    CDivFixppCore core;
    kcvtest::UiScript ui;
    ui.answerMessageBox(IDYES, "2nd Channel").answerMessageBox(IDOK, "Recovery of the file was completed");
    ASSERT_EQ(repairRecording(path, 2, core, host), RepairOutcome::Repaired);
    EXPECT_TRUE(IsAviFile(path));
    EXPECT_EQ(kcvtest::ffprobeStreams(path), kcvtest::ffprobeStreams(kcvtest::mediaFixtures().rearAvi));

    CTelemetryModel before, after;
    // Both loads take the same arguments, so any difference can only come from the file.
    ASSERT_EQ(before.LoadTelemetry(intact, 201, 0, "20240302_140501"), TRUE);
    ASSERT_EQ(after.LoadTelemetry(path, 201, 0, "20240302_140501"), TRUE);
    EXPECT_EQ(after.m_sensorSamples, before.m_sensorSamples);
    EXPECT_EQ(after.m_gpsSamples, before.m_gpsSamples);
    EXPECT_EQ(after.m_gpsCount, 5);
}

}  // namespace
