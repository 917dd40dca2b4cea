#pragma once
// HTTP downloads to a file, one worker thread per download, for both programs' update code.
// - The worker owns its QNetworkAccessManager; no HTTP cache is read or written.
// - Any answer other than 2xx, a transport error, a body shorter than announced and a transfer that
//   stalls for longer than the time-out are failures; so is a transfer past one of its DownloadLimits
//   (platform/DownloadLimits.h): a body larger than its bound, declared or sent, a whole transfer longer
//   than its deadline or slower than its minimum rate.
// - Redirects are followed only to the same scheme, host and port.
// - The body is written to a temporary file beside the target as it arrives (the network layer holds
//   kDownloadReadBufferBytes of it at most), and renamed onto the target only on success: a failed or
//   interrupted download never leaves a file, whole or partial.
// - Status notifications are synthesised in the order the classic engine gave them:
//   FINDINGRESOURCE, CONNECTING and SENDINGREQUEST before the request, REDIRECTING on a redirect,
//   MIMETYPEAVAILABLE and BEGINDOWNLOADDATA on the headers, DOWNLOADINGDATA on progress and
//   ENDDOWNLOADDATA at the end. The texts they carry never hold the URL's user-info part.

#include "platform/DownloadCallback.h"
#include "platform/DownloadLimits.h"
#include "platform/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <functional>

class QThread;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_ABORT = HRESULT(0x80004004u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
inline constexpr HRESULT INET_E_INVALID_URL = HRESULT(0x800C0002u);
inline constexpr HRESULT INET_E_CANNOT_CONNECT = HRESULT(0x800C0004u);
inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = HRESULT(0x800C0005u);
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = HRESULT(0x800C0008u);
inline constexpr HRESULT INET_E_CONNECTION_TIMEOUT = HRESULT(0x800C000Bu);
inline constexpr HRESULT E_FILE_TOO_LARGE = HRESULT(0x800700DFu);
inline constexpr HRESULT STG_E_MEDIUMFULL = HRESULT(0x80030070u);
// The program's network module is missing or of another version (ERROR_MOD_NOT_FOUND as an HRESULT):
// the program is incomplete, whatever the server would have answered.
inline constexpr HRESULT E_NETWORK_MODULE = HRESULT(0x8007007Eu);

inline constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

inline constexpr DWORD BINDSTATUS_FINDINGRESOURCE = 1;
inline constexpr DWORD BINDSTATUS_CONNECTING = 2;
inline constexpr DWORD BINDSTATUS_REDIRECTING = 3;
inline constexpr DWORD BINDSTATUS_BEGINDOWNLOADDATA = 4;
inline constexpr DWORD BINDSTATUS_DOWNLOADINGDATA = 5;
inline constexpr DWORD BINDSTATUS_ENDDOWNLOADDATA = 6;
inline constexpr DWORD BINDSTATUS_SENDINGREQUEST = 11;
inline constexpr DWORD BINDSTATUS_MIMETYPEAVAILABLE = 13;

// What a download held at most, for tests: the largest part of the body waiting to be written at once.
struct UrlDownloadStats {
    qint64 peakBufferedBytes = 0;
    qint64 receivedBytes = 0;
};

struct UrlDownloadRequest {
    QString url;        // blanks already written as "%20"
    QString localPath;  // replaced only on success
    // Ask for the size first with a separate GET (User-Agent "HTTP Download") whose body is not read;
    // its Content-Length reaches IDownloadCallback::OnContentLength when the answer is 200.
    bool probeContentLength = false;
    DownloadLimits limits;
    UrlDownloadStats* stats = nullptr;  // filled in when set, before the thread ends
    // Set by the caller, from its own thread, to end the transfer (E_ABORT, no file); it must outlive
    // the download's thread. Seen within kDownloadCancelPollMs.
    const std::atomic<bool>* cancel = nullptr;
    // The folder the file must stay in (the card), empty for none: a localPath whose folder is
    // reached through a link leaving it is not written (E_ACCESSDENIED).
    QString within;
};

inline constexpr int kDownloadCancelPollMs = 50;

// Starts the download on a new, running thread and returns that thread; *result receives the outcome and may
// be read once the thread has ended: INET_E_CONNECTION_TIMEOUT for a silent, slow or overdue transfer,
// E_FILE_TOO_LARGE for a body past its bound, E_NETWORK_MODULE when the network module cannot be loaded. The
// callback (may be null) is called on the calling thread while it waits in WaitForThreadWithMessagePump. The
// caller deletes the thread after the wait.
QThread* StartDownloadThread(const UrlDownloadRequest& request, IDownloadCallback* callback, HRESULT* result);

// Runs the calling thread's event loop until the thread has ended, then delivers the notifications
// still queued for the caller. TRUE when the thread ended; FALSE for a thread that is not running
// (never started) or is the calling thread.
BOOL WaitForThreadWithMessagePump(QThread* thread);

// StartDownloadThread, WaitForThreadWithMessagePump and clean-up in one call.
HRESULT DownloadToFileWithMessagePump(const UrlDownloadRequest& request, IDownloadCallback* callback);

// A URL with its user-info part removed, for traces and status texts (the network module's too).
inline QString urlForTrace(const QString& url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo);
}

// The bytes the user may still write on the disk of a folder, -1 when unknown; tests put a fake in
// place (called on the download's thread; an empty function restores the disk's own figure).
using DiskSpaceReader = std::function<qint64(const QString& folder)>;
void setDiskSpaceReader(DiskSpaceReader reader);
