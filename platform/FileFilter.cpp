/*
 * Turns description|patterns pairs into Qt name filters joined by ";;".
 */
#include "platform/FileFilter.h"

#include <QtCore/QStringList>

QString QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Walks the parts in pairs; the empty part after the final '|' has no partner and is skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        if (patterns.isEmpty())
            continue;
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}
