/*
 * Finds another program's listening socket by its window title and sends it length-prefixed
 * copy-data frames. find builds the socket path only inside a private runtime folder, needs the
 * shared network module to be loaded, and wraps the connection it gets. sendCopyData refuses once
 * that connection is gone.
 */
#include "platform/CopyDataTarget.h"

#include "platform/NetworkLibrary.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <sys/stat.h>
#include <unistd.h>

QString privateRuntimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !folder.startsWith('/'))
        return {};
    struct stat st {};
    // The folder is refused unless it is a directory owned by the effective user with no group or
    // other permission bits, so mode 0700 passes and 0750 does not.
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return QFile::decodeName(folder);
}

QString copyDataSocketPath(const QString& title)
{
    // A title containing '/', or one that is "." or "..", would name some path other than a socket
    // inside the folder.
    if (title.isEmpty() || title.contains(u'/') || title == u"." || title == u"..")
        return {};
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + title;
}

QByteArray copyDataFrame(DWORD dwData, const QByteArray& data)
{
    // Each field is four bytes little-endian: dwData 1 with data "abc" gives 01 00 00 00 03 00 00
    // 00, followed by "abc".
    QByteArray frame(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(dwData, frame.data());
    qToLittleEndian<quint32>(quint32(data.size()), frame.data() + 4);
    frame += data;
    return frame;
}

CopyDataTarget::CopyDataTarget(std::unique_ptr<LocalConnection> connection)
    : connection_(std::move(connection))
{
}

CopyDataTarget::~CopyDataTarget() = default;

std::unique_ptr<CopyDataTarget> CopyDataTarget::find(const QString& title, int timeoutMs)
{
    const QString path = copyDataSocketPath(title);
    if (path.isEmpty())
        return nullptr;
    const NetworkLibrary& network = NetworkLibrary::shared();
    if (!network.isLoaded()) {
        qWarning().noquote() << "window" << title << "not looked for:" << network.error();
        return nullptr;
    }
    std::unique_ptr<LocalConnection> connection = network.module()->connectLocal(path, timeoutMs);
    if (!connection)
        return nullptr;
    return std::unique_ptr<CopyDataTarget>(new CopyDataTarget(std::move(connection)));
}

BOOL CopyDataTarget::sendCopyData(DWORD dwData, const QByteArray& data, int timeoutMs)
{
    if (!isConnected())
        return FALSE;
    return connection_->write(copyDataFrame(dwData, data), timeoutMs) ? TRUE : FALSE;
}

bool CopyDataTarget::isConnected() const
{
    return connection_ && connection_->isConnected();
}
