/*
 * Opens the SD card dialog modally with the given root, model and player-stop callback, and
 * returns its result, with the chosen root only on IDOK.
 */
#include "sdcard/ui/SdCardCommand.h"

#include "sdcard/ui/DlgDisk.h"

SdCardCommandResult RunSdCardCommand(const QString& root, int modelCode,
                                     const std::function<void()>& stopPlayers, QWidget* parent,
                                     CardAccess* access)
{
    CDlgDisk dialog(parent, access);
    dialog.m_root = root;
    dialog.m_modelCode = modelCode;
    dialog.m_pauseAndStop = stopPlayers;
    SdCardCommandResult outcome;
    outcome.result = dialog.DoModal();
    if (outcome.result == IDOK)
        outcome.root = dialog.m_root;
    return outcome;
}
