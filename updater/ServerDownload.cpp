/*
 * Wraps each download from the update server so the program-wide values always describe the latest
 * one. ServerDownloadRequest records the address and target, ServerDownloadLimits narrows a kind's
 * bounds to a shared deadline, and RunServerDownload stores the outcome. DownloadFailureCause
 * turns that outcome into text for the user. Callers build the request first, then run it.
 */
#include "updater/ServerDownload.h"

#include "common/ProgramState.h"
#include "platform/NetworkLibrary.h"
#include "platform/StringTable.h"

#include <QtCore/QDir>

#include <algorithm>
#include <climits>

QString g_DownloadUrl;
QString g_DownloadPath;
HRESULT g_DownloadResult = 0;

namespace {

// Handed to StateReset: it blanks the address and file and sets the outcome back to 0.
const StateReset reset([] {
    g_DownloadUrl.clear();
    g_DownloadPath.clear();
    g_DownloadResult = 0;
});

}  // namespace

UrlDownloadRequest ServerDownloadRequest(const QString& url, const QString& localPath,
                                         bool probeContentLength, const DownloadLimits& limits)
{
    g_DownloadUrl = url;
    g_DownloadPath = localPath;
    // Only the request's copy is encoded, so g_DownloadUrl keeps "a b.txt" while the server is
    // asked for "a%20b.txt".
    return UrlDownloadRequest{QString(url).replace(u' ', QStringLiteral("%20")), localPath,
                              probeContentLength, limits};
}

DownloadLimits ServerDownloadLimits(DownloadKind kind, int timeoutMs, const QDeadlineTimer& deadline)
{
    DownloadLimits limits = downloadLimits(kind, timeoutMs);
    if (!deadline.isForever()) {
        // An expired deadline reports 0 remaining, which is clamped up to 1 so the transfer still
        // gets a bound and fails at once. INT_MAX keeps the cast from overflowing. A kind with
        // totalMs 0 takes left whole; otherwise the smaller wins, so 30000 against 12000 left
        // gives 12000.
        const int left = int(std::clamp<qint64>(deadline.remainingTime(), 1, INT_MAX));
        limits.totalMs = limits.totalMs > 0 ? qMin(limits.totalMs, left) : left;
    }
    return limits;
}

HRESULT RunServerDownload(const UrlDownloadRequest& request, IDownloadCallback* callback)
{
    g_DownloadResult = DownloadToFileWithMessagePump(request, callback);
    return g_DownloadResult;
}

QString DownloadFailureCause(HRESULT result)
{
    // A cancel is the user's choice and gets no cause.
    if (SUCCEEDED(result) || result == E_ABORT)
        return QString();
    // The program itself is incomplete: the server is not to blame, and trying again will not help.
    if (result == E_NETWORK_MODULE)
        return loadUpdaterString(QStringLiteral("UpdateCauseNoModule"), uiLanguage())
            .arg(QDir::toNativeSeparators(NetworkLibrary::sharedPath()));
    const char* key = "UpdateCauseFailed";
    // Any code not named here gets the general message.
    switch (result) {
        case INET_E_CANNOT_CONNECT:
            key = "UpdateCauseRefused";
            break;
        case INET_E_RESOURCE_NOT_FOUND:
            key = "UpdateCauseNotFound";
            break;
        case INET_E_CONNECTION_TIMEOUT:
            key = "UpdateCauseTimedOut";
            break;
        case E_FILE_TOO_LARGE:
            key = "UpdateCauseTooLarge";
            break;
        case STG_E_MEDIUMFULL:
            key = "UpdateCauseDiskFull";
            break;
        default:
            break;
    }
    return loadUpdaterString(QString::fromLatin1(key), uiLanguage());
}
