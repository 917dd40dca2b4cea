#include "platform/HtmlPage.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

HtmlPage::HtmlPage(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

HtmlPage::~HtmlPage()
{
    if (reply_)
        reply_->abort();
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
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void HtmlPage::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != reply_)
        return;
    reply_ = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        fail();
        return;
    }
    inputs_ = parseTextInputs(QString::fromUtf8(reply->readAll()));
    hasDocument_ = true;
    emit loadFinished(true);
}

void HtmlPage::fail()
{
    hasDocument_ = false;
    inputs_.clear();
    emit loadFinished(false);
}
