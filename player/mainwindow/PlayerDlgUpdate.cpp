#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/DeviceIdentification.h"
#include "common/ProgramState.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "recordings/BusyGuard.h"
#include "skin/DlgMessage.h"

void CKestrovaCarvaultPCPlayerDlg::UpdateProcess(BOOL startup)
{
    if (!m_services.updateCheck)
        return;
    // The card and folder commands do nothing while the check waits on a download.
    const BusyGuard busy;
    const UpdateProcessResult result = m_services.updateCheck(startup, *this, UpdateProcessSetup{});
    switch (result.start) {
        case UpdaterStart::WaitForEnd:
            StartUpdater(result, m_services.runProcess);
            break;
        case UpdaterStart::StartAndClose:
            m_UpdaterStart = result;
            SetTimer(TIMER_START_UPDATER, 50);
            break;
        case UpdaterStart::None:
            break;
    }
}

void CKestrovaCarvaultPCPlayerDlg::PausePlayback()
{
    SetPlayState(*this, false);
    m_Vlc.PausePlayer(1);
    m_Vlc.PausePlayer(2);
}

void CKestrovaCarvaultPCPlayerDlg::RedrawPlayButton()
{
    RepaintPlayButton(*this);
}

void CKestrovaCarvaultPCPlayerDlg::ClearChannelCode()
{
    ForgetChannelCode();
}

void CKestrovaCarvaultPCPlayerDlg::RedrawVideoPanes()
{
    m_FrontVideo->update();
    m_RearVideo->update();
}

int CKestrovaCarvaultPCPlayerDlg::AskToUpdate(UINT stringId)
{
    return int(ShowMessageId(stringId, MBT_OKCANCEL));
}
