#include "content/ReplaceFile.h"

#include <QtCore/QSaveFile>

BOOL WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    QString why;
    bool written = false;
    if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
    } else if (file.write(bytes) != bytes.size() || !file.flush()) {
        // A write cut short (a full card, a file-size limit) may set no error text of its own, and
        // commit would still rename the short file over the old one.
        why = QStringLiteral("not every byte could be written (%1)").arg(file.errorString());
        file.cancelWriting();
    } else if (!file.commit()) {
        why = file.errorString();
    } else {
        written = true;
    }
    if (written)
        return TRUE;
    if (reason)
        *reason = QStringLiteral("%1 could not be written: %2").arg(path, why);
    return FALSE;
}
