#include "recordings/GpsTrackExport.h"

#include "platform/AtomicFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

namespace {

// The writers end a document with this line; a document without it was cut short.
bool documentWhole(const QString& path)
{
    QFile doc(path);
    if (!doc.open(QIODevice::ReadOnly) || doc.size() < 16 || !doc.seek(doc.size() - 16))
        return false;
    return doc.read(16).trimmed().endsWith("</kml>");
}

}  // namespace

GpsExportOutcome exportGpsTrack(const QList<GpsExportSource>& usable, const QString& kmlPath,
                                const KmlWriter& writer)
{
    const int total = int(usable.size());
    int started = 0;
    bool found = false;
    for (int k = 0; k < total && !found; ++k)
        found = writer(started, usable[k].path, kmlPath, k + 1, total, TRUE, usable[k].extCode) != FALSE;
    if (!found)
        return GpsExportOutcome::NoGpsData;

    const QFileInfo target(kmlPath);
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!part.open())
        return GpsExportOutcome::WriteFailed;
    const QString partPath = part.fileName();
    // A document for other programs to read, not a private temporary file.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    part.close();
    for (int k = 0; k < total; ++k)
        writer(started, usable[k].path, partPath, k + 1, total, FALSE, usable[k].extCode);
    if (!documentWhole(partPath))
        return GpsExportOutcome::WriteFailed;
    // Flushed and renamed over an older document in one step; the temporary file object then has
    // nothing left to remove.
    part.setAutoRemove(false);
    return commitWrittenFile(partPath, kmlPath) ? GpsExportOutcome::Saved : GpsExportOutcome::WriteFailed;
}
