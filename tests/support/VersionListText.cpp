/*
 * Builds the version list text and places it on a test HTTP server together with each item's
 * description and body, so every listed name can be fetched from the same folder.
 */
#include "support/VersionListText.h"

#include "support/HttpTestServer.h"

#include <QtCore/QCryptographicHash>

namespace kcvtest {

QString sha1Upper(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
}

QByteArray versionListText(const QList<VersionListItem>& items)
{
    // Sections are numbered from 0: two items give items=2, then [item0] and [item1].
    QString text = QStringLiteral("[VozirOrivava]\r\nitems=%1\r\n").arg(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const VersionListItem& item = items[i];
        text += QStringLiteral("[item%1]\r\nmodel=%2\r\nfile=%3\r\ninfo=%4\r\nversion=%5\r\nsha-1=%6\r\n")
                    .arg(i)
                    .arg(item.model, item.file, item.info, item.version, sha1Upper(item.body));
    }
    return text.toUtf8();
}

void serveVersionList(HttpTestServer& server, const QByteArray& folder, const QList<VersionListItem>& items)
{
    // folder is prepended as given, so it must end with '/'.
    server.setBody(folder + "VozirOrivava.txt", versionListText(items));
    for (const VersionListItem& item : items) {
        server.setBody(folder + item.info.toUtf8(), item.infoText);
        server.setBody(folder + item.file.toUtf8(), item.body);
    }
}

}  // namespace kcvtest
