#pragma once
// A web page kept as a small model in place of a browser: the page is fetched over HTTP(S) and only
// its text inputs are kept, to be set and read by name. A fetch that fails, takes longer than its
// time-out in total, is larger than kTextAnswerMaxBytes, is redirected to another scheme, host or port,
// or is answered with anything other than 2xx leaves no document; so does any address that is not http
// or https. The network module is loaded by the first fetch (platform/NetworkLibrary.h), not by the
// page's construction: a page that cannot load it fails that fetch.

#include "platform/DownloadLimits.h"
#include "platform/HtmlInputs.h"
#include "platform/NetworkModule.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

inline constexpr int kPageFetchTimeoutMs = kDownloadTimeoutMs;

class HtmlPage : public QObject {
    Q_OBJECT
public:
    explicit HtmlPage(QObject* parent = nullptr);
    ~HtmlPage() override;

    // Starts fetching; a fetch still running is dropped. The document changes when it ends.
    void load(const QUrl& url, int timeoutMs = kPageFetchTimeoutMs);
    bool isLoading() const { return fetcher_ && fetcher_->isFetching(); }

    bool hasDocument() const { return hasDocument_; }
    QUrl url() const { return url_; }
    // The document's text inputs in document order; empty without a document.
    QList<HtmlInput>& inputs() { return inputs_; }
    const QList<HtmlInput>& inputs() const { return inputs_; }

signals:
    // The fetch ended; ok when a document was loaded.
    void loadFinished(bool ok);

private:
    void onFetched(bool ok, const QByteArray& body);
    // Fails from the event loop, as a fetch would, unless another load came first.
    void failLater(const QUrl& url);
    void fail();

    // Made by the first fetch and kept: the page's fetches share its connections.
    std::unique_ptr<PageFetcher> fetcher_;
    QUrl url_;
    bool hasDocument_ = false;
    QList<HtmlInput> inputs_;
};
