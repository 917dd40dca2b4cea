/*
 * Hashes a file with SHA-1 in chunks of kSha1ChunkBytes, reports progress through an optional
 * callback, and compares the result with a listed digest; an empty string stands for any failure.
 */
#include "updater/FileSha1.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdater)

QString Sha1OfFile(const QString& path, const FileStepCallback& step)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCDebug(lcUpdater, "Error opening file %s\nError: %s", qUtf8Printable(path),
                qUtf8Printable(file.errorString()));
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer(kSha1ChunkBytes, Qt::Uninitialized);
    const qint64 total = file.size();
    qint64 done = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            qCDebug(lcUpdater, "ReadFile failed: %s", qUtf8Printable(file.errorString()));
            return {};
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), n));
        done += n;
        // A step returning false cancels the hash, which reads as a failure.
        if (step && !step(done, total))
            return {};
    }
    // Forty uppercase hex digits, so listed digests must be uppercase to match.
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

bool FileMatchesSha1(const QString& path, const QString& listed, QString* digest,
                     const FileStepCallback& step)
{
    const QString found = Sha1OfFile(path, step);
    if (digest)
        *digest = found;
    // An empty result never matches, even an empty listed digest.
    return !found.isEmpty() && found == listed;
}
