#include "player/mainwindow/PlayerCommandSteps.h"

#include "common/ProgramState.h"
#include "common/TwoChannelSource.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/DlgControl.h"
#include "skin/DlgMessage.h"
#include "skin/SkinButton.h"
#include "skin/SkinListCtrl.h"

bool RefuseWhileMotionEdit(const CDlgControl& window)
{
    if (!window.m_bMotionEdit)
        return false;
    ShowMessageId(652, MBT_OK);
    return true;
}

void PauseForDialog(CDlgControl& window)
{
    if (!g_IsPlaying)
        return;
    window.m_Vlc.Pause();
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
    const CSkinListCtrl* list =
        IsTwoChannelSource(g_ModelCode, g_ChannelCode) ? window.m_ListTwoChannel : window.m_ListOneChannel;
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
    return currentRow >= 0 ? currentRow : -1;
}
