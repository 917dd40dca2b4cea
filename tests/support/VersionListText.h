#pragma once
// The update server's version list as the tests serve it.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

namespace kcvtest {

class HttpTestServer;

// The SHA-1 of bytes as the version list gives it: 40 upper-case hex digits.
QString sha1Upper(const QByteArray& bytes);

// One item of the list; its "sha-1" line is that of body.
struct VersionListItem {
    QString model;
    QString file;
    QString info;
    QString version;
    QByteArray body;
    QByteArray infoText;  // the description served under the info name
};

// The section "VozirOrivava" with the item count, then one section "itemN" per item; CRLF lines.
QByteArray versionListText(const QList<VersionListItem>& items);

// Serves the list as "VozirOrivava.txt" and every item's body and description in folder (for example
// "/VozirOrivava_en/").
void serveVersionList(HttpTestServer& server, const QByteArray& folder, const QList<VersionListItem>& items);

}  // namespace kcvtest
