/*
 * Plays a recording row or the next one; both return without acting.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

void CKestrovaCarvaultPCPlayerDlg::PlayRecording(int row)
{
    Q_UNUSED(row);
}

void CKestrovaCarvaultPCPlayerDlg::OnPlayNext() {}
