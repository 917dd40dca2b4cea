/*
 * Drives CDlgRotate1CH against a real CVlcControl playing the front MP4 and rear AVI fixtures with
 * dummy outputs, polling state through waitUntil with timeouts. playBoth must pass before either
 * test uses the engine, hence ASSERT_NO_FATAL_FAILURE. The first test seeks, clicks control 266
 * and then 170 in the modal dialog, and expects both rotation values and the engine's rotation at
 * 1. It also expects both channels back and playback resuming near the earlier time. The second
 * pauses, calls RotateOn(180) and expects both players to report the pause state at the unchanged
 * time.
 */
#include "player/dialogs/DlgRotate1CH.h"

#include "player/engine/VlcControl.h"
#include "skin/DialogLayout.h"
#include "support/MediaFixtures.h"
#include "support/MessageRecorder.h"
#include "support/RunModal.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

using namespace kcvtest;

namespace {

// The card's front and rear recordings playing in a headless engine.
void playBoth(CVlcControl& vlc)
{
    ASSERT_TRUE(mediaFixtures().ok) << "ffmpeg could not make the test recordings";
    ASSERT_TRUE(
        vlc.Create(CVlcControl::DefaultOptions() + QStringList{"--vout=dummy", "--aout=adummy", "--quiet"}));
    ASSERT_TRUE(vlc.Open(mediaFixtures().frontMp4, mediaFixtures().rearAvi));
    ASSERT_TRUE(vlc.Play());
}

}  // namespace

TEST(DlgRotate1CHEngine, HflipChosenInTheDialogTurnsTheRealPlayersAndKeepsTheMoment)
{
    CVlcControl vlc;
    ASSERT_NO_FATAL_FAILURE(playBoth(vlc));
    // Counts as playing once channel 1 reports state 3 and the front video has a nonzero width.
    const auto playing = [&] {
        SIZE f, r;
        vlc.GetVideoSize(f, r);
        return vlc.GetMediaState(1) == 3 && f.cx > 0;
    };
    ASSERT_TRUE(waitUntil(playing, 15000));
    ASSERT_TRUE(vlc.SeekTo(3000));
    qint64 before = 0;
    // Waits for at least 2500 ms so a seek landing slightly short of 3000 still counts.
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(before) && before >= 2500; }, 15000));

    // The dialog writes the chosen rotations through these pointers.
    int front = 360, rear = 360;
    CDlgRotate1CH dialog;
    dialog.m_pRotateFront = &front;
    dialog.m_pRotateRear = &rear;
    dialog.m_pVlc = &vlc;
    EXPECT_EQ(runModal(dialog,
                       [&] {
                           QTest::mouseClick(GetDlgItem(&dialog, 266), Qt::LeftButton);
                           // Waits until the flip has reached front before clicking 170, so the
                           // dialog does not close first.
                           waitUntil([&] { return front == 1; });
                           QTest::mouseClick(GetDlgItem(&dialog, 170), Qt::LeftButton);
                       }),
              IDOK);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(rear, 1);
    EXPECT_EQ(vlc.Rotation(), 1);
    EXPECT_TRUE(vlc.HasChannel(1));
    EXPECT_TRUE(vlc.HasChannel(2));
    ASSERT_TRUE(waitUntil(playing, 15000));
    qint64 after = 0;
    ASSERT_TRUE(waitUntil([&] { return vlc.GetTime(after) && after > 0; }, 15000));
    // With before at 3000, after must lie in the range 2700 to 5999 ms.
    EXPECT_GE(after, before - 300);
    EXPECT_LT(after, before + 3000);
    vlc.Release();
}

// A flip of a paused recording makes the engine anew started paused at the moment: the dialog goes on
// once both players stand paused there, whether or not their outputs are up yet.
TEST(DlgRotate1CHEngine, AFlipOfAPausedMomentReturnsWithBothPlayersPaused)
{
    CVlcControl vlc;
    ASSERT_NO_FATAL_FAILURE(playBoth(vlc));
    qint64 time = 0;
    ASSERT_TRUE(
        waitUntil([&] { return vlc.GetTime(time) && time >= 1000 && vlc.GetMediaState(2) == 3; }, 15000));
    vlc.Pause();
    ASSERT_TRUE(waitUntil([&] { return vlc.GetMediaState(1) == 4 && vlc.GetMediaState(2) == 4; }, 15000));
    ASSERT_TRUE(vlc.GetTime(time));

    // The checks that follow run at once without waitUntil, so RotateOn must return only after
    // both players report the pause state again.
    vlc.RotateOn(180);
    EXPECT_EQ(vlc.GetMediaState(1), 4);
    EXPECT_EQ(vlc.GetMediaState(2), 4);
    qint64 after = 0;
    EXPECT_TRUE(vlc.GetTime(after));
    EXPECT_EQ(after, time);
    vlc.Release();
}
