#include "updater/UpdaterCore.h"

#include "common/ProgramState.h"
#include "platform/AnsiCodec.h"
#include "platform/AtomicFile.h"
#include "platform/ByteSizeText.h"
#include "platform/StringTable.h"
#include "updater/CommandLine.h"
#include "updater/ServerDownload.h"
#include "updater/UpdateServer.h"
#include "updater/UpdaterView.h"
#include "updater/VersionList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>

Q_LOGGING_CATEGORY(lcUpdater, "kcv.updater", QtInfoMsg)

DWORD g_ContentLength = 0;

static StateReset reset([] { g_ContentLength = 0; });

namespace {

const char* const kStatusTexts[] = {
    "Finding resource... ",
    "Connecting...",
    "Redirecting...",
    "Start to download...",
    "Downloading...",
    "Complete downloading.",
    "Start to download components",
    "Installing components...",
    "Complete downloading components",
    "Copying form buffer...",
    "Sending request...",
    "Class ID is available",
    "MIME type is available",
    "Cache file name is available",
    "Start sync operation",
    "Complete sync operation",
    "Start to upload data",
    "Uploading data",
    "Complete Uploading data",
    "Protocol class ID is available",
    "Encoding...",
    "Verified MIME is available",
    "Class install location",
    "Decoding...",
    "Loading MIME handler",
};

// The download folder's name: this program's prefix and six letters or digits in place of the X's.
const char kDownloadFolderPattern[] = "kcv-updater-XXXXXX";

// A download folder stays for at least this long after anything in it last changed, whatever its lock
// says: one that a run is making now is never taken for a dead one.
constexpr qint64 kDeadAfterSeconds = 10 * 60;

// A listing of the folder open as folderFd, from its start, on a descriptor of its own (folderFd stays
// open); null when it cannot be read. The descriptors share their place in the folder: a second
// listing starts over.
DIR* listingOf(int folderFd)
{
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir && listFd >= 0)
        ::close(listFd);
    if (dir)
        ::rewinddir(dir);
    return dir;
}

bool isDotOrDotDot(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The newest modification time of a folder and of what it holds, read without opening any of it.
qint64 newestChange(int folderFd, const struct stat& folder)
{
    qint64 newest = qint64(folder.st_mtim.tv_sec);
    DIR* dir = listingOf(folderFd);
    if (!dir)
        return QDateTime::currentSecsSinceEpoch();
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (!isDotOrDotDot(entry->d_name) &&
            ::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            newest = std::max(newest, qint64(st.st_mtim.tv_sec));
    }
    ::closedir(dir);
    return newest;
}

// Removes the download folders earlier runs were killed with: folders of this program's name below
// root, the user's own, that no run holds and in which nothing changed for a while. Each is emptied
// through its own descriptor (no link in it is followed) and removed; a folder with anything but
// files in it stays. Where the file system has no locks nothing is removed.
void removeDeadDownloadFolders(const QString& root)
{
    static const QRegularExpression own(QStringLiteral("^kcv-updater-[A-Za-z0-9]{6}$"));
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return;
    DIR* dir = listingOf(rootFd);
    if (!dir) {
        ::close(rootFd);
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (const dirent* entry = ::readdir(dir)) {
        if ((entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) ||
            !own.match(QFile::decodeName(entry->d_name)).hasMatch())
            continue;
        struct stat named {};
        if (::fstatat(rootFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(rootFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool same = ::fstat(fd, &st) == 0 && st.st_dev == named.st_dev && st.st_ino == named.st_ino;
        const int locked = same ? lockFileAlone(fd) : EAGAIN;
        if (locked == 0 && now - newestChange(fd, st) >= kDeadAfterSeconds) {
            if (DIR* inner = listingOf(fd)) {
                while (const dirent* file = ::readdir(inner)) {
                    if (!isDotOrDotDot(file->d_name))
                        ::unlinkat(fd, file->d_name, 0);
                }
                ::closedir(inner);
            }
            ::unlinkat(rootFd, entry->d_name, AT_REMOVEDIR);
        }
        ::close(fd);
        if (isNoLocksError(locked))
            break;
    }
    ::closedir(dir);
    ::close(rootFd);
}

}  // namespace

UpdaterCore::UpdaterCore(UpdaterView* view)
    : m_strBaseUrl(UpdateServerBaseUrl(g_CountryCode)),
      m_strListName(QString::fromLatin1(kVersionListName)),
      m_strExeFolder(QCoreApplication::applicationDirPath()),
      m_strTempRoot(QDir::tempPath()),
      m_pView(view)
{
}

UpdaterCore::~UpdaterCore()
{
    m_downloadDir.reset();
    if (m_downloadDirLock >= 0)
        ::close(m_downloadDirLock);
}

QString UpdaterCore::DownloadFolder()
{
    if (!m_downloadDir) {
        // A killed run's leftovers go first: its downloads and the player's copy it was installing.
        removeDeadDownloadFolders(m_strTempRoot);
        if (!m_strExeFolder.isEmpty())
            removeStaleTemporaries(m_strExeFolder);
        // Made by mkdtemp: mode 0700, a new name no other user can have prepared.
        auto dir = std::make_unique<QTemporaryDir>(m_strTempRoot + QLatin1Char('/') +
                                                   QLatin1String(kDownloadFolderPattern));
        if (!dir->isValid()) {
            qCDebug(lcUpdater, "No download folder in %s: %s", qUtf8Printable(m_strTempRoot),
                    qUtf8Printable(dir->errorString()));
            return QString();
        }
        if (m_downloadDirLock >= 0)
            ::close(m_downloadDirLock);  // of a folder an installation removed
        m_downloadDirLock =
            ::open(QFile::encodeName(dir->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_downloadDirLock >= 0)
            lockFileAlone(m_downloadDirLock);
        m_downloadDir = std::move(dir);
    }
    return m_downloadDir->path();
}

QString UpdaterCore::StatusCodeText(DWORD statusCode)
{
    if (statusCode < 1 || statusCode > std::size(kStatusTexts))
        return QStringLiteral("...");
    return QString::fromLatin1(kStatusTexts[statusCode - 1]);
}

BOOL UpdaterCore::CheckForUpdates()
{
    m_versions.clear();
    m_hrListDownload = S_OK;
    m_bListRead = false;
    const QString folder = DownloadFolder();
    if (folder.isEmpty())
        return FALSE;
    const QString listFile = folder + QStringLiteral("/temp.tmp");
    const BOOL listed = DownloadFile(m_strListName, listFile, DownloadKind::TextAnswer);
    m_hrListDownload = m_hrLastDownload;
    if (!listed)
        return FALSE;
    m_bListRead = true;
    const QList<CVozirOrivavaVersionInfo> items = ReadVersionList(listFile, g_CountryCode);
    QFile::remove(listFile);

    m_versions = SelectUpdaterItems(items, g_CmdViewerItem, g_CmdViewerVersion, g_CmdDeviceModel,
                                    g_CmdFirmwareVersion);
    // However many items and however slow their texts, the installation starts within one time-out.
    const QDeadlineTimer descriptions(m_nTimeoutMs);
    for (CVozirOrivavaVersionInfo& item : m_versions) {
        if (!item.m_strDescription.isEmpty())
            continue;
        QString info;
        DownloadInfoText(info, item.m_strInfo, descriptions);
        item.m_strDescription = DescribeVersion(item, info, g_CmdViewerItem);
    }
    return m_versions.isEmpty() || IsCancelled() ? FALSE : TRUE;
}

void UpdaterCore::DownloadInfoText(QString& text, const QString& infoName, const QDeadlineTimer& deadline)
{
    text.clear();
    const QString folder = DownloadFolder();
    if (folder.isEmpty())
        return;
    const QString localPath = folder + QStringLiteral("/temp.info.tmp");
    if (!DownloadFile(infoName, localPath, DownloadKind::TextAnswer, deadline))
        return;
    QFile file(localPath);
    if (file.open(QIODevice::ReadOnly)) {
        // The text ends at its first zero byte, as a C string would.
        text = fromAnsi(file.readAll(), g_CountryCode);
        file.close();
    }
    QFile::remove(localPath);
}

BOOL UpdaterCore::DownloadFile(const QString& name, const QString& localPath, DownloadKind kind,
                               const QDeadlineTimer& deadline)
{
    m_hrLastDownload = S_OK;
    if (m_strBaseUrl.isEmpty() || name.isEmpty() || localPath.isEmpty() || IsCancelled() ||
        deadline.hasExpired())
        return FALSE;
    QFile::remove(localPath);
    qCDebug(lcUpdater, "CVozirOrivavaDlg::DownloadFile() -- BEGIN");

    UrlDownloadRequest request = ServerDownloadRequest(m_strBaseUrl + name, localPath, m_bShowStatus != FALSE,
                                                       ServerDownloadLimits(kind, m_nTimeoutMs, deadline));
    request.cancel = &m_cancel;
    g_ContentLength = 0;
    qCDebug(lcUpdater, "DownloadFile -- BEGIN ");
    const HRESULT hr = RunServerDownload(request, &m_callback);
    m_hrLastDownload = hr;
    qCDebug(lcUpdater, "DownloadFile -- END(%s)", SUCCEEDED(hr) ? "OK" : "NOT OK");
    g_ContentLength = 0;

    if (FAILED(hr)) {
        qCDebug(lcUpdater, "CVozirOrivavaDlg::DownloadFile() -- ERROR CODE(%X)", unsigned(hr));
        QFile::remove(localPath);
    } else {
        qCDebug(lcUpdater, "CVozirOrivavaDlg::DownloadFile() -- END");
    }
    SetStatusText(QString());
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

void UpdaterCore::Cancel()
{
    if (!m_cancel.exchange(true))
        qCDebug(lcUpdater, "Cancelled by the user");
}

HRESULT UpdaterCore::OnDownloadProgress(DWORD progress, DWORD progressMax, DWORD statusCode,
                                        const QString& statusText)
{
    if (!m_bShowStatus)
        return S_OK;

    const QString done = StrFormatByteSize(progress);
    const QString total = StrFormatByteSize(g_ContentLength);
    qCDebug(lcUpdater, "ulProgress = %lu\tulProgressMax = %lu", static_cast<unsigned long>(progress),
            static_cast<unsigned long>(g_ContentLength));
    qCDebug(lcUpdater, "szProgress = %s\tszProgressMax = %s", qUtf8Printable(done), qUtf8Printable(total));

    int percent = 0;
    QString sizeText;
    if (g_ContentLength != 0) {
        percent = int(std::trunc(double(progress) / double(g_ContentLength) * 100.0));
        sizeText = QStringLiteral(" (%1/%2)").arg(done, total);
    } else if (progress != 0) {
        sizeText = done;
    }
    if (m_pView)
        m_pView->SetProgressPos(qBound(0, percent, 100));

    const QString status = StatusCodeText(statusCode);
    if (statusCode != 5)
        qCDebug(lcUpdater, "%lu, %lu, %lu, %s --- %s", static_cast<unsigned long>(progress),
                static_cast<unsigned long>(g_ContentLength), static_cast<unsigned long>(statusCode),
                qUtf8Printable(statusText), qUtf8Printable(status));

    m_strStatus = loadUpdaterString(QStringLiteral("UpdateStatusPrefix"), uiLanguage()) + status + sizeText;
    SetStatusText(m_strStatus);
    return S_OK;
}

void UpdaterCore::SetStatusText(const QString&)
{
    if (m_bShowStatus && m_pView)
        m_pView->RepaintStatus();
}

HRESULT UpdaterCore::Callback::OnProgress(DWORD progress, DWORD progressMax, DWORD statusCode,
                                          const QString& statusText)
{
    return m_owner->OnDownloadProgress(progress, progressMax, statusCode, statusText);
}

void UpdaterCore::Callback::OnContentLength(DWORD contentLength)
{
    g_ContentLength = contentLength;
}
