/*
 * Writes a whole file through writeFileAtomically and turns a failure into FALSE plus a reason
 * that names the path and the system error text.
 */
#include "content/ReplaceFile.h"

#include "platform/AtomicFile.h"

#include <QtCore/QtGlobal>

BOOL WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* reason, const QString& within)
{
    const AtomicFileResult written = writeFileAtomically(path, bytes, within);
    if (written)
        return TRUE;
    if (reason)
        *reason = QStringLiteral("%1 could not be written: %2").arg(path, qt_error_string(written.error));
    return FALSE;
}
