#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/ProgramState.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/PlayerCommandSteps.h"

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
        // The pictures kept over boxes give way to the moving ones.
        m_panes.DropStills();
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
