/*
 * Downloads the server's version list into a temporary file in the player's folder, reads it, and
 * picks the newer firmware, viewer and update program versions by comparing the list with the
 * texts captured when the object was made. Every download, the list's included, goes through
 * DownloadFile. DownloadFile refuses a request once the server was lost, the cancel flag is set or
 * the deadline has passed. It then runs the transfer through RunServerDownload with the object's
 * callback. NewUpdaterItem is meaningful only after CheckForUpdates has filled m_versions and
 * m_strNewUpdaterVersion.
 */
#include "player/commands/UpdateProcess.h"

#include "common/ProgramState.h"
#include "platform/FolderBeneath.h"
#include "platform/StandardFolders.h"
#include "updater/ServerDownload.h"
#include "updater/UpdateServer.h"
#include "updater/VersionList.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdateCheck)

QString g_NewUpdaterVersion;

namespace {

const StateReset reset([] { g_NewUpdaterVersion.clear(); });

}  // namespace

UpdateCheckTexts UpdateCheckTexts::FromProgramState()
{
    return UpdateCheckTexts{g_ViewerItemName,  g_ViewerVersion,   g_UpdaterItemName, g_UpdaterVersion,
                            g_DeviceModelName, g_FirmwareVersion, g_SourceRoot,      g_CountryCode};
}

// The server folder and the texts are fixed here, so later changes to g_CountryCode or the
// program-wide texts do not reach this object.
CUpdateProcess::CUpdateProcess()
    : m_strBaseUrl(UpdateServerBaseUrl(g_CountryCode)),
      m_strListName(QString::fromLatin1(kVersionListName)),
      m_strProgramFolder(programFolder()),
      m_texts(UpdateCheckTexts::FromProgramState())
{
}

BOOL CUpdateProcess::CheckForUpdates(QString& newFirmwareVersion, QString& newViewerVersion)
{
    // Everything is emptied first: when the list cannot be downloaded, the outputs stay empty and
    // NewUpdaterItem returns null.
    newFirmwareVersion.clear();
    newViewerVersion.clear();
    m_strNewUpdaterVersion.clear();
    m_versions.clear();

    // The list always goes to the same file name and is deleted once it has been read.
    const QString listFile = m_strProgramFolder + QStringLiteral("/temp.tmp");
    if (!DownloadFile(m_strListName, listFile, DownloadKind::TextAnswer))
        return FALSE;
    m_versions = ReadVersionList(listFile, m_texts.countryCode);
    QFile::remove(listFile);

    const UpdateCheckTexts& t = m_texts;
    SelectPlayerUpdates(m_versions, t.viewerItemName, t.viewerVersion, t.updaterItemName, t.updaterVersion,
                        t.deviceModelName, t.firmwareVersion, newFirmwareVersion, newViewerVersion,
                        m_strNewUpdaterVersion);
    return TRUE;
}

BOOL CUpdateProcess::DownloadFile(const QString& remoteName, const QString& localPath, DownloadKind kind,
                                  const QString& within)
{
    // Nothing outside within is removed or written, whatever its links lead to.
    const auto removeLocal = [&] {
        if (within.isEmpty())
            QFile::remove(localPath);
        else
            removeFileBeneath(localPath, within);
    };
    // None of these early refusals touches localPath, so a file already there stays as it was.
    if (m_strBaseUrl.isEmpty() || remoteName.isEmpty() || localPath.isEmpty())
        return FALSE;
    if (m_bServerLost) {
        qCDebug(lcUpdateCheck, "DownloadFile -- %s not asked for: the server did not answer",
                qUtf8Printable(remoteName));
        return FALSE;
    }
    if (m_pCancel && m_pCancel->load()) {
        qCDebug(lcUpdateCheck, "DownloadFile -- %s not asked for: the check was cancelled",
                qUtf8Printable(remoteName));
        return FALSE;
    }
    if (m_deadline.hasExpired()) {
        qCDebug(lcUpdateCheck, "DownloadFile -- %s not asked for: the check's time is up",
                qUtf8Printable(remoteName));
        return FALSE;
    }
    // Removed before the request, so that a file from before cannot stand in for this download's
    // result.
    removeLocal();
    qCDebug(lcUpdateCheck, "CVozirOrivavaDlg::DownloadFile() -- BEGIN");

    UrlDownloadRequest request = ServerDownloadRequest(m_strBaseUrl + remoteName, localPath, false,
                                                       ServerDownloadLimits(kind, m_nTimeoutMs, m_deadline));
    request.cancel = m_pCancel;
    request.within = within;
    qCDebug(lcUpdateCheck, "DownloadFile -- BEGIN %s", qUtf8Printable(urlForTrace(request.url)));
    const HRESULT hr = RunServerDownload(request, &m_callback);
    qCDebug(lcUpdateCheck, "DownloadFile -- END(%s)", SUCCEEDED(hr) ? "OK" : "NOT OK");

    // A failed transfer leaves no partial file. Only a time-out or a failed connection marks the
    // server lost and so refuses every later download of this object; any other failure code
    // leaves later downloads allowed.
    if (FAILED(hr)) {
        qCDebug(lcUpdateCheck, "CVozirOrivavaDlg::DownloadFile() -- ERROR CODE(%X)", unsigned(hr));
        removeLocal();
        if (hr == INET_E_CONNECTION_TIMEOUT || hr == INET_E_CANNOT_CONNECT)
            m_bServerLost = TRUE;
        return FALSE;
    }
    qCDebug(lcUpdateCheck, "CVozirOrivavaDlg::DownloadFile() -- END");
    return TRUE;
}

const CVozirOrivavaVersionInfo* CUpdateProcess::NewUpdaterItem() const
{
    if (m_strNewUpdaterVersion.isEmpty())
        return nullptr;
    // The search runs from the end, so the last item with this name and version wins when the list
    // repeats it.
    for (qsizetype i = m_versions.size() - 1; i >= 0; --i) {
        const CVozirOrivavaVersionInfo& item = m_versions[i];
        if (item.m_strModel == m_texts.updaterItemName && item.m_strVersion == m_strNewUpdaterVersion)
            return &item;
    }
    return nullptr;
}
