#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "recordings/FrameTime.h"

namespace {

constexpr int kSeekSeconds = 10;

}  // namespace

void CKestrovaCarvaultPCPlayerDlg::OnPlayPrevious()
{
    if (RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    const int row = PreviousRecordingRow(ActiveRecordingCount(*this), m_list.CurrentRow(), g_IsPlaying);
    if (row < 0)
        return;
    m_list.SetRowStep(1);
    PlayRecording(row);
}

void CKestrovaCarvaultPCPlayerDlg::OnPlayPause()
{
    if (refuseWithoutEngine())
        return;
    // A finished list shows its end, not a recording, although the engine still holds the last one,
    // ended: played again it would run unseen behind the placeholders, and Play would show playing
    // for it. Play stays as it is until a row is chosen.
    if (m_placeholdersStand || !Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    if (g_IsPlaying) {
        Engine().Pause();
        SetPlayState(*this, false);
        // The ticks stop with playback: the label, cursor and values show where it stopped.
        showEngineMoment();
    } else {
        m_nPausedSeekMs = -1;
        SetPlayState(*this, Engine().Play() != FALSE);
    }
}

void CKestrovaCarvaultPCPlayerDlg::OnPlayForward()
{
    if (refuseWithoutEngine() || !Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    // A paused recording keeps its place.
    if (g_IsPlaying)
        Engine().SeekBy(kSeekSeconds);
}

void CKestrovaCarvaultPCPlayerDlg::OnPlayBackward()
{
    if (refuseWithoutEngine() || !Engine().IsOpen() || RefuseWhileMotionEdit(m_motion.IsEditing()))
        return;
    if (g_IsPlaying)
        Engine().SeekBy(-kSeekSeconds);
}

void CKestrovaCarvaultPCPlayerDlg::SeekTo(qint64 ms)
{
    if (refuseWithoutEngine())
        return;
    // A paused engine sent past the last frame shows nothing new and has no picture to capture: the
    // end of the recording is its last frame.
    qint64 length = 0;
    if (Engine().GetLength(length) && length > 0)
        ms = std::min(ms, lastFrameStart(length, m_frameDuration));
    ms = std::max<qint64>(ms, 0);
    // Paused, the engine stands where it was sent last. The release of a click asks for the press's
    // place again, and a second seek to it while paused can leave the engine without the picture.
    const bool there = !g_IsPlaying && ms == m_nPausedSeekMs;
    if (!there && !Engine().SeekTo(ms))
        return;
    m_nPausedSeekMs = g_IsPlaying ? -1 : ms;
    // Paused, the engine posts no time: the label, the cursor and the values show the moment sought
    // at once, playing or not.
    m_nLastTimeSecond = -1;
    OnMediaTime(int(ms));
}
