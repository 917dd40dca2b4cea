#pragma once
// The one way a file comes from the update server, for the update program and the player's update check
// alike: the running download's address, file and outcome are kept as program-wide values, written
// here only, so that whoever waits on a download reads the same facts.

#include "platform/DownloadCallback.h"
#include "platform/UrlDownload.h"
#include "platform/WinTypes.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>

extern QString g_DownloadUrl;   // the address asked for, blanks as they are in the name
extern QString g_DownloadPath;  // the file it goes to
extern HRESULT g_DownloadResult;

// Sets g_DownloadUrl and g_DownloadPath and gives the request for them (a request line cannot hold a
// blank, so blanks go as "%20").
UrlDownloadRequest ServerDownloadRequest(const QString& url, const QString& localPath,
                                         bool probeContentLength, const DownloadLimits& limits);
// The bounds of a kind of download with timeoutMs as its time-out, the whole transfer ending by the
// deadline as well (a check's downloads share one).
DownloadLimits ServerDownloadLimits(DownloadKind kind, int timeoutMs, const QDeadlineTimer& deadline);
// Runs the request while the caller's event loop keeps running; its outcome is also g_DownloadResult.
HRESULT RunServerDownload(const UrlDownloadRequest& request, IDownloadCallback* callback);
// What a failed download met, as the update program tells the user (a refused or unknown server, a
// file the server does not have, a silent server, a body past its bound, a full disk), in the
// UI language; empty for a success or a cancel.
QString DownloadFailureCause(HRESULT result);
