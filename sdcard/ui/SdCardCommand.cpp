#include "sdcard/ui/SdCardCommand.h"

#include "common/ProgramState.h"
#include "player/engine/MediaEngine.h"
#include "sdcard/ui/DlgDisk.h"

SdCardCommandResult RunSdCardCommand(const QString& root, int modelCode, IMediaEngine* engine,
                                     QWidget* parent, CardAccess* access)
{
    CDlgDisk dialog(parent, access);
    dialog.m_root = root;
    dialog.m_modelCode = modelCode;
    dialog.m_pauseAndStop = [engine] {
        if (!engine)
            return;
        if (g_IsPlaying) {
            g_IsPlaying = FALSE;
            engine->Pause();
        }
        engine->Stop();
    };
    SdCardCommandResult outcome;
    outcome.result = dialog.DoModal();
    if (outcome.result == IDOK)
        outcome.root = dialog.m_root;
    return outcome;
}
