/*
 * The main dialog's event-area handler, which returns without acting.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

void CKestrovaCarvaultPCPlayerDlg::OnEventArea() {}
