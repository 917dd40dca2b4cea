#include "player/KestrovaCarvaultPCPlayerDlg.h"

void CKestrovaCarvaultPCPlayerDlg::OnSetting() {}

void CKestrovaCarvaultPCPlayerDlg::OnLedEditor() {}

void CKestrovaCarvaultPCPlayerDlg::OnDisplayImage() {}

void CKestrovaCarvaultPCPlayerDlg::OnUserImage() {}

void CKestrovaCarvaultPCPlayerDlg::OnMapViewer() {}
