#pragma once
// What the programs ask of the network, behind a narrow interface: linked, Qt Network and the Kerberos,
// proxy and resolver libraries it pulls in were mapped and relocated before the first window could show,
// although most runs never go on line. The code that touches Qt Network lives in the module kcv_network
// (platform/network/), which NetworkLibrary loads at the first download, page fetch or connection; nothing
// here names a Qt Network type. The module keeps no state of the program's: the file a download writes and
// the free space of its disk (and the test hooks behind them) stay with the program and are reached
// through DownloadFile, so that the program and the module never hold two copies of one value.

#include "platform/UrlDownload.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QUrl;

// Where a download's notifications go, called on its worker; the program hands them on to its
// IDownloadCallback.
class DownloadNotifier {
public:
    virtual ~DownloadNotifier() = default;
    virtual void progress(DWORD progress, DWORD progressMax, DWORD code, const QString& text) const = 0;
    virtual void contentLength(DWORD length) const = 0;
};

// The file a download writes beside its target and the disk it lies on, kept by the program.
class DownloadFile {
public:
    virtual ~DownloadFile() = default;
    virtual bool open() = 0;
    // Every byte or false.
    virtual bool write(const QByteArray& bytes) = 0;
    // Puts the file written in the target's place; on failure the target is as it was.
    virtual bool commit() = 0;
    virtual void discard() = 0;
    virtual QString errorString() const = 0;
    // What the user may still write on the file's disk, -1 when unknown.
    virtual qint64 availableBytes() const = 0;
};

// Gets a page's body for HtmlPage, one fetch at a time: a 2xx answer within kTextAnswerMaxBytes and the
// time-out, redirected only to the same scheme, host and port. The fetcher calls its done function
// from the event loop of the thread that made it, once per fetch that is not dropped first.
using PageFetchDone = std::function<void(bool ok, const QByteArray& body)>;
class PageFetcher {
public:
    virtual ~PageFetcher() = default;  // drops a fetch still running
    // Starts fetching an http or https address; a fetch still running is dropped without a word.
    virtual void fetch(const QUrl& url, int timeoutMs) = 0;
    virtual void cancel() = 0;
    virtual bool isFetching() const = 0;
};

// A connection to another program's local socket, for CopyDataTarget.
class LocalConnection {
public:
    virtual ~LocalConnection() = default;  // aborts the connection
    // Writes bytes whole within the time, or aborts the connection and returns false.
    virtual bool write(const QByteArray& bytes, int timeoutMs) = 0;
    virtual bool isConnected() const = 0;
};

class NetworkModule {
public:
    // The whole download of job on the calling thread, which runs its own event loop meanwhile.
    virtual HRESULT download(const UrlDownloadRequest& job, const DownloadNotifier& notify,
                             DownloadFile& file) const = 0;
    virtual std::unique_ptr<PageFetcher> makePageFetcher(PageFetchDone done) const = 0;
    // The socket at path once connected, or null when nothing answers within the time.
    virtual std::unique_ptr<LocalConnection> connectLocal(const QString& path, int timeoutMs) const = 0;

protected:
    ~NetworkModule() = default;
};

// The module's one exported function, by this name. It returns the module's NetworkModule, which lives as
// long as the module, or null when the module was built for another version of this interface: an update
// replaces the player's executable alone, and an older module beside it must not be called.
inline constexpr char kNetworkModuleEntry[] = "kcvNetworkModule";
inline constexpr int kNetworkModuleInterface = 1;
using NetworkModuleEntry = const NetworkModule* (*)(int interfaceVersion);
