#include "content/ReplaceFile.h"

#include <QtCore/QSaveFile>

BOOL WriteFileReplacing(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    QString why;
    if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
    } else if (file.write(bytes) != bytes.size() || !file.flush()) {
        // A write cut short (a full card, a file-size limit) sets no error of its own, and commit
        // would still rename the short file over the old one.
        why = file.error() != QFileDevice::NoError && file.errorString() != QLatin1String("Unknown error")
                  ? file.errorString()
                  : QStringLiteral("the file could not be written completely");
        file.cancelWriting();
    } else if (!file.commit()) {
        why = file.errorString();
    }
    if (why.isEmpty())
        return TRUE;
    if (reason)
        *reason = QStringLiteral("%1 could not be written: %2").arg(path, why);
    return FALSE;
}
