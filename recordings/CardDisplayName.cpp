/*
 * Turns a source path into the short name the player shows: a mount root's volume label, otherwise
 * the folder's or file's own name, each cut before any parenthesised suffix.
 */
#include "recordings/CardDisplayName.h"

#include "common/FileFunctions.h"
#include "platform/RemovableVolumes.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString cutDisplayName(const QString& displayName)
{
    const qsizetype open = displayName.indexOf(QLatin1Char('('));
    if (open < 0)
        return displayName;
    // open - 1 drops the blank before "("; qMax makes a name starting with "(" give an empty text.
    return displayName.left(qMax<qsizetype>(0, open - 1));
}

QString cardDisplayName(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QString where = QDir::cleanPath(info.absoluteFilePath());
    // With the slash added, where can be compared whole with the volume's mount root.
    if (!where.endsWith(QLatin1Char('/')))
        where += QLatin1Char('/');

    MountedVolume volume;
    if (volumeOfPath(where, &volume) && volume.mountRoot == where) {
        QString name;
        GetVolumeDisplayName(where, name);
        return cutDisplayName(name);
    }
    return cutDisplayName(info.isDir() ? QDir(where).dirName() : info.fileName());
}
