/*
 * Logs each prompt's text, then answers message boxes OK and every other prompt kind Cancel.
 */
#include "updater/ui/MessageLogHook.h"

#include <QtCore/QFile>

UiAnswer MessageLogHook::answer(const UiPrompt& prompt)
{
    QFile log(m_strLogPath);
    // A log that cannot be opened still gets its prompt answered.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(prompt.text.toUtf8() + kMessageLogSeparator);
    UiAnswer reply;
    reply.result = prompt.kind == UiPromptKind::MessageBox ? IDOK : IDCANCEL;
    return reply;
}
