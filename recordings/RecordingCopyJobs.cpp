#include "recordings/RecordingCopyJobs.h"

#include "common/FileFunctions.h"
#include "common/ModelTable.h"
#include "platform/AtomicFile.h"
#include "platform/CardPaths.h"
#include "platform/PathResolver.h"
#include "platform/RegularFile.h"
#include "platform/StateReset.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <mutex>
#include <set>

namespace {

bool writesVideoFolder(int modelCode)
{
    return ModelUsesVideoFolder(modelCode);
}

QString stampedFolderName(const CopyContext& context)
{
    const QDate d = context.startTime.date();
    const QTime t = context.startTime.time();
    const QString name =
        QString::asprintf("%d%02d%02d_%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute());
    return context.command == CopyCommand::SaveAllEventFiles ? QStringLiteral("Event ") + name : name;
}

// The folder the copied files must lie in: the card root when the source folder lies below it.
QString cardOf(const CopyContext& context)
{
    return !context.cardRoot.isEmpty() && context.sourceRoot.startsWith(context.cardRoot)
               ? context.cardRoot
               : context.sourceRoot;
}

// A pair whose source exists on the card; an empty one otherwise. A link that leaves the card is no
// file of the card: what it names (anything of the computer's) is not copied.
CopyPair existingPair(const QString& source, const QString& target, const CopyContext& context)
{
    if (source.isEmpty() || !FileExists(source))
        return {};
    const QString found = resolveExistingPath(source);
    if (!liesInside(found.isEmpty() ? source : found, cardOf(context)))
        return {};
    return {source, target};
}

// The folders whose earlier copies were looked through in this run: a copy's temporary files die only
// with a program, so once a run is enough, and a save folder of many copies is not walked again at
// every copy.
class SweptParents {
public:
    bool claim(const QString& folder)
    {
        const std::lock_guard guard(m_lock);
        return m_folders.insert(folder).second;
    }
    void clear()
    {
        const std::lock_guard guard(m_lock);
        m_folders.clear();
    }

private:
    std::mutex m_lock;
    std::set<QString> m_folders;
};

SweptParents& sweptParents()
{
    static SweptParents parents;
    return parents;
}

const StateReset resetSwept([] { sweptParents().clear(); });

bool sameContents(const QString& a, const QString& b)
{
    QFile fa;
    QFile fb;
    if (!openRegularFile(fa, a) || !openRegularFile(fb, b) || fa.size() != fb.size())
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk);
        const QByteArray y = fb.read(kChunk);
        if (x.isEmpty() || x != y)
            return false;
    }
    return true;
}

}  // namespace

CopyFolders copyFolders(const CopyContext& context)
{
    const QString name = stampedFolderName(context);
    CopyFolders folders;
    folders.destination = context.saveFolder + name + QLatin1Char('/');
    if (context.command == CopyCommand::Copy && writesVideoFolder(context.modelCode))
        folders.destination += QStringLiteral("VIDEO/");
    folders.desktopDestination =
        context.desktopFolder + QStringLiteral("/VU-VOVEREVO/") + name + QLatin1Char('/');
    return folders;
}

std::array<CopyPair, 3> copyPairsOf(const RecordingPaths& paths, const CopyContext& context,
                                    const CopyFolders& folders)
{
    const QString& below =
        context.volumeName == QLatin1String("I2") ? folders.desktopDestination : folders.destination;
    const auto pairOf = [&](const QString& source) {
        return existingPair(source, below + paths.relative(source), context);
    };
    std::array<CopyPair, 3> pairs{pairOf(paths.front), pairOf(paths.rear), pairOf(paths.companion)};
    if (pairs[2].isEmpty())
        pairs[2] = pairOf(paths.eventText);
    return pairs;
}

CopyPair settingsFileCopy(const CopyContext& context, const CopyFolders& folders)
{
    if (IsVgaModel(context.modelCode))
        return existingPair(context.sourceRoot + QStringLiteral("Setup/DVR_setup.bin"),
                            folders.destination + QStringLiteral("Setup/DVR_setup.bin"), context);
    const QString name = QStringLiteral("Setup/setup.bin");
    if (writesVideoFolder(context.modelCode)) {
        // The settings file lies on the card root, beside "VIDEO", and goes beside the copy's "VIDEO".
        QString target = folders.destination;
        if (target.endsWith(QLatin1String("VIDEO/")))
            target.chop(6);
        return existingPair(context.cardRoot + name, target + name, context);
    }
    return existingPair(context.sourceRoot + name, folders.destination + name, context);
}

void removeDeadCopyTemporaries(const CopyContext& context)
{
    static const QRegularExpression stamped(QStringLiteral("^(Event )?\\d{8}_\\d{4}$"));
    // Only where this copy writes: the save folder (the settings file goes there always), and the
    // desktop's folder when the recordings go there.
    QStringList parents = {context.saveFolder};
    if (context.volumeName == QLatin1String("I2") && !context.desktopFolder.isEmpty())
        parents.append(context.desktopFolder + QStringLiteral("/VU-VOVEREVO"));
    for (const QString& parent : std::as_const(parents)) {
        if (parent.isEmpty() || !sweptParents().claim(QDir::cleanPath(parent)))
            continue;
        const QFileInfoList dated = QDir(parent).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& folder : dated) {
            if (folder.isSymLink() || !stamped.match(folder.fileName()).hasMatch())
                continue;
            removeStaleTemporaries(folder.filePath());
            // Links are not followed: only what lies in the copy's own folders.
            QDirIterator below(folder.filePath(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                               QDirIterator::Subdirectories);
            while (below.hasNext()) {
                below.next();
                if (!below.fileInfo().isSymLink())
                    removeStaleTemporaries(below.filePath());
            }
        }
    }
}

PairCopyResult copyPairKeepingTarget(const CopyPair& pair)
{
    if (pair.isEmpty())
        return PairCopyResult::Skipped;
    const QString existing = resolveExistingPath(pair.target);
    if (!existing.isEmpty()) {
        const QString source = resolveExistingPath(pair.source);
        return !source.isEmpty() && QFileInfo(existing).isFile() && sameContents(source, existing)
                   ? PairCopyResult::AlreadyThere
                   : PairCopyResult::KeptExisting;
    }
    return CopyFileMakeFolder(pair.source, pair.target) ? PairCopyResult::Copied : PairCopyResult::Failed;
}
