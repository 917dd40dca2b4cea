#pragma once
// A web page kept as a small model in place of a browser: the page is fetched over HTTP(S) and only
// its text inputs are kept, to be set and read by name. A fetch that fails, takes longer than its
// time-out in total, is larger than kTextAnswerMaxBytes, is redirected to another scheme, host or port,
// or is answered with anything other than 2xx leaves no document; so does any address that is not http
// or https.

#include "platform/DownloadLimits.h"
#include "platform/HtmlInputs.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

class QNetworkAccessManager;
class QNetworkReply;

inline constexpr int kPageFetchTimeoutMs = kDownloadTimeoutMs;

class HtmlPage : public QObject {
    Q_OBJECT
public:
    explicit HtmlPage(QObject* parent = nullptr);
    ~HtmlPage() override;

    // Starts fetching; a fetch still running is dropped. The document changes when it ends.
    void load(const QUrl& url, int timeoutMs = kPageFetchTimeoutMs);
    bool isLoading() const { return !reply_.isNull(); }

    bool hasDocument() const { return hasDocument_; }
    QUrl url() const { return url_; }
    // The document's text inputs in document order; empty without a document.
    QList<HtmlInput>& inputs() { return inputs_; }
    const QList<HtmlInput>& inputs() const { return inputs_; }

signals:
    // The fetch ended; ok when a document was loaded.
    void loadFinished(bool ok);

private:
    void onFinished(QNetworkReply* reply);
    void onReadyRead(QNetworkReply* reply);
    void refuse(QNetworkReply* reply);
    void fail();

    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    QByteArray body_;
    bool refused_ = false;
    QUrl url_;
    bool hasDocument_ = false;
    QList<HtmlInput> inputs_;
};
