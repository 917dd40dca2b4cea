#pragma once
// What the update check asks of the main window.

#include "platform/WinTypes.h"

class UpdateProcessView {
public:
    virtual ~UpdateProcessView() = default;

    // Playback is on when the check starts: playing ends (the play state is cleared) and both players
    // pause.
    virtual void PausePlayback() = 0;
    // Playback has just been paused for the check: show the play button accordingly.
    virtual void RedrawPlayButton() = 0;
    // The check starts from no channel: the channel code of a source without a usable settings file is
    // cleared (-1).
    virtual void ClearChannelCode() = 0;
    // The channel was cleared: both video panes repaint.
    virtual void RedrawVideoPanes() = 0;
    // The offer, a message box of type MBT_OKCANCEL with the text of stringId; only IDYES goes on.
    virtual int AskToUpdate(UINT stringId) = 0;
};
