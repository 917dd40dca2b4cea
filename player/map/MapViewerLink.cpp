#include "player/map/MapViewerLink.h"

#include "platform/ProcessRunner.h"
#include "platform/Registry.h"
#include "platform/StandardFolders.h"
#include "player/map/MapViewerCommand.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString MapViewerFolder()
{
    QString folder;
    if (!RegGetString(kPlayerRegistryKey, kMapViewerFolderValueName, folder) || folder.trimmed().isEmpty())
        return programFolder() + QLatin1Char('/') + QLatin1String(kDefaultMapViewerFolderName) +
               QLatin1Char('/');
    return folder;
}

bool MapViewerLink::Search()
{
    m_pMapViewerWnd = CopyDataTarget::find(QString::fromLatin1(kMapViewerTitle));
    return IsFound();
}

BOOL MapViewerLink::SendPosition(double latitude, double longitude)
{
    if (!m_pMapViewerWnd)
        return FALSE;
    return m_pMapViewerWnd->sendCopyData(MAPVIEWER_POSITION, MapViewerPositionText(latitude, longitude));
}

BOOL MapViewerLink::SendClose()
{
    if (!m_pMapViewerWnd)
        return FALSE;
    return m_pMapViewerWnd->sendCopyData(MAPVIEWER_CLOSE, QByteArray());
}

BOOL MapViewerLink::StartLauncher()
{
    // The launcher ends as soon as it has started the viewer or failed to. One that hangs is ended
    // after a while and counted as started: the viewer's window is then waited for as before.
    constexpr int kLauncherLimitMs = 5000;
    const QString launcher = QDir(MapViewerFolder()).filePath(QString::fromLatin1(kMapViewerLauncherName));
    const ProcessOutcome run =
        RunProcessWhilePumping(QFileInfo(launcher).absoluteFilePath(), {}, kLauncherLimitMs);
    if (!run.started || run.crashed)
        return FALSE;
    return run.timedOut || run.exitCode == 0 ? TRUE : FALSE;
}
