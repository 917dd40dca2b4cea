/*
 * Runs one download on its own QThread through the shared network module, writing into a
 * TargetFile that wraps AtomicFile. Progress reaches the caller's callback as calls queued to the
 * QThread object, which lives on the caller's thread. StartDownloadThread starts the worker.
 * WaitForThreadWithMessagePump runs the caller's event loop so the queued calls are delivered,
 * then delivers the rest once the thread has ended. DownloadToFileWithMessagePump chains the two
 * and deletes the thread. Free space comes from statvfs unless a test has set a reader.
 */
#include "platform/UrlDownload.h"

#include "platform/AtomicFile.h"
#include "platform/NetworkLibrary.h"
#include "platform/StateReset.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>

#include <sys/statvfs.h>

#include <memory>

Q_LOGGING_CATEGORY(lcDownload, "kcv.download", QtInfoMsg)

namespace {

DiskSpaceReader& diskSpaceReader()
{
    static DiskSpaceReader reader;
    return reader;
}

// Resetting empties the reader, which brings back the statvfs figure.
const StateReset resetReader([] { diskSpaceReader() = {}; });

qint64 availableBytes(const QString& folder)
{
    // A non-empty reader wins; it is looked up again on every call, on the download's thread.
    if (const DiskSpaceReader& reader = diskSpaceReader())
        return reader(folder);
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
    // 4,096,000. A failed statvfs gives -1, meaning unknown.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// The download's file, written through AtomicFile and measured here, so that the test hooks of both
// stay the program's own.
class TargetFile : public DownloadFile {
public:
    explicit TargetFile(const UrlDownloadRequest& job)
        : m_file(job.localPath, job.within), m_folder(QFileInfo(job.localPath).absolutePath())
    {
    }

    bool open() override { return m_file.open(); }
    bool write(const QByteArray& bytes) override { return m_file.write(bytes); }
    bool commit() override { return m_file.commit(); }
    void discard() override { m_file.discard(); }
    QString errorString() const override { return m_file.errorString(); }
    qint64 availableBytes() const override { return ::availableBytes(m_folder); }

private:
    AtomicFile m_file;
    const QString m_folder;
};

// Hands notifications from the worker to the callback on the thread that owns `context`.
class CallbackNotifier : public DownloadNotifier {
public:
    QObject* context = nullptr;
    IDownloadCallback* callback = nullptr;

    void progress(DWORD progress, DWORD progressMax, DWORD code, const QString& text) const override
    {
        if (!callback)
            return;
        // The callback pointer and the arguments are copied into the lambda, which runs later on
        // context's thread.
        QMetaObject::invokeMethod(
            context,
            [cb = callback, progress, progressMax, code, text] {
                cb->OnProgress(progress, progressMax, code, text);
            },
            Qt::QueuedConnection);
    }

    void contentLength(DWORD length) const override
    {
        if (!callback)
            return;
        QMetaObject::invokeMethod(
            context, [cb = callback, length] { cb->OnContentLength(length); }, Qt::QueuedConnection);
    }
};

HRESULT runDownload(const UrlDownloadRequest& job, const DownloadNotifier& notify)
{
    const NetworkLibrary& network = NetworkLibrary::shared();
    // A missing module fails before any file is created, and the trace leaves out the URL's
    // user-info.
    if (!network.isLoaded()) {
        qCWarning(lcDownload) << "download of" << urlForTrace(job.url) << "failed:" << network.error();
        return E_NETWORK_MODULE;
    }
    TargetFile file(job);
    return network.module()->download(job, notify, file);
}

}  // namespace

void setDiskSpaceReader(DiskSpaceReader reader)
{
    diskSpaceReader() = std::move(reader);
}

HRESULT IDownloadCallback::OnProgress(DWORD progress, DWORD progressMax, DWORD statusCode,
                                      const QString& statusText)
{
    qCDebug(lcDownload, "%lu, %lu, %lu, %s", static_cast<unsigned long>(progress),
            static_cast<unsigned long>(progressMax), static_cast<unsigned long>(statusCode),
            qUtf8Printable(statusText));
    return S_OK;
}

QThread* StartDownloadThread(const UrlDownloadRequest& request, IDownloadCallback* callback, HRESULT* result)
{
    *result = E_FAIL;
    auto notify = std::make_shared<CallbackNotifier>();
    notify->callback = callback;
    // The request is copied into the lambda, so the caller's copy need not outlive the call. The
    // notifier is shared so it lives as long as the thread's function. The worker writes *result,
    // and the caller may read it only after the thread has ended.
    QThread* thread = QThread::create([request, result, notify] { *result = runDownload(request, *notify); });
    thread->setObjectName("download");
    // The thread object itself lives on the caller's thread: calls queued to it run there.
    notify->context = thread;
    thread->start();
    return thread;
}

BOOL WaitForThreadWithMessagePump(QThread* thread)
{
    // Gives FALSE for null, for the calling thread itself (waiting on it would never end) and for
    // a thread that was never started.
    if (!thread || thread == QThread::currentThread() || (!thread->isRunning() && !thread->isFinished()))
        return FALSE;
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    // A thread that has already finished has emitted finished already, so the loop is skipped.
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    // Delivers the notifier calls queued to the thread object after the loop quit, so the callback
    // sees every one before this returns.
    QCoreApplication::sendPostedEvents(thread, QEvent::MetaCall);
    return TRUE;
}

HRESULT DownloadToFileWithMessagePump(const UrlDownloadRequest& request, IDownloadCallback* callback)
{
    HRESULT result = E_FAIL;
    QThread* thread = StartDownloadThread(request, callback, &result);
    const BOOL waited = WaitForThreadWithMessagePump(thread);
    delete thread;
    // When the wait fails, result was never written by a worker, so E_FAIL is returned instead.
    return waited ? result : E_FAIL;
}
