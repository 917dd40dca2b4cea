#include "platform/UrlDownload.h"

#include "platform/AtomicFile.h"
#include "platform/StateReset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <sys/statvfs.h>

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

DiskSpaceReader& diskSpaceReader()
{
    static DiskSpaceReader reader;
    return reader;
}

const StateReset resetReader([] { diskSpaceReader() = {}; });

qint64 availableBytes(const QString& folder)
{
    if (const DiskSpaceReader& reader = diskSpaceReader())
        return reader(folder);
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// The free space is asked for again after this much of the body has been written.
constexpr qint64 kDiskSpaceCheckBytes = qint64(1) << 20;

bool cancelled(const UrlDownloadRequest& job)
{
    return job.cancel && job.cancel->load();
}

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

QNetworkRequest makeRequest(const QUrl& url, const DownloadLimits& limits)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The server configured is the only one asked: a redirect elsewhere fails the download.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(limits.silenceMs);
    return request;
}

bool isRedirect(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && reply->hasRawHeader("Location");
}

DWORD probeContentLength(QNetworkAccessManager& manager, const QUrl& url, const UrlDownloadRequest& job)
{
    const DownloadLimits& limits = job.limits;
    QNetworkRequest request = makeRequest(url, limits);
    request.setRawHeader("User-Agent", "HTTP Download");
    QNetworkReply* reply = manager.get(request);
    // Only the headers are wanted: nothing of the body is held, and they get one silence time-out in all.
    reply->setReadBufferSize(1);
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
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(limits.silenceMs);
    QTimer cancelCheck;
    QObject::connect(&cancelCheck, &QTimer::timeout, &loop, [&] {
        if (cancelled(job))
            loop.quit();
    });
    cancelCheck.start(kDownloadCancelPollMs);
    if (!reply->isFinished() && !cancelled(job))
        loop.exec();
    // Aborting outside the reply's own signal keeps it consistent.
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
    const DownloadLimits& limits = job.limits;
    if (job.probeContentLength)
        notify.contentLength(probeContentLength(manager, url, job));
    if (cancelled(job))
        return E_ABORT;

    // Bound to its folder (and to job.within) from here to the rename.
    AtomicFile file(job.localPath, job.within);
    if (!file.open()) {
        qCDebug(lcDownload) << "cannot write" << job.localPath << file.errorString();
        return E_ACCESSDENIED;
    }
    // What the body may still take of its disk before the free space left would pass its bound;
    // -1: no bound. Asked again as the body grows: space that others take counts, space they free
    // does not widen it.
    const QString folder = QFileInfo(job.localPath).absolutePath();
    qint64 room = -1;
    qint64 writtenSinceCheck = 0;
    const auto measureRoom = [&] {
        if (limits.keepFreeBytes <= 0)
            return;
        const qint64 available = availableBytes(folder);
        if (available >= 0) {
            const qint64 measured = std::max<qint64>(0, available - limits.keepFreeBytes);
            room = room < 0 ? measured : std::min(measured, std::max<qint64>(0, room - writtenSinceCheck));
        }
        writtenSinceCheck = 0;
    };
    measureRoom();

    QNetworkReply* reply = manager.get(makeRequest(url, limits));
    // Beyond this the network layer stops reading from the server until the body is written.
    reply->setReadBufferSize(kDownloadReadBufferBytes);
    enum class Stop { None, WriteFailed, TooLarge, TooSlow, Overdue, DiskFull, Cancelled };
    Stop stop = Stop::None;
    const auto stopWith = [&](Stop why) {
        if (stop != Stop::None)
            return;
        stop = why;
        // Not from inside the reply's own notification: the abort runs from the event loop.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    bool headersSeen = false;
    qint64 received = 0;
    qint64 peakBuffered = 0;
    const auto store = [&] {
        if (!reply->isOpen())
            return;
        peakBuffered = std::max(peakBuffered, reply->bytesAvailable());
        const QByteArray data = reply->readAll();
        if (stop != Stop::None || data.isEmpty())
            return;
        if (received + data.size() > limits.maxBytes) {
            qCDebug(lcDownload) << "download of" << shown << "passes its bound of" << limits.maxBytes
                                << "bytes";
            stopWith(Stop::TooLarge);
            return;
        }
        if (writtenSinceCheck >= kDiskSpaceCheckBytes)
            measureRoom();
        if (room >= 0 && writtenSinceCheck + data.size() > room) {
            qCDebug(lcDownload) << "download of" << shown << "would leave less than" << limits.keepFreeBytes
                                << "bytes free in" << folder;
            stopWith(Stop::DiskFull);
            return;
        }
        if (!file.write(data)) {
            stopWith(Stop::WriteFailed);
            return;
        }
        received += data.size();
        writtenSinceCheck += data.size();
    };
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        notify.progress(0, 0, BINDSTATUS_REDIRECTING, target.toDisplayString(QUrl::RemoveUserInfo));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (headersSeen || isRedirect(reply))
            return;
        headersSeen = true;
        // Set again once the body begins, so that the bound reaches the connection itself.
        reply->setReadBufferSize(kDownloadReadBufferBytes);
        if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            length.isValid() && length.toLongLong() > limits.maxBytes) {
            qCDebug(lcDownload) << "download of" << shown << "declares" << length.toLongLong()
                                << "bytes, bound" << limits.maxBytes;
            stopWith(Stop::TooLarge);
            return;
        }
        if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            length.isValid() && room >= 0 && length.toLongLong() > room) {
            qCDebug(lcDownload) << "download of" << shown << "declares" << length.toLongLong()
                                << "bytes, room for" << room << "in" << folder;
            stopWith(Stop::DiskFull);
            return;
        }
        notify.progress(0, 0, BINDSTATUS_MIMETYPEAVAILABLE,
                        reply->header(QNetworkRequest::ContentTypeHeader).toString());
        notify.progress(0, 0, BINDSTATUS_BEGINDOWNLOADDATA, shown);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, store);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 done, qint64 total) {
        if (done > 0 && stop == Stop::None)
            notify.progress(toDword(done), toDword(total), BINDSTATUS_DOWNLOADINGDATA, shown);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer deadline;
    deadline.setSingleShot(true);
    // Never before its time: a deadline shared by several downloads has passed when this one ends.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] { stopWith(Stop::Overdue); });
    if (limits.totalMs > 0)
        deadline.start(limits.totalMs);
    QTimer rateCheck;
    qint64 receivedAtWindowStart = 0;
    QObject::connect(&rateCheck, &QTimer::timeout, reply, [&] {
        if (received - receivedAtWindowStart < limits.minBytesPerWindow)
            stopWith(Stop::TooSlow);
        receivedAtWindowStart = received;
    });
    if (limits.minBytesPerWindow > 0 && limits.windowMs > 0)
        rateCheck.start(limits.windowMs);
    QTimer cancelCheck;
    QObject::connect(&cancelCheck, &QTimer::timeout, reply, [&] {
        if (cancelled(job))
            stopWith(Stop::Cancelled);
    });
    cancelCheck.start(kDownloadCancelPollMs);

    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    rateCheck.stop();
    cancelCheck.stop();
    if (stop == Stop::None)
        store();
    if (job.stats)
        *job.stats = {peakBuffered, received};

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    HRESULT result = S_OK;
    if (stop == Stop::WriteFailed) {
        qCDebug(lcDownload) << "cannot write" << job.localPath << file.errorString();
        result = E_FAIL;
    } else if (stop == Stop::TooLarge) {
        result = E_FILE_TOO_LARGE;
    } else if (stop == Stop::DiskFull) {
        result = STG_E_MEDIUMFULL;
    } else if (stop == Stop::Cancelled) {
        qCDebug(lcDownload) << "download of" << shown << "cancelled after" << received << "bytes";
        result = E_ABORT;
    } else if (stop == Stop::TooSlow || stop == Stop::Overdue) {
        qCDebug(lcDownload) << "download of" << shown << (stop == Stop::TooSlow ? "too slow:" : "overdue:")
                            << received << "bytes received";
        result = INET_E_CONNECTION_TIMEOUT;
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
        file.discard();
        return result;
    }
    if (!file.commit()) {
        qCDebug(lcDownload) << "cannot write" << job.localPath << file.errorString();
        return E_FAIL;
    }
    notify.progress(toDword(received), toDword(received), BINDSTATUS_ENDDOWNLOADDATA, shown);
    return S_OK;
}

}  // namespace

void setDiskSpaceReader(DiskSpaceReader reader)
{
    diskSpaceReader() = std::move(reader);
}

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
