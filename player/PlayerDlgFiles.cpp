/*
 * File command handlers of the main dialog (capture, GPS, copy, save, delete); each returns
 * without acting.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

void CKestrovaCarvaultPCPlayerDlg::OnCapture() {}

void CKestrovaCarvaultPCPlayerDlg::OnGetGps() {}

void CKestrovaCarvaultPCPlayerDlg::OnCopy() {}

void CKestrovaCarvaultPCPlayerDlg::OnSaveAllEventFiles() {}

void CKestrovaCarvaultPCPlayerDlg::OnDelete() {}
