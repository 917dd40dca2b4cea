#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 (port chosen by the system) that runs on a thread of its
// own, so that code under test may block or wait in an event loop while it is served. Answers are
// set per raw request path (the path as it stands on the request line, "%20" and query included);
// unknown paths get 404. Every connection gets one answer and is closed, unless the answer stalls.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPair>

#include <memory>

class QObject;
class QThread;

namespace kcvtest {

struct HttpTestResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // sent after the status line, in order
    bool sendContentLength = true;                 // without it, the closed connection ends the body
    qsizetype cutAfter = -1;    // close the connection after this many body bytes (Content-Length stays)
    qsizetype stallAfter = -1;  // after this many body bytes send nothing more and keep the connection
    bool stallBeforeHeaders = false;  // read the request, answer nothing, keep the connection
    QByteArray redirectTo;            // a 302 to this location instead of the body
    // The body sent over and over until this many bytes have gone, as fast as the client takes them
    // (an answer without end, bounded so that the server stops by itself); Content-Length gives this size.
    qint64 repeatTo = -1;
    int trickleMs = 0;  // the body one byte every trickleMs milliseconds

    static HttpTestResponse ok(const QByteArray& body);
};

struct HttpTestRequest {
    QByteArray method;
    QByteArray rawPath;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, any case; empty when missing.
    QByteArray header(const QByteArray& name) const;
};

class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QByteArray baseUrl() const;

    void setResponse(const QByteArray& rawPath, const HttpTestResponse& response);
    void setBody(const QByteArray& rawPath, const QByteArray& body)
    {
        setResponse(rawPath, HttpTestResponse::ok(body));
    }
    void removeResponse(const QByteArray& rawPath);

    // Requests in the order they were read completely.
    QList<HttpTestRequest> requests() const;
    int requestCount(const QByteArray& rawPath) const;
    void clearRequests();

    struct Shared;

private:
    void shutDown();

    std::shared_ptr<Shared> shared_;
    QThread* thread_ = nullptr;
    QObject* host_ = nullptr;
    quint16 port_ = 0;
};

}  // namespace kcvtest
