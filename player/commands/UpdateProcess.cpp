#include "player/commands/UpdateProcess.h"

#include "common/ProgramState.h"
#include "platform/StandardFolders.h"
#include "updater/UpdateServer.h"
#include "updater/VersionList.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdateCheck)

CUpdateProcess::CUpdateProcess()
    : m_strBaseUrl(UpdateServerBaseUrl(g_CountryCode)),
      m_strListName(QString::fromLatin1(kVersionListName)),
      m_strProgramFolder(programFolder())
{
}

BOOL CUpdateProcess::CheckForUpdates(QString& newFirmwareVersion, QString& newViewerVersion)
{
    newFirmwareVersion.clear();
    newViewerVersion.clear();
    g_NewUpdaterVersion.clear();
    m_versions.clear();

    const QString listFile = m_strProgramFolder + QStringLiteral("/temp.tmp");
    if (!DownloadFile(m_strListName, listFile, DownloadKind::TextAnswer))
        return FALSE;
    m_versions = ReadVersionList(listFile, g_CountryCode);
    QFile::remove(listFile);

    SelectPlayerUpdates(m_versions, g_ViewerItemName, g_ViewerVersion, g_UpdaterItemName, g_UpdaterVersion,
                        g_DeviceModelName, g_FirmwareVersion, newFirmwareVersion, newViewerVersion,
                        g_NewUpdaterVersion);
    return TRUE;
}

BOOL CUpdateProcess::DownloadFile(const QString& remoteName, const QString& localPath, DownloadKind kind)
{
    if (m_strBaseUrl.isEmpty() || remoteName.isEmpty() || localPath.isEmpty())
        return FALSE;
    if (m_bServerLost) {
        qCDebug(lcUpdateCheck, "DownloadFile -- %s not asked for: the server did not answer",
                qUtf8Printable(remoteName));
        return FALSE;
    }
    QFile::remove(localPath);
    qCDebug(lcUpdateCheck, "CVozirOrivavaDlg::DownloadFile() -- BEGIN");

    g_DownloadUrl = m_strBaseUrl + remoteName;
    g_DownloadPath = localPath;
    // A request line cannot hold a blank.
    const UrlDownloadRequest request{QString(g_DownloadUrl).replace(u' ', QStringLiteral("%20")), localPath,
                                     false, downloadLimits(kind, m_nTimeoutMs)};
    qCDebug(lcUpdateCheck, "DownloadFile -- BEGIN %s", qUtf8Printable(urlForTrace(request.url)));
    g_DownloadResult = DownloadToFileWithMessagePump(request, &m_callback);
    qCDebug(lcUpdateCheck, "DownloadFile -- END(%s)", SUCCEEDED(g_DownloadResult) ? "OK" : "NOT OK");

    if (FAILED(g_DownloadResult)) {
        qCDebug(lcUpdateCheck, "CVozirOrivavaDlg::DownloadFile() -- ERROR CODE(%X)",
                unsigned(g_DownloadResult));
        QFile::remove(localPath);
        if (g_DownloadResult == INET_E_CONNECTION_TIMEOUT || g_DownloadResult == INET_E_CANNOT_CONNECT)
            m_bServerLost = TRUE;
        return FALSE;
    }
    qCDebug(lcUpdateCheck, "CVozirOrivavaDlg::DownloadFile() -- END");
    return TRUE;
}

const CVozirOrivavaVersionInfo* CUpdateProcess::NewUpdaterItem() const
{
    if (g_NewUpdaterVersion.isEmpty())
        return nullptr;
    for (qsizetype i = m_versions.size() - 1; i >= 0; --i) {
        const CVozirOrivavaVersionInfo& item = m_versions[i];
        if (item.m_strModel == g_UpdaterItemName && item.m_strVersion == g_NewUpdaterVersion)
            return &item;
    }
    return nullptr;
}
