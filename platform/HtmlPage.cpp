#include "platform/HtmlPage.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <utility>

HtmlPage::HtmlPage(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this))
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (reply_)
            refuse(reply_);
    });
}

HtmlPage::~HtmlPage()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void HtmlPage::load(const QUrl& url, int timeoutMs)
{
    if (reply_) {
        QNetworkReply* old = reply_;
        reply_ = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    deadline_.stop();
    body_.clear();
    refused_ = false;
    url_ = url;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        // Reported from the event loop, as a fetch would be.
        QTimer::singleShot(0, this, [this, url] {
            if (!reply_ && url_ == url)
                fail();
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    reply->setReadBufferSize(kDownloadReadBufferBytes);
    reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply == reply_ && length.isValid() && length.toLongLong() > kTextAnswerMaxBytes)
            refuse(reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    deadline_.start(timeoutMs);
}

void HtmlPage::onReadyRead(QNetworkReply* reply)
{
    if (reply != reply_)
        return;
    const QByteArray data = reply->readAll();
    if (refused_)
        return;
    if (body_.size() + data.size() > kTextAnswerMaxBytes) {
        refuse(reply);
        return;
    }
    body_ += data;
}

void HtmlPage::refuse(QNetworkReply* reply)
{
    // The fetch ends as a failed one; the abort runs from the event loop, outside the reply's signals.
    refused_ = true;
    body_.clear();
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void HtmlPage::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != reply_)
        return;
    onReadyRead(reply);
    reply_ = nullptr;
    deadline_.stop();
    const QByteArray body = std::exchange(body_, {});
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (refused_ || reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        fail();
        return;
    }
    inputs_ = parseTextInputs(QString::fromUtf8(body));
    hasDocument_ = true;
    emit loadFinished(true);
}

void HtmlPage::fail()
{
    hasDocument_ = false;
    inputs_.clear();
    emit loadFinished(false);
}
