/*
 * Opens a write-only local socket and writes to it within a time limit. A failed connect, or a
 * write not finished in time, aborts the socket, so isConnected then reports false.
 */
#include "platform/network/LocalSocketConnection.h"

#include <QtCore/QElapsedTimer>

std::unique_ptr<LocalConnection> LocalSocketConnection::connectTo(const QString& path, int timeoutMs)
{
    std::unique_ptr<LocalSocketConnection> connection(new LocalSocketConnection);
    QLocalSocket& socket = connection->m_socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    // connectToServer may already have connected, and only otherwise is a wait needed.
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(timeoutMs)) {
        socket.abort();
        return nullptr;
    }
    return connection;
}

LocalSocketConnection::~LocalSocketConnection()
{
    m_socket.abort();
}

bool LocalSocketConnection::write(const QByteArray& bytes, int timeoutMs)
{
    if (m_socket.write(bytes) != bytes.size()) {
        m_socket.abort();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (m_socket.bytesToWrite() > 0) {
        // The limit covers the whole drain, not each wait: with 500 ms given and 300 already
        // spent, the next wait gets 200.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !m_socket.waitForBytesWritten(left)) {
            m_socket.abort();
            return false;
        }
    }
    return true;
}

bool LocalSocketConnection::isConnected() const
{
    return m_socket.state() == QLocalSocket::ConnectedState;
}
