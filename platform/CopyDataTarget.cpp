#include "platform/CopyDataTarget.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

QString privateRuntimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !folder.startsWith('/'))
        return {};
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return QFile::decodeName(folder);
}

QString copyDataSocketPath(const QString& title)
{
    if (title.isEmpty() || title.contains(u'/') || title == u"." || title == u"..")
        return {};
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + title;
}

QByteArray copyDataFrame(DWORD dwData, const QByteArray& data)
{
    QByteArray frame(8, Qt::Uninitialized);
    qToLittleEndian<quint32>(dwData, frame.data());
    qToLittleEndian<quint32>(quint32(data.size()), frame.data() + 4);
    frame += data;
    return frame;
}

CopyDataTarget::CopyDataTarget(std::unique_ptr<QLocalSocket> socket) : socket_(std::move(socket)) {}

CopyDataTarget::~CopyDataTarget()
{
    if (socket_)
        socket_->abort();
}

std::unique_ptr<CopyDataTarget> CopyDataTarget::find(const QString& title, int timeoutMs)
{
    const QString path = copyDataSocketPath(title);
    if (path.isEmpty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path, QIODevice::WriteOnly);
    if (socket->state() != QLocalSocket::ConnectedState && !socket->waitForConnected(timeoutMs)) {
        socket->abort();
        return nullptr;
    }
    return std::unique_ptr<CopyDataTarget>(new CopyDataTarget(std::move(socket)));
}

BOOL CopyDataTarget::sendCopyData(DWORD dwData, const QByteArray& data, int timeoutMs)
{
    if (!isConnected())
        return FALSE;
    const QByteArray frame = copyDataFrame(dwData, data);
    if (socket_->write(frame) != frame.size()) {
        socket_->abort();
        return FALSE;
    }
    QElapsedTimer clock;
    clock.start();
    while (socket_->bytesToWrite() > 0) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket_->waitForBytesWritten(left)) {
            socket_->abort();
            return FALSE;
        }
    }
    return TRUE;
}

bool CopyDataTarget::isConnected() const
{
    return socket_ && socket_->state() == QLocalSocket::ConnectedState;
}
