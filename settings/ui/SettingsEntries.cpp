/*
 * Each entry builds its dialog on the stack, runs it modally and returns DoModal's result as it
 * is.
 */
#include "settings/ui/SettingsEntries.h"

#include "settings/ui/DlgCreateSetup.h"
#include "settings/ui/DlgOption.h"

int RunCreateSetupDialog(const QString& root, QWidget* parent)
{
    CDlgCreateSetup dialog(parent);
    dialog.SetTargetRoot(root);
    return dialog.DoModal();
}

int RunSettingsDialog(QWidget* parent)
{
    CDlgOption dialog(parent);
    return dialog.DoModal();
}
