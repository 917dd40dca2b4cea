#include "platform/UrlDownload.h"

#include "platform/DownloadTransfer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QUrl>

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

QString urlForTrace(const QString& url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo);
}

QThread* StartDownloadThread(const UrlDownloadRequest& request, IDownloadCallback* callback, HRESULT* result)
{
    *result = E_FAIL;
    auto notify = std::make_shared<DownloadNotifier>();
    notify->callback = callback;
    QThread* thread =
        QThread::create([request, result, notify] { *result = DownloadTransfer::run(request, *notify); });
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
