#pragma once
// Every message box and file chooser goes through here first. In the programs no handler is set and
// the real dialog shows; tests set a handler that answers from a script, so nothing waits for a person.

#include "platform/WinTypes.h"

#include <QtCore/QString>

#include <optional>

class QWidget;

enum class UiPromptKind { MessageBox, OpenFile, SaveFile, Folder };

struct UiPrompt {
    UiPromptKind kind = UiPromptKind::MessageBox;
    QString text;       // message text
    QString caption;    // window title of the box or chooser
    UINT type = 0;      // message box style bits
    QString directory;  // chooser start folder or file
    QString filter;     // chooser name filter
};

struct UiAnswer {
    int result = IDCANCEL;  // message box: the button; chooser: IDOK when a path was chosen
    QString path;           // chooser: the chosen path, empty when cancelled
};

class UiHookHandler {
public:
    virtual ~UiHookHandler() = default;
    virtual UiAnswer answer(const UiPrompt& prompt) = 0;
};

void setUiHookHandler(UiHookHandler* handler);
UiHookHandler* uiHookHandler();

// For a message box: the scripted answer when a handler is set, else nothing (show the box).
std::optional<int> scriptedMessageBoxAnswer(const QString& text, const QString& caption, UINT type);

// File choosers (QFileDialog unless a handler answers). Empty text when cancelled.
QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& directory,
                       const QString& filter);
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& directory,
                       const QString& filter);
QString chooseFolder(QWidget* parent, const QString& caption, const QString& directory);
