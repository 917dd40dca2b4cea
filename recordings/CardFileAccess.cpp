/*
 * Answers existence, first-line and parking-trigger questions about card files through per-folder
 * caches: actualPath resolves a path's folder on disk once, lists it once into a CardFolderNames
 * table, and matches the file name against that table in any case. Both caches last as long as the
 * object, so each folder costs the disk one resolve and one listing.
 */
#include "recordings/CardFileAccess.h"

#include "common/ModelTable.h"
#include "platform/AnsiCodec.h"
#include "platform/CardPaths.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"

#include <QtCore/QFile>

namespace {

// Long enough for a device text's first line, while a large file named like a text is never read
// whole.
constexpr qint64 kFirstLineLimit = 4096;

}  // namespace

CardFileAccess::CardFileAccess(int countryCode) : countryCode_(countryCode) {}

QString CardFileAccess::actualPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    // A path with no folder part, or ending in a dot name, is not split; the disk resolves it
    // directly.
    if (slash < 0 || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return resolveExistingPath(path);

    const QString folder = path.left(slash + 1);
    auto resolved = resolvedFolders_.find(folder);
    if (resolved == resolvedFolders_.end()) {
        const QString onDisk = resolveListedPath(folder);
        // Two spellings of one folder resolve to the same disk path and so share one listing.
        if (!onDisk.isEmpty() && folders_.find(onDisk) == folders_.end())
            folders_.emplace(onDisk, CardFolderNames::read(onDisk));
        // A missing folder is kept as empty, so later questions about it do not ask the disk
        // again.
        resolved = resolvedFolders_.insert(folder, onDisk);
    }
    if (resolved->isEmpty())
        return {};
    const auto names = folders_.find(*resolved);
    // Asking "REC0.AVI" in a folder holding "rec0.avi" gives the folder's disk path joined with
    // "rec0.avi".
    const QString actual = names == folders_.end() ? QString() : names->second.actualName(name);
    return actual.isEmpty() ? QString() : joinCardPath(*resolved, actual);
}

bool CardFileAccess::exists(const QString& path)
{
    return !actualPath(path).isEmpty();
}

ParkingTrigger CardFileAccess::parkingTrigger(const QString& path, RecordingExt ext, int modelCode)
{
    // The models that keep the trigger in a companion file often have none; asking the disk for a
    // missing name costs a folder listing, which the listed names spare.
    if (ModelNeedsDataFile(modelCode)) {
        QString companion = path;
        if (ext == REC_EXT_AVI)
            companion.replace(QLatin1String(".avi"), QLatin1String(".dat"), Qt::CaseSensitive);
        else if (ext == REC_EXT_MP4)
            companion.replace(QLatin1String(".mp4"), QLatin1String(".dat"), Qt::CaseSensitive);
        // The replacement is case-sensitive: an ".AVI" name stays unchanged and skips the
        // companion check.
        if (companion != path && !exists(companion))
            return PARKING_TRIGGER_UNKNOWN;
        // The companion's name is made from the recording's as the caller spelled it.
        return GetParkingTrigger(path, ext, modelCode);
    }
    const QString actual = actualPath(path);
    return GetParkingTrigger(actual.isEmpty() ? path : actual, ext, modelCode);
}

std::optional<QString> CardFileAccess::firstLine(const QString& path)
{
    const QString actual = actualPath(path);
    if (actual.isEmpty())
        return std::nullopt;
    QFile file;
    if (!openRegularFile(file, actual))
        return std::nullopt;
    QByteArray line = file.readLine(kFirstLineLimit);
    // Stripping "\n" and then "\r" removes both LF and CRLF line ends.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return fromAnsi(line, countryCode_);
}
