/*
 * Connects the main window to the update check and to the calls the check makes back on it.
 * UpdateProcess hands the check a callback that lands in actOnUpdateCheck. That callback either
 * runs the updater and waits for it, or stores the result and arms a short timer whose tick starts
 * the updater and closes the window. The other methods are one-line relays to the play state, the
 * engine and the message box.
 */
#include "player/mainwindow/KestrovaCarvaultPCPlayerDlg.h"

#include "common/DeviceIdentification.h"
#include "common/ProgramState.h"
#include "player/engine/MediaEngine.h"
#include "player/mainwindow/MainWindowState.h"
#include "player/mainwindow/PlayWindow.h"
#include "player/mainwindow/PlayerCommandSteps.h"
#include "skin/DlgMessage.h"

void CKestrovaCarvaultPCPlayerDlg::UpdateProcess(BOOL startup)
{
    // An empty check function means no card read, no server wait and no question.
    if (!m_services.updateCheck)
        return;
    // The card is read now; the server is waited for beside the window, which goes on answering, and
    // what it offers is asked when the answer is known.
    m_services.updateCheck(startup, *this, UpdateProcessSetup{},
                           [this](const UpdateProcessResult& result) { actOnUpdateCheck(result); });
}

void CKestrovaCarvaultPCPlayerDlg::actOnUpdateCheck(const UpdateProcessResult& result)
{
    switch (result.start) {
        case UpdaterStart::WaitForEnd:
            StartUpdater(result, m_services.runProcess);
            break;
        case UpdaterStart::StartAndClose:
            // The result is kept for the timer tick, which starts the updater from it and then
            // closes the window, so the close does not happen inside this callback.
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
    Engine().PausePlayer(1);
    Engine().PausePlayer(2);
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
    m_panes.RepaintVideos();
}

int CKestrovaCarvaultPCPlayerDlg::AskToUpdate(UINT stringId)
{
    return int(ShowMessageId(stringId, MBT_OKCANCEL));
}
