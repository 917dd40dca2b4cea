#pragma once
// A connection to another program's local socket (platform/CopyDataTarget.h), as the network module
// makes it: the write waits a bounded time, so a hung receiver cannot freeze the sender, and a write
// not done whole in time drops the connection, so no partial frame is ever followed by another.

#include "platform/NetworkModule.h"

#include <QtNetwork/QLocalSocket>

class LocalSocketConnection : public LocalConnection {
public:
    // The socket at path once connected, or null when nothing answers within the time.
    static std::unique_ptr<LocalConnection> connectTo(const QString& path, int timeoutMs);

    ~LocalSocketConnection() override;

    bool write(const QByteArray& bytes, int timeoutMs) override;
    bool isConnected() const override;

private:
    LocalSocketConnection() = default;

    QLocalSocket m_socket;
};
