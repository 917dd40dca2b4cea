#pragma once
// The fetches of one HtmlPage (platform/HtmlPage.h), as platform/NetworkModule.h promises them: the
// reply's notifications, the deadline and the bound on the body work on the same state, which lives
// here. A fetch that fails, takes longer than its time-out in total, is larger than kTextAnswerMaxBytes,
// is redirected to another scheme, host or port, or is answered with anything other than 2xx ends as a
// failed one.

#include "platform/NetworkModule.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>

class QNetworkReply;

class PageTransfer : public QObject, public PageFetcher {
public:
    explicit PageTransfer(PageFetchDone done);
    ~PageTransfer() override;

    void fetch(const QUrl& url, int timeoutMs) override;
    void cancel() override;
    bool isFetching() const override { return !m_reply.isNull(); }

private:
    void onFinished(QNetworkReply* reply);
    void onReadyRead(QNetworkReply* reply);
    void refuse(QNetworkReply* reply);

    PageFetchDone m_done;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QByteArray m_body;
    bool m_refused = false;
};
