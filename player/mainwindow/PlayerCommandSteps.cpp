/*
 * Holds the small steps the main window's commands share. The play state lives in g_IsPlaying;
 * SetPlayState changes it and repaints button 172 to match. The other functions count the rows of
 * the list in use, choose the row the previous command plays, pause for a dialog, and refuse while
 * the motion area is edited.
 */
#include "player/mainwindow/PlayerCommandSteps.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/DlgControl.h"
#include "skin/DlgMessage.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"

bool RefuseWhileMotionEdit(BOOL motionEdit)
{
    if (!motionEdit)
        return false;
    ShowMessageId(652, MBT_OK);
    return true;
}

void PauseForDialog(const CDlgControl& window)
{
    if (!g_IsPlaying)
        return;
    window.Engine().Pause();
    SetPlayState(window, false);
}

void SetPlayState(const CDlgControl& window, bool playing)
{
    g_IsPlaying = playing ? TRUE : FALSE;
    RepaintPlayButton(window);
}

void RepaintPlayButton(const CDlgControl& window)
{
    if (auto* play = dynamic_cast<CSkinButton*>(window.GetDlgItem(172)))
        play->SetToggled(g_IsPlaying);
}

int ActiveRecordingCount(const CDlgControl& window)
{
    // Two-channel sources fill list 196, all others list 195; a missing list counts as no rows.
    const auto* list = dynamic_cast<const CSkinListCtrl*>(
        window.GetDlgItem(IsTwoChannelSource(g_ModelCode, g_ChannelCode) ? 196 : 195));
    return list ? list->GetItemCount() : 0;
}

int PreviousRecordingRow(int count, int currentRow, bool playing)
{
    if (count <= 0)
        return -1;
    const int row = currentRow - 1;
    if (row >= 0)
        return row;
    if (playing)
        return -1;
    // At the first row, for example currentRow 0 while paused: row is -1, so row 0 is returned and
    // replayed; while playing, nothing is returned.
    return currentRow >= 0 ? currentRow : -1;
}
