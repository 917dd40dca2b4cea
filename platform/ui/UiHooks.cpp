/*
 * Sends message boxes and file choosers to one global handler when one is set, and to the real
 * dialogs otherwise. The handler is only stored, never deleted, so the caller keeps it alive until
 * it sets null again.
 */
#include "platform/ui/UiHooks.h"

#include <QtWidgets/QFileDialog>

namespace {
UiHookHandler* g_handler = nullptr;
}

void setUiHookHandler(UiHookHandler* handler)
{
    g_handler = handler;
}
UiHookHandler* uiHookHandler()
{
    return g_handler;
}

std::optional<int> scriptedMessageBoxAnswer(const QString& text, const QString& caption, UINT type)
{
    if (!g_handler)
        return std::nullopt;
    // Only the result is used; for a message box the answer's path is ignored.
    return g_handler->answer(UiPrompt{UiPromptKind::MessageBox, text, caption, type, {}, {}}).result;
}

QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& directory,
                       const QString& filter)
{
    // With a handler set, no dialog opens and parent goes unused. The handler's path, empty when
    // cancelled, is returned as it is.
    if (g_handler)
        return g_handler->answer(UiPrompt{UiPromptKind::OpenFile, {}, caption, 0, directory, filter}).path;
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& directory,
                       const QString& filter)
{
    if (g_handler)
        return g_handler->answer(UiPrompt{UiPromptKind::SaveFile, {}, caption, 0, directory, filter}).path;
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

QString chooseFolder(QWidget* parent, const QString& caption, const QString& directory)
{
    if (g_handler)
        return g_handler->answer(UiPrompt{UiPromptKind::Folder, {}, caption, 0, directory, {}}).path;
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}
