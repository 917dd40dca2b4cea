/*
 * Joins and splits card paths by their text alone. Containment is decided by comparing canonical
 * paths, which follow every link and are empty for a path that does not exist.
 */
#include "platform/CardPaths.h"

#include <QtCore/QFileInfo>

QString joinCardPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QStringList pathComponentsFromRoot(const QString& root, const QString& path)
{
    // Root "/media/card/" with path "/media/card/A/b.mp4" gives {"/media/card", "A", "b.mp4"}.
    QString base = root;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString head = base + QLatin1Char('/');
    if (!path.startsWith(head) || path.size() == head.size())
        return {};
    QStringList components{base};
    components += path.mid(head.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return components;
}

bool liesInside(const QString& path, const QString& folder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    QString base = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty() || base.isEmpty())
        return false;
    if (real == base)
        return true;
    // The added '/' keeps a sibling such as /media/card2 from counting as inside /media/card.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return real.startsWith(base);
}
