/*
 * Runs the configured update check, if there is one, with the busy guard held throughout.
 */
#include "player/KestrovaCarvaultPCPlayerDlg.h"

#include "player/BusyGuard.h"

void CKestrovaCarvaultPCPlayerDlg::UpdateProcess(BOOL startup)
{
    if (!m_services.updateCheck)
        return;
    const BusyGuard busy;
    m_services.updateCheck(startup);
}
