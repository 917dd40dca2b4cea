/*
 * Decides from the model code, firmware number and time-lapse state whether a delete must be
 * confirmed, and shows message 1189 with OK and Cancel when it must.
 */
#include "player/mainwindow/DeleteWarning.h"

#include "common/ModelTable.h"
#include "common/ProgramState.h"
#include "skin/DlgMessage.h"

bool DeleteWarningApplies(int modelCode, int firmwareNumber, BOOL timeLapseMode)
{
    if (modelCode == MODEL_5100FHD || modelCode == MODEL_6100FHD)
        return true;
    if (modelCode == MODEL_2300HD && firmwareNumber > 208)
        return true;
    // Example: firmware 200 in time-lapse mode warns on any model, while firmware 199 never warns
    // here; a 2300HD above 208 has already warned whatever its time-lapse state.
    return firmwareNumber >= 200 && (modelCode == MODEL_7100FHD || timeLapseMode);
}

BOOL ConfirmDeleteWarning()
{
    if (!DeleteWarningApplies(g_ModelCode, g_FirmwareNumber, g_TimeLapseMode))
        return TRUE;
    return ShowMessageId(1189, MBT_OKCANCEL) == IDYES ? TRUE : FALSE;
}
