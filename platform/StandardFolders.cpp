/*
 * Returns the desktop, data and program folders from QStandardPaths or from the running
 * executable, trimming trailing slashes so callers can append "/name".
 */
#include "platform/StandardFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace {
QString withoutTrailingSlash(QString path)
{
    // The size check keeps "/" itself intact.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}
}  // namespace

QString desktopFolder()
{
    return withoutTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString appDataFolder()
{
    // One fixed folder, whichever of the programs asks.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Kestrova Carvault");
    QDir().mkpath(folder);
    return folder;
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return withoutTrailingSlash(QCoreApplication::applicationDirPath());
    // Before any application object exists, the /proc/self/exe link names the executable; its
    // folder is returned.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}
