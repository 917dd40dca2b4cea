// A stand-in for the outside map viewer, for tests only: it owns the "KSV_MapViewer" window socket,
// logs each copy-data frame to "KSV_MapViewer.log" beside itself and ends on the close message.
// Log lines: "pid <n>", "listening", then "<dwData as 0x....> <byte count> <bytes>" per frame.

#include "platform/CopyDataTarget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <memory>

namespace {

constexpr quint32 kCloseCode = 0x9998;
// Ends on its own when a test forgot it.
constexpr int kLifetimeMs = 120000;

QFile* logFile = nullptr;

void logLine(const QByteArray& line)
{
    logFile->write(line + '\n');
    logFile->flush();
}

// Reads whole frames off one connection; true when a close frame came.
bool readFrames(QLocalSocket* socket, QByteArray& pending)
{
    pending += socket->readAll();
    bool close = false;
    while (pending.size() >= 8) {
        const quint32 code = qFromLittleEndian<quint32>(pending.constData());
        const quint32 count = qFromLittleEndian<quint32>(pending.constData() + 4);
        if (quint64(pending.size()) < 8 + quint64(count))
            break;
        const QByteArray data = pending.mid(8, qsizetype(count));
        pending.remove(0, 8 + qsizetype(count));
        logLine("0x" + QByteArray::number(code, 16) + ' ' + QByteArray::number(count) + ' ' + data);
        close = close || code == kCloseCode;
    }
    return close;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QFile log(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KSV_MapViewer.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    logFile = &log;
    logLine("pid " + QByteArray::number(QCoreApplication::applicationPid()));

    const QString path = copyDataSocketPath(QStringLiteral("KSV_MapViewer"));
    if (path.isEmpty())
        return 3;
    QLocalServer::removeServer(path);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path))
        return 4;
    logLine("listening");

    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, pending] {
                if (readFrames(socket, *pending))
                    QCoreApplication::quit();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    QTimer::singleShot(kLifetimeMs, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    server.close();
    return rc;
}
