#include "player/KestrovaCarvaultPCPlayerDlg.h"

void CKestrovaCarvaultPCPlayerDlg::PlayRecording(int row)
{
    Q_UNUSED(row);
}

void CKestrovaCarvaultPCPlayerDlg::OnPlayNext() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlayPrevious() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlayPause() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlayForward() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlayBackward() {}
