/*
 * Runs one HTTP or HTTPS download into a DownloadFile on the calling thread, inside a local event
 * loop. run checks the URL, and transfer then steps through the phases in order: progress notices,
 * an optional length probe, opening the file, measuring disk room, starting the reply and timers,
 * waiting, judging the outcome, and committing or discarding. The reply's signals and the
 * deadline, rate and cancel timers all report through stopWith, which keeps only the first reason
 * and aborts from the event loop. The received count, the room left and the stop reason are shared
 * members that outcome reads once the loop ends.
 */
#include "platform/network/DownloadTransfer.h"

#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>

// The module's own category of the same name: the logging rules reach both.
Q_LOGGING_CATEGORY(lcDownload, "kcv.download", QtInfoMsg)

namespace {

// The free space is asked for again after this much of the body has been written.
constexpr qint64 kDiskSpaceCheckBytes = qint64(1) << 20;

bool cancelled(const UrlDownloadRequest& job)
{
    // A null cancel flag means the download is never cancelled.
    return job.cancel && job.cancel->load();
}

DWORD toDword(qint64 value)
{
    // A total of -1, sent when it is unknown, gives 0, and 5 GiB gives 0xFFFFFFFF.
    return DWORD(std::clamp<qint64>(value, 0, 0xFFFFFFFFll));
}

QNetworkRequest makeRequest(const QUrl& url, const DownloadLimits& limits)
{
    QNetworkRequest request(url);
    // The cache is bypassed both ways, so each request goes to the network and nothing is stored.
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
    // Headers of a redirect hop are ignored by both header handlers; only the final answer counts.
    return status >= 300 && status < 400 && reply->hasRawHeader("Location");
}

// Returns the declared length of a 200 answer. Any other status, a missing or unparseable header,
// the time-out or a cancel gives 0. The loop ends at the first final headers, at the finish, at
// the deadline or at a cancel poll.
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
    // The loop is entered only when there is something left to wait for.
    if (!reply->isFinished() && !cancelled(job))
        loop.exec();
    // Aborting outside the reply's own signal keeps it consistent.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    if (!reply->isFinished())
        reply->abort();
    // The reply is deleted right away, so the lambdas that capture locals cannot outlive this
    // frame.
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

}  // namespace

HRESULT DownloadTransfer::run(const UrlDownloadRequest& job, const DownloadNotifier& notify,
                              DownloadFile& file)
{
    const QUrl url(job.url);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        qCDebug(lcDownload) << "invalid download URL" << urlForTrace(job.url);
        return INET_E_INVALID_URL;
    }
    DownloadTransfer transfer(job, notify, file, url);
    return transfer.transfer();
}

DownloadTransfer::DownloadTransfer(const UrlDownloadRequest& job, const DownloadNotifier& notify,
                                   DownloadFile& file, const QUrl& url)
    : m_job(job),
      m_notify(notify),
      m_limits(job.limits),
      m_url(url),
      m_shown(urlForTrace(job.url)),
      m_file(file),
      m_folder(QFileInfo(job.localPath).absolutePath())
{
}

HRESULT DownloadTransfer::transfer()
{
    m_notify.progress(0, 0, BINDSTATUS_FINDINGRESOURCE, m_url.host());
    m_notify.progress(0, 0, BINDSTATUS_CONNECTING, m_url.host());
    m_notify.progress(0, 0, BINDSTATUS_SENDINGREQUEST, QString());

    // A cancel during the probe returns E_ABORT before the file is opened.
    if (m_job.probeContentLength)
        m_notify.contentLength(probeContentLength(m_manager, m_url, m_job));
    if (cancelled(m_job))
        return E_ABORT;

    if (!m_file.open()) {
        qCDebug(lcDownload) << "cannot write" << m_job.localPath << m_file.errorString();
        return E_ACCESSDENIED;
    }
    // Room is measured before the reply so that onHeaders can set the declared length against it.
    measureRoom();
    startReply();
    // startReply must come first: the timer connections use m_reply as their context object.
    startTimers();
    waitForReply();
    // The outcome is read before the reply is deleted.
    const HRESULT result = outcome();
    delete m_reply;
    m_reply = nullptr;
    return finish(result);
}

void DownloadTransfer::measureRoom()
{
    // A keepFreeBytes of zero or less leaves m_room at -1, which means no bound.
    if (m_limits.keepFreeBytes <= 0)
        return;
    const qint64 available = m_file.availableBytes();
    // A negative value means the free space is unknown, and the previous room is kept.
    if (available >= 0) {
        const qint64 measured = std::max<qint64>(0, available - m_limits.keepFreeBytes);
        // With 100 MB free and 10 MB to keep, the room is 90. After 1 MB is written and others
        // take 4 MB, 95 MB is free: min(85, 89) gives 85. If others free space instead, the room
        // stays at 89.
        m_room =
            m_room < 0 ? measured : std::min(measured, std::max<qint64>(0, m_room - m_writtenSinceCheck));
    }
    // From here store counts the bytes written since this measurement.
    m_writtenSinceCheck = 0;
}

void DownloadTransfer::startReply()
{
    m_reply = m_manager.get(makeRequest(m_url, m_limits));
    // Beyond this the network layer stops reading from the server until the body is written.
    m_reply->setReadBufferSize(kDownloadReadBufferBytes);
    // Each connection uses m_reply as its context, so it ends when the reply is deleted.
    QObject::connect(m_reply, &QNetworkReply::redirected, m_reply, [this](const QUrl& target) {
        m_notify.progress(0, 0, BINDSTATUS_REDIRECTING, target.toDisplayString(QUrl::RemoveUserInfo));
    });
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, [this] { onHeaders(); });
    QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [this] { store(); });
    QObject::connect(m_reply, &QNetworkReply::downloadProgress, m_reply, [this](qint64 done, qint64 total) {
        if (done > 0 && m_stop == Stop::None)
            m_notify.progress(toDword(done), toDword(total), BINDSTATUS_DOWNLOADINGDATA, m_shown);
    });
    // An abort scheduled by stopWith also emits finished, which ends the loop.
    QObject::connect(m_reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
}

void DownloadTransfer::startTimers()
{
    m_deadline.setSingleShot(true);
    // Never before its time: a deadline shared by several downloads has passed when this one ends.
    m_deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_deadline, &QTimer::timeout, m_reply, [this] { stopWith(Stop::Overdue); });
    // A totalMs of zero or less sets no overall deadline.
    if (m_limits.totalMs > 0)
        m_deadline.start(m_limits.totalMs);
    QObject::connect(&m_rateCheck, &QTimer::timeout, m_reply, [this] { onRateCheck(); });
    // Every windowMs, at least minBytesPerWindow new bytes must have arrived.
    if (m_limits.minBytesPerWindow > 0 && m_limits.windowMs > 0)
        m_rateCheck.start(m_limits.windowMs);
    QObject::connect(&m_cancelCheck, &QTimer::timeout, m_reply, [this] {
        if (cancelled(m_job))
            stopWith(Stop::Cancelled);
    });
    m_cancelCheck.start(kDownloadCancelPollMs);
}

void DownloadTransfer::waitForReply()
{
    if (!m_reply->isFinished())
        m_loop.exec();
    m_deadline.stop();
    m_rateCheck.stop();
    m_cancelCheck.stop();
    // This drains bytes left after finished. Once the transfer has stopped, nothing more is
    // written.
    if (m_stop == Stop::None)
        store();
    if (m_job.stats)
        *m_job.stats = {m_peakBuffered, m_received};
}

void DownloadTransfer::onHeaders()
{
    // Only the first final headers are handled.
    if (m_headersSeen || isRedirect(m_reply))
        return;
    m_headersSeen = true;
    // Set again once the body begins, so that the bound reaches the connection itself.
    m_reply->setReadBufferSize(kDownloadReadBufferBytes);
    // The bound is checked before the room: a declared 2 GB against a 1 GB maxBytes is TooLarge
    // even on an empty disk.
    if (const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        length.isValid() && length.toLongLong() > m_limits.maxBytes) {
        qCDebug(lcDownload) << "download of" << m_shown << "declares" << length.toLongLong() << "bytes, bound"
                            << m_limits.maxBytes;
        stopWith(Stop::TooLarge);
        return;
    }
    if (const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        length.isValid() && m_room >= 0 && length.toLongLong() > m_room) {
        qCDebug(lcDownload) << "download of" << m_shown << "declares" << length.toLongLong()
                            << "bytes, room for" << m_room << "in" << m_folder;
        stopWith(Stop::DiskFull);
        return;
    }
    m_notify.progress(0, 0, BINDSTATUS_MIMETYPEAVAILABLE,
                      m_reply->header(QNetworkRequest::ContentTypeHeader).toString());
    m_notify.progress(0, 0, BINDSTATUS_BEGINDOWNLOADDATA, m_shown);
}

void DownloadTransfer::onRateCheck()
{
    // With a 64 KiB minimum, a window that brought 50,000 bytes stops the transfer. The window
    // start advances every tick.
    if (m_received - m_receivedAtWindowStart < m_limits.minBytesPerWindow)
        stopWith(Stop::TooSlow);
    m_receivedAtWindowStart = m_received;
}

void DownloadTransfer::store()
{
    // Returns at once when the reply is closed, for example after an abort.
    if (!m_reply->isOpen())
        return;
    // The peak is taken before readAll empties the buffer.
    m_peakBuffered = std::max(m_peakBuffered, m_reply->bytesAvailable());
    const QByteArray data = m_reply->readAll();
    // Data is read even after a stop, so the buffer drains while nothing is written.
    if (m_stop != Stop::None || data.isEmpty())
        return;
    // With maxBytes 1000, 900 received and a 200-byte chunk, the chunk is refused unwritten.
    if (m_received + data.size() > m_limits.maxBytes) {
        qCDebug(lcDownload) << "download of" << m_shown << "passes its bound of" << m_limits.maxBytes
                            << "bytes";
        stopWith(Stop::TooLarge);
        return;
    }
    if (m_writtenSinceCheck >= kDiskSpaceCheckBytes)
        measureRoom();
    // The room counts only what was written since the last measurement, plus this chunk.
    if (m_room >= 0 && m_writtenSinceCheck + data.size() > m_room) {
        qCDebug(lcDownload) << "download of" << m_shown << "would leave less than" << m_limits.keepFreeBytes
                            << "bytes free in" << m_folder;
        stopWith(Stop::DiskFull);
        return;
    }
    if (!m_file.write(data)) {
        stopWith(Stop::WriteFailed);
        return;
    }
    // The counters advance only after a successful write.
    m_received += data.size();
    m_writtenSinceCheck += data.size();
}

void DownloadTransfer::stopWith(Stop why)
{
    // Later reasons are dropped, so outcome reports the first.
    if (m_stop != Stop::None)
        return;
    m_stop = why;
    // Not from inside the reply's own notification: the abort runs from the event loop.
    QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

HRESULT DownloadTransfer::outcome() const
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A stop reason takes precedence over the reply's error, which after an abort is a
    // cancellation.
    switch (m_stop) {
        case Stop::WriteFailed:
            qCDebug(lcDownload) << "cannot write" << m_job.localPath << m_file.errorString();
            return E_FAIL;
        case Stop::TooLarge:
            return E_FILE_TOO_LARGE;
        case Stop::DiskFull:
            return STG_E_MEDIUMFULL;
        case Stop::Cancelled:
            qCDebug(lcDownload) << "download of" << m_shown << "cancelled after" << m_received << "bytes";
            return E_ABORT;
        case Stop::TooSlow:
        case Stop::Overdue:
            qCDebug(lcDownload) << "download of" << m_shown
                                << (m_stop == Stop::TooSlow ? "too slow:" : "overdue:") << m_received
                                << "bytes received";
            return INET_E_CONNECTION_TIMEOUT;
        case Stop::None:
            break;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        qCDebug(lcDownload) << "download of" << m_shown << "failed:" << m_reply->error() << "status"
                            << status;
        return resultOf(m_reply->error());
    }
    if (status < 200 || status > 299) {
        // An error page is not the file, whatever its body.
        qCDebug(lcDownload) << "download of" << m_shown << "answered" << status;
        // A 404 maps to not found; any other status outside 2xx, such as 500, is a plain failure.
        return status == 404 ? INET_E_RESOURCE_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    }
    // The declared length must equal exactly the bytes written.
    if (const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        length.isValid() && length.toLongLong() != m_received) {
        // A connection closed early can end without an error: the body is short of its stated length.
        qCDebug(lcDownload) << "download of" << m_shown << "ended after" << m_received << "of"
                            << length.toLongLong();
        return INET_E_DOWNLOAD_FAILURE;
    }
    return S_OK;
}

HRESULT DownloadTransfer::finish(HRESULT result)
{
    // A failure discards the partial file. A failed commit returns E_FAIL without the end notice.
    if (FAILED(result)) {
        m_file.discard();
        return result;
    }
    if (!m_file.commit()) {
        qCDebug(lcDownload) << "cannot write" << m_job.localPath << m_file.errorString();
        return E_FAIL;
    }
    m_notify.progress(toDword(m_received), toDword(m_received), BINDSTATUS_ENDDOWNLOADDATA, m_shown);
    return S_OK;
}
