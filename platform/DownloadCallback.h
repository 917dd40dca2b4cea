#pragma once
// What a download reports to the code that started it. The notifications arrive on the thread that
// started the download (platform/UrlDownload.h), in the order the transfer produced them.

#include "platform/WinTypes.h"

#include <QtCore/QString>

class IDownloadCallback {
public:
    virtual ~IDownloadCallback() = default;

    // One status notification (BINDSTATUS_* code). The base writes the trace line and answers S_OK.
    virtual HRESULT OnProgress(DWORD progress, DWORD progressMax, DWORD statusCode,
                               const QString& statusText);

    // The file size found by the Content-Length probe, when the download asked for one; it arrives
    // after the BINDSTATUS_SENDINGREQUEST notification and before any later one.
    virtual void OnContentLength(DWORD contentLength) {}
};
