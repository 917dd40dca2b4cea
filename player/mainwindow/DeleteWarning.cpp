#include "player/mainwindow/DeleteWarning.h"

#include "common/ProgramState.h"
#include "skin/DlgMessage.h"

bool DeleteWarningApplies(int modelCode, int firmwareNumber, BOOL timeLapseMode)
{
    if (modelCode == 305 || modelCode == 306)
        return true;
    if (modelCode == 302 && firmwareNumber > 208)
        return true;
    return firmwareNumber >= 200 && (modelCode == 304 || timeLapseMode);
}

BOOL ConfirmDeleteWarning()
{
    if (!DeleteWarningApplies(g_ModelCode, g_FirmwareNumber, g_TimeLapseMode))
        return TRUE;
    return ShowMessageId(1189, MBT_OKCANCEL) == IDYES ? TRUE : FALSE;
}
