#pragma once
// One download on its worker thread, as platform/UrlDownload.h promises it: the reply's notifications,
// the timers and the final answer all work on the same state (bytes received, the room left on the
// disk, why the transfer stopped), which lives here as members, and each phase of the transfer is a
// method of its own. The network module runs it on the download's thread for platform/UrlDownload.cpp;
// the file it writes is the program's (DownloadFile).

#include "platform/NetworkModule.h"

#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

Q_DECLARE_LOGGING_CATEGORY(lcDownload)

class QNetworkReply;

class DownloadTransfer {
public:
    // The whole download of job on the calling thread, which runs its own event loop meanwhile.
    static HRESULT run(const UrlDownloadRequest& job, const DownloadNotifier& notify, DownloadFile& file);

    DownloadTransfer(const DownloadTransfer&) = delete;
    DownloadTransfer& operator=(const DownloadTransfer&) = delete;

private:
    enum class Stop { None, WriteFailed, TooLarge, TooSlow, Overdue, DiskFull, Cancelled };

    DownloadTransfer(const UrlDownloadRequest& job, const DownloadNotifier& notify, DownloadFile& file,
                     const QUrl& url);

    HRESULT transfer();
    // What the body may still take of its disk, asked again as the body grows.
    void measureRoom();
    void startReply();
    void startTimers();
    void waitForReply();
    // The notifications of the reply.
    void onHeaders();
    void onRateCheck();
    // Writes what the reply holds to the file, within the bounds.
    void store();
    // Ends the transfer for the first reason given.
    void stopWith(Stop why);
    HRESULT outcome() const;
    HRESULT finish(HRESULT result);

    const UrlDownloadRequest& m_job;
    const DownloadNotifier& m_notify;
    const DownloadLimits& m_limits;
    const QUrl m_url;
    const QString m_shown;
    QNetworkAccessManager m_manager;
    // Bound to its folder (and to job.within) from its opening to the rename.
    DownloadFile& m_file;
    const QString m_folder;
    // What the body may still take of its disk before the free space left would pass its bound;
    // -1: no bound. Space that others take counts, space they free does not widen it.
    qint64 m_room = -1;
    qint64 m_writtenSinceCheck = 0;
    QNetworkReply* m_reply = nullptr;
    Stop m_stop = Stop::None;
    bool m_headersSeen = false;
    qint64 m_received = 0;
    qint64 m_peakBuffered = 0;
    QEventLoop m_loop;
    QTimer m_deadline;
    QTimer m_rateCheck;
    qint64 m_receivedAtWindowStart = 0;
    QTimer m_cancelCheck;
};
