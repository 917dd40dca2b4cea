/*
 * Runs one fetch at a time through a PageFetcher made on first use, and turns each result either
 * into the page's text inputs or into an empty document, reporting it through loadFinished.
 */
#include "platform/HtmlPage.h"

#include "platform/NetworkLibrary.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

HtmlPage::HtmlPage(QObject* parent) : QObject(parent) {}

HtmlPage::~HtmlPage() = default;

void HtmlPage::load(const QUrl& url, int timeoutMs)
{
    // Cancelled before url_ changes, so the previous fetch does not finish into the new address.
    if (fetcher_)
        fetcher_->cancel();
    url_ = url;
    const QString scheme = url.scheme().toLower();
    // Only http or https addresses with a host are fetched; the others fail from the event loop,
    // so a slot connected after load still receives loadFinished(false).
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        failLater(url);
        return;
    }
    if (!fetcher_) {
        const NetworkLibrary& network = NetworkLibrary::shared();
        if (!network.isLoaded()) {
            qWarning().noquote() << "page" << url.toDisplayString(QUrl::RemoveUserInfo)
                                 << "not fetched:" << network.error();
            failLater(url);
            return;
        }
        fetcher_ = network.module()->makePageFetcher(
            [this](bool ok, const QByteArray& body) { onFetched(ok, body); });
    }
    fetcher_->fetch(url, timeoutMs);
}

void HtmlPage::onFetched(bool ok, const QByteArray& body)
{
    if (!ok) {
        fail();
        return;
    }
    // The body is decoded as UTF-8, whatever charset the page itself declares.
    inputs_ = parseTextInputs(QString::fromUtf8(body));
    hasDocument_ = true;
    emit loadFinished(true);
}

void HtmlPage::failLater(const QUrl& url)
{
    QTimer::singleShot(0, this, [this, url] {
        // A later load that started a fetch or changed the address makes this failure stale, and
        // it is dropped.
        if (!isLoading() && url_ == url)
            fail();
    });
}

void HtmlPage::fail()
{
    hasDocument_ = false;
    inputs_.clear();
    emit loadFinished(false);
}
