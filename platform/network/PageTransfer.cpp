/*
 * Runs one GET at a time and reports each fetch once through the done callback. fetch cancels any
 * earlier reply, then ties the reply's header, data and finished signals and a single-shot
 * deadline to shared state: m_reply is the live reply, m_body the data so far, and m_refused marks
 * a fetch already condemned. Signals from a reply that is no longer m_reply are ignored, so an old
 * fetch cannot touch a newer one.
 */
#include "platform/network/PageTransfer.h"

#include "platform/DownloadLimits.h"

#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <utility>

PageTransfer::PageTransfer(PageFetchDone done) : m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    // The deadline bounds the whole fetch, while setTransferTimeout only bounds a stall with no
    // data.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            refuse(m_reply);
    });
}

PageTransfer::~PageTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void PageTransfer::cancel()
{
    if (m_reply) {
        QNetworkReply* old = m_reply;
        m_reply = nullptr;
        // Disconnected before the abort, so a finished signal the abort emits never reaches
        // onFinished, and done is not called for a cancelled fetch.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_deadline.stop();
    m_body.clear();
    m_refused = false;
}

void PageTransfer::fetch(const QUrl& url, int timeoutMs)
{
    cancel();
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    reply->setReadBufferSize(kDownloadReadBufferBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply == m_reply && length.isValid() && length.toLongLong() > kTextAnswerMaxBytes)
            refuse(reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    m_deadline.start(timeoutMs);
}

void PageTransfer::onReadyRead(QNetworkReply* reply)
{
    if (reply != m_reply)
        return;
    // Read even after a refusal so that the reply's buffer empties; the data is then dropped.
    const QByteArray data = reply->readAll();
    if (m_refused)
        return;
    if (m_body.size() + data.size() > kTextAnswerMaxBytes) {
        refuse(reply);
        return;
    }
    m_body += data;
}

void PageTransfer::refuse(QNetworkReply* reply)
{
    // The fetch ends as a failed one; the abort runs from the event loop, outside the reply's signals.
    m_refused = true;
    m_body.clear();
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void PageTransfer::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;
    // Takes any data that came in with the finish.
    onReadyRead(reply);
    m_reply = nullptr;
    m_deadline.stop();
    const QByteArray body = std::exchange(m_body, {});
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A refusal fails the fetch even when the reply itself shows no error.
    const bool ok = !m_refused && reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    // Last, through a copy: the page may start its next fetch, or delete this, from there.
    const PageFetchDone done = m_done;
    done(ok, ok ? body : QByteArray());
}
