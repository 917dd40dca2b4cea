#pragma once
// The player's side of the update server: the version list and single downloads from the server
// folder. A download runs on a worker thread while the caller's event loop keeps running; one at a
// time. The object may be made on the UI thread and used on another: it works from the texts it
// took when it was made, never from the program-wide ones the window goes on changing.

#include "platform/DownloadCallback.h"
#include "platform/UrlDownload.h"
#include "platform/WinTypes.h"
#include "updater/VozirOrivavaVersionInfo.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>

// The update program's version the server lists as newer than the one beside the player; empty when
// none (the check sets it on the UI thread from CUpdateProcess::m_strNewUpdaterVersion).
extern QString g_NewUpdaterVersion;

// What the list is compared with: the program-wide texts of the same names when the check started.
struct UpdateCheckTexts {
    QString viewerItemName;
    QString viewerVersion;
    QString updaterItemName;
    QString updaterVersion;
    QString deviceModelName;
    QString firmwareVersion;
    QString sourceRoot;
    int countryCode = 0;

    static UpdateCheckTexts FromProgramState();
};

class CUpdateProcess {
public:
    // The server folder comes from the "UpdateServer" setting and g_CountryCode; the list is
    // downloaded into the player's folder. m_texts are the program-wide texts now.
    CUpdateProcess();
    CUpdateProcess(const CUpdateProcess&) = delete;
    CUpdateProcess& operator=(const CUpdateProcess&) = delete;

    // Downloads and reads the version list and sets the two outputs and m_strNewUpdaterVersion from
    // the items newer than the update texts of m_texts; an output no item qualifies for stays empty.
    // FALSE when the list cannot be had.
    BOOL CheckForUpdates(QString& newFirmwareVersion, QString& newViewerVersion);
    // m_strBaseUrl + remoteName into localPath, which is deleted first, within the bounds of its kind
    // and before m_deadline. FALSE, and no file, on any failure; FALSE without a request when the server
    // folder, name or path is empty, when m_deadline has passed, or when an earlier download of this
    // object found the server unreachable, stalled or too slow, so that a dead server costs one time-out,
    // not one per file; or when *m_pCancel is set, which also ends a running transfer. within, when
    // given, is the folder localPath must stay in (the card): nothing is removed or written when
    // localPath's folder leads out of it.
    BOOL DownloadFile(const QString& remoteName, const QString& localPath,
                      DownloadKind kind = DownloadKind::File, const QString& within = {});

    // The list's item for the update program at m_strNewUpdaterVersion (the last such item, the one
    // that set it); null when the list named no newer update program.
    const CVozirOrivavaVersionInfo* NewUpdaterItem() const;

    QString m_strBaseUrl;
    QString m_strListName;
    // Where "temp.tmp" goes: the player's own folder.
    QString m_strProgramFolder;
    int m_nTimeoutMs = kDownloadTimeoutMs;
    // Every download of the check ends by then; a transfer still running is abandoned.
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    // The items of the last list read, in list order.
    QList<CVozirOrivavaVersionInfo> m_versions;
    BOOL m_bServerLost = FALSE;
    UpdateCheckTexts m_texts;
    QString m_strNewUpdaterVersion;
    // Set from another thread to end the downloads; null: they are never cancelled.
    const std::atomic<bool>* m_pCancel = nullptr;

private:
    IDownloadCallback m_callback;
};
