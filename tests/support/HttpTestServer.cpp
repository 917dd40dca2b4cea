/*
 * Runs the scripted server on a QThread of its own. The constructor starts the thread, moves a
 * host object onto it and, blocking until done, creates a listening QTcpServer there, then reads
 * back its port. Each connection accumulates bytes until parseRequest yields a whole request. The
 * request is then logged and its answer looked up in the Shared table under the mutex, and answer
 * writes it in one of several modes. The test thread reaches Shared only through the locked
 * accessors, and shutDown deletes the host's children on the server thread before stopping it.
 */
#include "support/HttpTestServer.h"

#include <QtCore/QHash>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kcvtest {

// Shared between the test thread (setResponse, requests) and the server thread's socket lambdas,
// which hold it by shared_ptr; every access locks mutex.
struct HttpTestServer::Shared {
    mutable QMutex mutex;
    QHash<QByteArray, HttpTestResponse> responses;
    QList<HttpTestRequest> log;
};

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Reads one request from the socket's buffered bytes; false while it is incomplete.
bool parseRequest(QByteArray& buffer, HttpTestRequest& request)
{
    // Headers end at the first empty line; until it has arrived nothing is consumed and the buffer
    // keeps growing across readyRead calls.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting on '\n' leaves '\r' on each line, which trimmed() removes; header lines without a
    // colon are skipped.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.rawPath = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // Example: headers ending at offset 60 with Content-Length 5 need 60 + 4 + 5 = 69 buffered
    // bytes; a request without Content-Length has an empty body, and extra bytes stay in the
    // buffer.
    if (buffer.size() < end + 4 + contentLength)
        return false;
    request.body = buffer.mid(end + 4, contentLength);
    buffer.remove(0, end + 4 + contentLength);
    return true;
}

void answer(QTcpSocket* socket, const HttpTestRequest& request, const HttpTestResponse& response)
{
    // Nothing is written and the socket stays open, so the client waits until it gives up or the
    // server shuts down.
    if (response.stallBeforeHeaders)
        return;
    const bool redirect = !response.redirectTo.isEmpty();
    // A redirect overrides status and body: always a 302 with an empty body, and its
    // Content-Length of 0 is sent even when sendContentLength is false.
    const int status = redirect ? 302 : response.status;
    const QByteArray body = redirect ? QByteArray() : response.body;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (redirect)
        head += "Location: " + response.redirectTo + "\r\n";
    // For repeatTo the advertised length is the total to be streamed, not the body's own size.
    const qint64 length = !redirect && response.repeatTo >= 0 ? response.repeatTo : body.size();
    if (response.sendContentLength || redirect)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // HEAD gets the head only; none of the body modes below run.
    if (request.method == "HEAD")
        return void(socket->disconnectFromHost());

    if (!redirect && response.repeatTo >= 0) {
        // The body, or "x" when empty, is doubled until it reaches 64 KiB, so a 3-byte body
        // becomes 3 × 2^15 = 98304 bytes per write.
        QByteArray chunk = body.isEmpty() ? QByteArray("x") : body;
        while (chunk.size() < (64 << 10))
            chunk += chunk;
        // The count is shared because the pump lambda is copied into the connection and also
        // called directly below.
        auto sent = std::make_shared<qint64>(0);
        const qint64 total = response.repeatTo;
        const auto pump = [socket, chunk, sent, total] {
            // Writes only while under 256 KiB are queued; bytesWritten calls the pump again as the
            // client drains them, so memory stays bounded for any repeatTo.
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < (256 << 10) && *sent < total) {
                const qint64 n = std::min<qint64>(chunk.size(), total - *sent);
                socket->write(chunk.constData(), n);
                *sent += n;
            }
            // Disconnects only once the last byte has left the socket's write buffer.
            if (*sent >= total && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
        return;
    }
    if (!redirect && response.trickleMs > 0) {
        // The timer is a child of the socket, so it goes away when the socket is deleted.
        auto* timer = new QTimer(socket);
        auto next = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, next] {
            // Each tick writes one byte; an empty body disconnects on the first tick.
            if (*next < body.size())
                socket->write(body.mid((*next)++, 1));
            if (*next >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(response.trickleMs);
        return;
    }
    // Writes the prefix and flushes it but never disconnects, so the connection stays open.
    if (response.stallAfter >= 0) {
        socket->write(body.left(response.stallAfter));
        socket->flush();
        return;
    }
    // cutAfter sends a prefix while the head keeps the full Content-Length, so the client sees a
    // body shorter than announced.
    socket->write(response.cutAfter >= 0 ? body.left(response.cutAfter) : body);
    socket->disconnectFromHost();
}

}  // namespace

HttpTestResponse HttpTestResponse::ok(const QByteArray& body)
{
    HttpTestResponse response;
    response.body = body;
    return response;
}

// Searches in arrival order, so the first of repeated headers is returned.
QByteArray HttpTestRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpTestServer::HttpTestServer() : shared_(std::make_shared<Shared>())
{
    // The thread and host are owned by raw pointer and deleted in shutDown.
    thread_ = new QThread;
    thread_->setObjectName("HttpTestServer");
    thread_->start();
    auto* host = new QObject;
    host->moveToThread(thread_);
    host_ = host;

    std::shared_ptr<Shared> shared = shared_;
    // BlockingQueuedConnection makes the constructor wait until the server thread has tried to
    // listen, so port_ is final when it is checked below.
    QMetaObject::invokeMethod(
        host,
        [this, host, shared] {
            auto* server = new QTcpServer(host);
            // Port 0 lets the system pick a free port; on failure port_ stays 0 and the
            // constructor throws.
            if (!server->listen(QHostAddress::LocalHost, 0))
                return;
            port_ = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, server, [server, shared] {
                // Several connections may be pending at one signal, so all of them are taken.
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    // Each socket has its own buffer, so partial requests on different connections
                    // never mix.
                    auto buffer = std::make_shared<QByteArray>();
                    // Sockets belong to the server and delete themselves on disconnect; any still
                    // open go with the server in shutDown.
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, shared] {
                        *buffer += socket->readAll();
                        HttpTestRequest request;
                        if (!parseRequest(*buffer, request))
                            return;
                        HttpTestResponse response;
                        {
                            // Logging and lookup share one lock, and the response is copied out,
                            // so answer runs without holding it.
                            QMutexLocker lock(&shared->mutex);
                            shared->log.append(request);
                            const auto it = shared->responses.constFind(request.rawPath);
                            if (it != shared->responses.constEnd()) {
                                response = *it;
                            } else {
                                // Unknown paths get a 404 with the body "not found".
                                response.status = 404;
                                response.body = "not found";
                            }
                        }
                        // One answer per connection; later bytes on it are ignored.
                        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                        answer(socket, request, response);
                    });
                }
            });
        },
        Qt::BlockingQueuedConnection);
    // A throwing constructor never runs the destructor, so the thread is stopped here first.
    if (port_ == 0) {
        shutDown();
        throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1");
    }
}

HttpTestServer::~HttpTestServer()
{
    shutDown();
}

void HttpTestServer::shutDown()
{
    // Server and sockets belong to the host and go on its thread; a stalled connection closes with them.
    QObject* host = host_;
    QMetaObject::invokeMethod(
        host,
        [host] {
            // The list is copied first because deleting a child removes it from the host's
            // children.
            const QObjectList children = host->children();
            qDeleteAll(children);
        },
        Qt::BlockingQueuedConnection);
    // The thread is stopped only after the host's children are gone; the host is then deleted from
    // this thread.
    thread_->quit();
    thread_->wait();
    delete host_;
    delete thread_;
}

QByteArray HttpTestServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(port_);
}

void HttpTestServer::setResponse(const QByteArray& rawPath, const HttpTestResponse& response)
{
    QMutexLocker lock(&shared_->mutex);
    shared_->responses.insert(rawPath, response);
}

void HttpTestServer::removeResponse(const QByteArray& rawPath)
{
    QMutexLocker lock(&shared_->mutex);
    shared_->responses.remove(rawPath);
}

QList<HttpTestRequest> HttpTestServer::requests() const
{
    QMutexLocker lock(&shared_->mutex);
    return shared_->log;
}

int HttpTestServer::requestCount(const QByteArray& rawPath) const
{
    QMutexLocker lock(&shared_->mutex);
    int n = 0;
    for (const HttpTestRequest& request : shared_->log)
        n += request.rawPath == rawPath;
    return n;
}

void HttpTestServer::clearRequests()
{
    QMutexLocker lock(&shared_->mutex);
    shared_->log.clear();
}

}  // namespace kcvtest
