#pragma once
// A message-box handler for unattended runs of the update program: each box's text is appended to a
// log file and the box is answered with OK at once. The program installs it only when the variable
// named here is set, which only tests do.

#include "platform/ui/UiHooks.h"

inline constexpr const char* kMessageLogVariable = "KCV_UPDATER_MESSAGE_LOG";
// Ends each logged text, since the texts themselves hold line breaks.
inline constexpr char kMessageLogSeparator = '\x1e';

class MessageLogHook : public UiHookHandler {
public:
    explicit MessageLogHook(const QString& logPath) : m_strLogPath(logPath) {}

    UiAnswer answer(const UiPrompt& prompt) override;

private:
    QString m_strLogPath;
};
