/*
 * Playback command handlers of the main dialog; each returns without acting.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

void CKestrovaCarvaultPCPlayerDlg::OnPlayPrevious() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlayPause() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlayForward() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlayBackward() {}
