/*
 * Tool command handlers of the main dialog: adjustment, night mode, rotation, zoom, speed and
 * units, settings, the LED and image editors, the map viewer, and the drive and folder choice.
 * Each returns without acting.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

void CKestrovaCarvaultPCPlayerDlg::OnAdjust() {}

void CKestrovaCarvaultPCPlayerDlg::OnNightMode() {}

void CKestrovaCarvaultPCPlayerDlg::OnRotate() {}

void CKestrovaCarvaultPCPlayerDlg::OnZoom() {}

void CKestrovaCarvaultPCPlayerDlg::OnPlaySpeed() {}

void CKestrovaCarvaultPCPlayerDlg::OnSpeedUnit() {}

void CKestrovaCarvaultPCPlayerDlg::OnSetting() {}

void CKestrovaCarvaultPCPlayerDlg::OnLedEditor() {}

void CKestrovaCarvaultPCPlayerDlg::OnDisplayImage() {}

void CKestrovaCarvaultPCPlayerDlg::OnUserImage() {}

void CKestrovaCarvaultPCPlayerDlg::OnMapViewer() {}

void CKestrovaCarvaultPCPlayerDlg::OnSelectDrive() {}

void CKestrovaCarvaultPCPlayerDlg::OnSelectFolder() {}
