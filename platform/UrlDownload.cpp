#include "platform/UrlDownload.h"

#include "platform/SaveFileCommit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcDownload, "kcv.download", QtInfoMsg)

HRESULT IDownloadCallback::OnProgress(DWORD progress, DWORD progressMax, DWORD statusCode,
                                      const QString& statusText)
{
    qCDebug(lcDownload, "%lu, %lu, %lu, %s", static_cast<unsigned long>(progress),
            static_cast<unsigned long>(progressMax), static_cast<unsigned long>(statusCode),
            qUtf8Printable(statusText));
    return S_OK;
}

namespace {

DWORD toDword(qint64 value)
{
    return DWORD(std::clamp<qint64>(value, 0, 0xFFFFFFFFll));
}

// Hands notifications from the worker to the callback on the thread that owns `context`.
struct Notifier {
    QObject* context = nullptr;
    IDownloadCallback* callback = nullptr;

    void progress(DWORD progress, DWORD progressMax, DWORD code, const QString& text) const
    {
        if (!callback)
            return;
        QMetaObject::invokeMethod(
            context,
            [cb = callback, progress, progressMax, code, text] {
                cb->OnProgress(progress, progressMax, code, text);
            },
            Qt::QueuedConnection);
    }
    void contentLength(DWORD length) const
    {
        if (!callback)
            return;
        QMetaObject::invokeMethod(
            context, [cb = callback, length] { cb->OnContentLength(length); }, Qt::QueuedConnection);
    }
};

QNetworkRequest makeRequest(const QUrl& url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    return request;
}

bool isRedirect(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && reply->hasRawHeader("Location");
}

DWORD probeContentLength(QNetworkAccessManager& manager, const QUrl& url, int timeoutMs)
{
    QNetworkRequest request = makeRequest(url, timeoutMs);
    request.setRawHeader("User-Agent", "HTTP Download");
    QNetworkReply* reply = manager.get(request);
    DWORD length = 0;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (isRedirect(reply))
            return;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            bool ok = false;
            const qint64 value = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
            if (ok)
                length = toDword(value);
        }
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    // Only the headers were wanted; aborting outside the reply's own signal keeps it consistent.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    if (!reply->isFinished())
        reply->abort();
    delete reply;
    return length;
}

HRESULT resultOf(QNetworkReply::NetworkError error)
{
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
            return INET_E_CANNOT_CONNECT;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:  // what the transfer time-out reports
            return INET_E_CONNECTION_TIMEOUT;
        case QNetworkReply::ContentNotFoundError:
            return INET_E_RESOURCE_NOT_FOUND;
        default:
            return INET_E_DOWNLOAD_FAILURE;
    }
}

HRESULT runDownload(const UrlDownloadRequest& job, const Notifier& notify)
{
    const QUrl url(job.url);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        qCDebug(lcDownload) << "invalid download URL" << urlForTrace(job.url);
        return INET_E_INVALID_URL;
    }
    const QString shown = urlForTrace(job.url);
    notify.progress(0, 0, BINDSTATUS_FINDINGRESOURCE, url.host());
    notify.progress(0, 0, BINDSTATUS_CONNECTING, url.host());
    notify.progress(0, 0, BINDSTATUS_SENDINGREQUEST, QString());

    QNetworkAccessManager manager;
    if (job.probeContentLength)
        notify.contentLength(probeContentLength(manager, url, job.timeoutMs));

    QSaveFile file(job.localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcDownload) << "cannot write" << job.localPath << file.errorString();
        return E_ACCESSDENIED;
    }

    QNetworkReply* reply = manager.get(makeRequest(url, job.timeoutMs));
    bool headersSeen = false;
    bool writeFailed = false;
    qint64 received = 0;
    const auto store = [&] {
        if (!reply->isOpen())
            return;
        const QByteArray data = reply->readAll();
        if (writeFailed || data.isEmpty())
            return;
        if (file.write(data) != data.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        received += data.size();
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        notify.progress(0, 0, BINDSTATUS_REDIRECTING, target.toDisplayString(QUrl::RemoveUserInfo));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (headersSeen || isRedirect(reply))
            return;
        headersSeen = true;
        notify.progress(0, 0, BINDSTATUS_MIMETYPEAVAILABLE,
                        reply->header(QNetworkRequest::ContentTypeHeader).toString());
        notify.progress(0, 0, BINDSTATUS_BEGINDOWNLOADDATA, shown);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, store);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 done, qint64 total) {
        if (done > 0)
            notify.progress(toDword(done), toDword(total), BINDSTATUS_DOWNLOADINGDATA, shown);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    store();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    HRESULT result = S_OK;
    if (writeFailed) {
        qCDebug(lcDownload) << "cannot write" << job.localPath << file.errorString();
        result = E_FAIL;
    } else if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcDownload) << "download of" << shown << "failed:" << reply->error() << "status" << status;
        result = resultOf(reply->error());
    } else if (status < 200 || status > 299) {
        // An error page is not the file, whatever its body.
        qCDebug(lcDownload) << "download of" << shown << "answered" << status;
        result = status == 404 ? INET_E_RESOURCE_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    } else if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
               length.isValid() && length.toLongLong() != received) {
        // A connection closed early can end without an error: the body is short of its stated length.
        qCDebug(lcDownload) << "download of" << shown << "ended after" << received << "of"
                            << length.toLongLong();
        result = INET_E_DOWNLOAD_FAILURE;
    }
    delete reply;

    if (FAILED(result)) {
        file.cancelWriting();
        return result;
    }
    if (!commitWhole(file)) {
        qCDebug(lcDownload) << "cannot write" << job.localPath << file.errorString();
        return E_FAIL;
    }
    notify.progress(toDword(received), toDword(received), BINDSTATUS_ENDDOWNLOADDATA, shown);
    return S_OK;
}

}  // namespace

QString urlForTrace(const QString& url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo);
}

QThread* StartDownloadThread(const UrlDownloadRequest& request, IDownloadCallback* callback, HRESULT* result)
{
    *result = E_FAIL;
    auto notify = std::make_shared<Notifier>();
    notify->callback = callback;
    QThread* thread = QThread::create([request, result, notify] { *result = runDownload(request, *notify); });
    thread->setObjectName("download");
    // The thread object itself lives on the caller's thread: calls queued to it run there.
    notify->context = thread;
    thread->start();
    return thread;
}

BOOL WaitForThreadWithMessagePump(QThread* thread)
{
    if (!thread || thread == QThread::currentThread() || (!thread->isRunning() && !thread->isFinished()))
        return FALSE;
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    QCoreApplication::sendPostedEvents(thread, QEvent::MetaCall);
    return TRUE;
}

HRESULT DownloadToFileWithMessagePump(const UrlDownloadRequest& request, IDownloadCallback* callback)
{
    HRESULT result = E_FAIL;
    QThread* thread = StartDownloadThread(request, callback, &result);
    const BOOL waited = WaitForThreadWithMessagePump(thread);
    delete thread;
    return waited ? result : E_FAIL;
}
